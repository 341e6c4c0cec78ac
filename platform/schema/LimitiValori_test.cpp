// Every column of the schema refuses a value one past its limit, on every engine, from the
// database the start makes; the settings' counter keeps its 32 bits.
#include "platform/db/EngineConnection.h"
#include "platform/schema/LimitiValori.h"
#include "platform/schema/Schema.h"
#include "platform/types/Error.h"
#include "testsupport/SchemaTest.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

class LimitiSchema : public test::SchemaTest { };

// The first value past the column's limit; Empty for a column every value fits (dates, memos).
Value oltre(const ColumnLimits& l)
{
    switch (l.kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
    case ColumnKind::Bit:
        return Value(l.whole.maximum + 1);
    case ColumnKind::Money:
        return Value(1e15);
    case ColumnKind::Single:
        return Value(3.5e38);
    case ColumnKind::Text:
        return l.size > 0 ? Value(QString(l.size + 1, u'x')) : Value();
    case ColumnKind::DateTime:
    case ColumnKind::Memo:
        return {};
    }
    return {};
}

// Driven by the description: a column added to it is covered by itself.
TEST_P(LimitiSchema, EveryColumnRefusesOnePastItsLimit)
{
    int provate = 0;
    for (const schema::Tabella& t : schema::tabelle())
        for (const db::ColumnDef& c : t.colonneAttuali()) {
            const ColumnLimits l = schema::limitiColonna(t.nome, c.name);
            const Value v = oltre(l);
            if (v.isEmpty())
                continue;
            SCOPED_TRACE((t.nome + u'.' + c.name).toStdString());
            ++provate;
            try {
                db().execute(QStringLiteral("Insert Into [%1] ([%2]) Values (?)").arg(t.nome, c.name), {v});
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
            }
        }
    EXPECT_GT(provate, 0);
}

TEST_P(LimitiSchema, TheOutgoingCounterKeepsItsThirtyTwoBits)
{
    db().execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = ?"), {2147483647LL});
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 2147483647LL);
    for (const Value& v : {Value(99999999999LL), Value(2147483648LL), Value(1e10)}) {
        SCOPED_TRACE(v.toString().toStdString());
        try {
            db().writeTransaction([&] {
                db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = 'Z'"));
                db().execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = ?"), {v});
            });
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ValueDoesNotFit);
            EXPECT_TRUE(errorDescription(e).contains(QStringLiteral("fuori dai limiti"))) << errorDescription(e).toStdString();
        }
    }
    const auto r = database().rows(QStringLiteral("Select UltNumDDT, SiglaDDT From TImpostazioni"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 2147483647LL);
    EXPECT_NE(r[0][1].toString(), QStringLiteral("Z"));
}

// The settings the description holds in 16 bits refuse what Jet's Integer could not hold.
TEST_P(LimitiSchema, SixteenBitSettingsRefuseWhatTheirKindCannotHold)
{
    for (const char* colonna : {"EvidEntrataGG1", "EvidEntrataGG2", "TipoRicevuta"}) {
        SCOPED_TRACE(colonna);
        const QString sql = QStringLiteral("Update TImpostazioni Set %1 = ?").arg(QString::fromLatin1(colonna));
        db().execute(sql, {32767});
        db().execute(sql, {-32768});
        EXPECT_THROW(db().execute(sql, {32768}), DbError);
        EXPECT_THROW(db().execute(sql, {-32769}), DbError);
        EXPECT_EQ(db().scalar(QStringLiteral("Select %1 From TImpostazioni").arg(QString::fromLatin1(colonna))).toInt(), -32768);
        EXPECT_EQ(
            schema::limitiColonna(QStringLiteral("TImpostazioni"), QString::fromLatin1(colonna)).whole, WholeRange::of<qint16>());
    }
    EXPECT_EQ(
        schema::limitiColonna(QStringLiteral("TImpostazioni"), QStringLiteral("UltNumDDT")).whole, WholeRange::of<qint32>());
}

// A start makes again what is missing (a table's rebuild drops its triggers) and touches
// nothing when all is there.
TEST_P(LimitiSchema, TheStartMakesMissingChecksAgain)
{
    const QStringList fatti = presentChecks(db());
    ASSERT_FALSE(fatti.isEmpty());
    schema::assicuraLimitiValori(db());
    EXPECT_EQ(presentChecks(db()), fatti);
    const TableChecks impostazioni = tableChecks(db().engine(), schema::tabellaControllata(QStringLiteral("TImpostazioni")),
        schema::colonneStrette(QStringLiteral("TImpostazioni")));
    for (const QString& nome : impostazioni.names)
        if (db().engine() == Engine::SQLite)
            db().execute(QStringLiteral("DROP TRIGGER [%1]").arg(nome));
        else
            db().execute(QStringLiteral("DO 'BEGIN DROP TRIGGER \"%1\" ON timpostazioni; END'").arg(nome.toLower()));
    db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 40000"));
    schema::assicuraLimitiValori(db());
    QStringList dopo = presentChecks(db());
    QStringList attesi = fatti;
    dopo.sort();
    attesi.sort();
    EXPECT_EQ(dopo, attesi);
    EXPECT_THROW(db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 40001")), DbError);
    // The value stored while the check was missing does not block the other settings' save.
    db().execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = 5"));
}

// A database an older release checked (its checks under other names) gets this build's checks
// at the start, once; the older ones go.
TEST_P(LimitiSchema, TheStartReplacesAnOlderReleasesChecksOnce)
{
    auto& e = dynamic_cast<EngineConnection&>(db());
    const bool sqlite = db().engine() == Engine::SQLite;
    const QStringList nomi = checkNames(db().engine(), schema::tabellaControllata(QStringLiteral("TImpostazioni")),
        schema::colonneStrette(QStringLiteral("TImpostazioni")));
    for (const QString& nome : nomi)
        e.executeEngine(sqlite ? QStringLiteral("DROP TRIGGER \"%1\"").arg(nome)
                               : QStringLiteral("DROP TRIGGER \"%1\" ON timpostazioni").arg(nome.toLower()),
            {}, nullptr);
    const QString vecchio
        = sqlite ? QStringLiteral("limiti_TImpostazioni_ins_deadbeef") : QStringLiteral("limiti_timpostazioni_deadbeef");
    e.executeEngine(sqlite
            ? QStringLiteral("CREATE TRIGGER \"%1\" BEFORE INSERT ON TImpostazioni BEGIN SELECT 1; END").arg(vecchio)
            : QStringLiteral("CREATE TRIGGER \"%1\" BEFORE INSERT OR UPDATE ON timpostazioni FOR EACH ROW "
                             "EXECUTE FUNCTION limiti_timpostazioni()")
                  .arg(vecchio),
        {}, nullptr);
    schema::assicuraLimitiValori(db());
    const QStringList dopo = presentChecks(db());
    EXPECT_FALSE(dopo.contains(vecchio.toLower()));
    for (const QString& nome : nomi) EXPECT_TRUE(dopo.contains(nome.toLower())) << nome.toStdString();
    const int lunghezza = schema::limitiColonna(QStringLiteral("TImpostazioni"), QStringLiteral("SiglaDDT")).size;
    try {
        db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = ?"), {QString(lunghezza + 1, u'x')});
        ADD_FAILURE() << "accepted";
    } catch (const DbError& err) {
        EXPECT_EQ(err.number(), ValueDoesNotFit);
        EXPECT_TRUE(errorDescription(err).contains(QStringLiteral("\"SiglaDDT\""))) << errorDescription(err).toStdString();
    }
}

// A column change makes its table's checks again in its own transaction (SQLite's rebuild of the
// table, which drops its triggers, included): no other workstation finds the table unchecked,
// neither after the change (the change's lock held it off until the commit) nor before the next
// start; a column the schema leaves unchecked (a sealed secret) stays so.
TEST_P(LimitiSchema, AColumnChangeLeavesItsTableCheckedForEveryOtherWorkstation)
{
    auto& cn = db();
    const auto altra = database().openAnother();
    const auto rifiutato = [&](const QString& colonna, int lunghezza) {
        try {
            altra->execute(QStringLiteral("Insert Into TApparecchi (%1) Values (?)").arg(colonna), {QString(lunghezza, u'm')});
            return false;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(u'"' + colonna + u'"')) << e.description().toStdString();
            return true;
        }
    };
    ColumnDef modello = schema::colonna(QStringLiteral("TApparecchi"), QStringLiteral("Modello")).def;
    modello.size = 60;
    cn.catalog().alterColumn(QStringLiteral("TApparecchi"), modello);
    EXPECT_TRUE(rifiutato(QStringLiteral("Modello"), 61));
    EXPECT_FALSE(rifiutato(QStringLiteral("Modello"), 60));
    cn.catalog().dropColumn(QStringLiteral("TApparecchi"), QStringLiteral("Sost_StatoGenerale"));
    EXPECT_TRUE(rifiutato(QStringLiteral("Modello"), 61));
    EXPECT_TRUE(rifiutato(QStringLiteral("SerialNumber"), 51));
    // A sealed secret is longer than its column's size.
    EXPECT_FALSE(rifiutato(QStringLiteral("CodicePIN"), 70));
    // Inside a transaction of the caller, the checks are back before it commits.
    cn.writeTransaction([&] {
        ColumnDef serie = schema::colonna(QStringLiteral("TApparecchi"), QStringLiteral("SerialNumber")).def;
        serie.size = 40;
        cn.catalog().alterColumn(QStringLiteral("TApparecchi"), serie);
        EXPECT_FALSE(presentChecks(cn).filter(QStringLiteral("limiti_tapparecchi_")).isEmpty());
    });
    EXPECT_TRUE(rifiutato(QStringLiteral("SerialNumber"), 41));
    EXPECT_TRUE(rifiutato(QStringLiteral("Modello"), 61));
    // A whole number the schema holds narrower than its kind keeps its range over a change of
    // another column of its table.
    ColumnDef sigla = schema::colonna(QStringLiteral("TImpostazioni"), QStringLiteral("SiglaDDT")).def;
    sigla.size += 5;
    cn.catalog().alterColumn(QStringLiteral("TImpostazioni"), sigla);
    EXPECT_THROW(altra->execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 40000")), DbError);
    altra->execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 32767"));
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Max(EvidEntrataGG1) From TImpostazioni")).toInt(), 32767);
    // An added column that rebuilds the table on SQLite keeps the others checked.
    ColumnDef nuova{QStringLiteral("Nuova")};
    nuova.kind = ColumnKind::Text;
    nuova.size = 5;
    // Not Null without a default: SQLite rebuilds the table (PostgreSQL would refuse it on rows).
    nuova.notNull = cn.engine() == Engine::SQLite;
    cn.catalog().addColumn(QStringLiteral("TApparecchi"), nuova);
    EXPECT_FALSE(presentChecks(cn).filter(QStringLiteral("limiti_tapparecchi_")).isEmpty());
    cn.catalog().dropColumn(QStringLiteral("TApparecchi"), nuova.name);
    EXPECT_TRUE(rifiutato(QStringLiteral("SerialNumber"), 41));
    // An older form's function says nothing of what it tests: its body names the columns.
    if (cn.engine() == Engine::PostgreSQL)
        cn.execute(QStringLiteral("COMMENT ON FUNCTION limiti_tapparecchi() IS NULL"));
    modello.size = 55;
    cn.catalog().alterColumn(QStringLiteral("TApparecchi"), modello);
    EXPECT_TRUE(rifiutato(QStringLiteral("Modello"), 56));
    EXPECT_FALSE(rifiutato(QStringLiteral("Modello"), 55));
    EXPECT_TRUE(rifiutato(QStringLiteral("SerialNumber"), 41));
    EXPECT_FALSE(rifiutato(QStringLiteral("CodicePIN"), 70));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, LimitiSchema, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace

// A column that a later release's step changes or drops takes its table's checks with it (they
// name the column: PostgreSQL would refuse the step, and left they would fail every write), the
// change makes them again over what they tested, and the start makes the schema's own over the
// columns as they are, which still refuse what does not fit.
TEST_P(LimitiSchema, AColumnChangedOrDroppedTakesItsTablesChecksAndTheStartMakesThemAgain)
{
    const QString tabella = QStringLiteral("TApparecchi");
    const auto controlli = [&] { return presentChecks(db()).filter(QStringLiteral("limiti_tapparecchi_")); };
    // The next release's description: a longer model, no Sost_StatoGenerale.
    TableDef dopo = schema::tabellaControllata(tabella);
    ColumnDef modello = schema::colonna(tabella, QStringLiteral("Modello")).def;
    modello.size = 60;
    for (ColumnDef& c : dopo.columns)
        if (c.name == modello.name)
            c.size = modello.size;
    const int prima = int(controlli().size());
    ASSERT_GT(prima, 0);
    // A step that cannot be done leaves the table checked.
    EXPECT_THROW(db().catalog().dropColumn(tabella, QStringLiteral("Manca")), DbError);
    EXPECT_THROW(db().catalog().alterColumn(tabella, ColumnDef{QStringLiteral("Manca")}), DbError);
    EXPECT_EQ(controlli().size(), prima);
    // Made again in the change's own transaction.
    db().catalog().alterColumn(tabella, modello);
    EXPECT_FALSE(controlli().isEmpty());
    enforceLimits(db(), dopo, schema::colonneStrette(tabella));
    EXPECT_EQ(controlli().size(), prima);
    db().catalog().dropColumn(tabella, QStringLiteral("Sost_StatoGenerale"));
    EXPECT_FALSE(controlli().isEmpty());
    std::erase_if(dopo.columns, [](const ColumnDef& c) { return c.name == QLatin1String("Sost_StatoGenerale"); });
    enforceLimits(db(), dopo, schema::colonneStrette(tabella));
    EXPECT_EQ(controlli().size(), checkNames(db().engine(), dopo, schema::colonneStrette(tabella)).size());
    try {
        db().execute(QStringLiteral("Insert Into TApparecchi (Modello) Values (?)"), {QString(61, u'm')});
        ADD_FAILURE() << "a model past its column was written";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ValueDoesNotFit);
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"Modello\""))) << e.description().toStdString();
    }
    db().execute(QStringLiteral("Insert Into TApparecchi (Modello) Values (?)"), {QString(60, u'm')});
}
