// A value that does not fit its column is refused whole, by every writer, on every engine, and
// nothing of the statement or of its transaction is written.
#include "platform/db/BatchInsert.h"
#include "platform/db/EngineConnection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ValueLimits.h"
#include "platform/types/Error.h"
#include "testsupport/Sqlite3Tool.h"
#include "testsupport/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

ColumnDef col(const char* name, ColumnKind kind, int size = 0)
{
    ColumnDef d;
    d.name = QString::fromLatin1(name);
    d.kind = kind;
    d.size = size;
    d.primaryKey = kind == ColumnKind::AutoIncrement;
    d.notNull = d.primaryKey;
    return d;
}

const QString Tabella = QStringLiteral("TLimiti");

TableDef tabella()
{
    return {Tabella,
        {col("ID", ColumnKind::AutoIncrement), col("Lungo", ColumnKind::Integer), col("Breve", ColumnKind::Integer),
            col("Importo", ColumnKind::Money), col("Singolo", ColumnKind::Single), col("Sigla", ColumnKind::Text, 5),
            col("Note", ColumnKind::Memo), col("Si", ColumnKind::Bit), col("Giorno", ColumnKind::DateTime)},
        {}};
}

const std::vector<NarrowColumn> Strette{{QStringLiteral("Breve"), WholeRange::of<qint16>()}};

// The marks of tabella()'s checks (see FollowWhatTheyCheckAndNothingElse), and those of the
// previous form of the checks.
constexpr const char* MarcaTLimiti = "870ec92f";
constexpr const char* MarcaTLimitiPg = "b2ce99c4";
constexpr const char* MarcaTLimitiPrima = "85111f16";
constexpr const char* MarcaTLimitiPgPrima = "26e9bc28";

struct Caso {
    const char* colonna;
    Value valore;
    bool entra;
};

// Each kind at its edges: the last value that fits and the first past it, both ways.
std::vector<Caso> casi()
{
    const QString cinque = QStringLiteral("àèìòù");
    return {
        {"Lungo", 2147483647LL, true},
        {"Lungo", -2147483648LL, true},
        {"Lungo", 2147483648LL, false},
        {"Lungo", -2147483649LL, false},
        {"Lungo", 3000000000LL, false},
        {"Lungo", 99999999999LL, false},
        {"Lungo", 1e10, false},
        {"Lungo", Value(QStringLiteral("1e19")).toInt(), false},
        {"Lungo", Value(QStringLiteral("-1e30")).toInt(), false},
        {"Breve", 32767, true},
        {"Breve", -32768, true},
        {"Breve", 32768, false},
        {"Breve", -32769, false},
        {"Si", -1, true},
        {"Si", 32768, false},
        {"Importo", *Currency::parse(QStringLiteral("99999999999.9999")), true},
        {"Importo", *Currency::parse(QStringLiteral("-99999999999.9999")), true},
        {"Importo", *Currency::parse(QStringLiteral("0.0001")), true},
        {"Importo", *Currency::parse(QStringLiteral("100000000000")), false},
        {"Importo", *Currency::parse(QStringLiteral("922337203685477.5807")), false},
        {"Importo", 1e15, false},
        {"Importo", -1e15, false},
        {"Importo", 1e300, false},
        {"Singolo", 3.4028234663852886e38, true},
        {"Singolo", -3.4028234663852886e38, true},
        {"Singolo", 1e-40, true},
        {"Singolo", 3.5e38, false},
        {"Singolo", -3.5e38, false},
        {"Singolo", 1e300, false},
        {"Sigla", QStringLiteral("abcde"), true},
        {"Sigla", cinque, true},
        {"Sigla", QStringLiteral("abcdef"), false},
        {"Sigla", cinque + u'x', false},
        {"Note", QString(70000, u'n'), true},
        {"Sigla", QStringLiteral("x") + QChar(0) + QStringLiteral("y"), false},
        {"Note", QStringLiteral("x") + QChar(0) + QStringLiteral("y"), false},
    };
}

std::string nome(const Caso& c)
{
    return QStringLiteral("%1 = %2").arg(QString::fromLatin1(c.colonna), c.valore.toString().left(40)).toStdString();
}

// A refusal: the one number, and an Italian description that says what does not fit.
void rifiutato(const std::function<void()>& scrivi, const QString& colonna)
{
    try {
        scrivi();
        ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
        const QString d = errorDescription(e);
        const bool spiega = d.contains(QStringLiteral("fuori dai limiti")) || d.contains(QStringLiteral("carattere nullo"))
            || (d.contains(colonna) && d.contains(QStringLiteral("caratteri")));
        EXPECT_TRUE(spiega) << d.toStdString();
    }
}

class LimitiValori : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        db().catalog().createTable(Tabella, tabella().columns);
        enforceLimits(db(), tabella(), Strette);
    }

    long long righe() { return db().scalar(QStringLiteral("Select Count(*) From TLimiti")).toInt(); }
    Value letto(const char* colonna, long long id)
    {
        return db().scalar(QStringLiteral("Select %1 From TLimiti Where ID = ?").arg(QString::fromLatin1(colonna)), {id});
    }
};

TEST_P(LimitiValori, AnInsertTakesTheEdgesWholeAndRefusesOnePast)
{
    for (const Caso& c : casi()) {
        SCOPED_TRACE(nome(c));
        const QString sql = QStringLiteral("Insert Into TLimiti (%1) Values (?)").arg(QString::fromLatin1(c.colonna));
        const long long prima = righe();
        if (!c.entra) {
            rifiutato([&] { db().execute(sql, {c.valore}); }, QString::fromLatin1(c.colonna));
            EXPECT_EQ(righe(), prima);
            continue;
        }
        const long long id = db().insertGetId(sql, {c.valore});
        const Value v = letto(c.colonna, id);
        if (c.valore.type() == Value::Type::Text)
            EXPECT_EQ(v.toString(), c.valore.toString());
        else if (QString::fromLatin1(c.colonna) == u"Singolo")
            EXPECT_FLOAT_EQ(float(v.toDouble()), float(c.valore.toDouble()));
        else if (QString::fromLatin1(c.colonna) == u"Importo")
            EXPECT_EQ(v.toCurrency(), c.valore.toCurrency());
        else
            EXPECT_EQ(v.toInt(), c.valore.toInt());
    }
}

TEST_P(LimitiValori, AnUpdateIsRefusedAndLeavesTheRowAsItWas)
{
    const long long id = db().insertGetId(QStringLiteral(
        "Insert Into TLimiti (Lungo, Breve, Importo, Singolo, Sigla, Note) Values (7, 7, 7, 7, 'sette', 'sette')"));
    for (const Caso& c : casi()) {
        if (c.entra)
            continue;
        SCOPED_TRACE(nome(c));
        rifiutato(
            [&] {
                db().execute(
                    QStringLiteral("Update TLimiti Set %1 = ? Where ID = ?").arg(QString::fromLatin1(c.colonna)), {c.valore, id});
            },
            QString::fromLatin1(c.colonna));
        // The same through an updatable recordset (where a yes/no takes any number as yes).
        if (QString::fromLatin1(c.colonna) != u"Si")
            rifiutato(
                [&] {
                    const auto rs
                        = db().openRecordset(QStringLiteral("Select * From TLimiti Where ID = ?"), CursorType::Updatable, {id});
                    rs->setValue(QString::fromLatin1(c.colonna), c.valore);
                    rs->update();
                },
                QString::fromLatin1(c.colonna));
    }
    const auto r = database().rows(QStringLiteral("Select Lungo, Breve, Importo, Singolo, Sigla, Note, Si From TLimiti"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 7);
    EXPECT_EQ(r[0][1].toInt(), 7);
    EXPECT_EQ(r[0][2].toCurrency(), Currency::fromDouble(7));
    EXPECT_EQ(r[0][3].toDouble(), 7.0);
    EXPECT_EQ(r[0][4].toString(), QStringLiteral("sette"));
    EXPECT_EQ(r[0][5].toString(), QStringLiteral("sette"));
}

TEST_P(LimitiValori, ALiteralPastItsColumnIsRefusedToo)
{
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Lungo) Values (10000000000)")); }, QStringLiteral("Lungo"));
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Importo) Values (1000000000000000)")); },
        QStringLiteral("Importo"));
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Values ('sei  c')")); }, QStringLiteral("Sigla"));
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Breve) Values (40000)")); }, QStringLiteral("Breve"));
    EXPECT_EQ(righe(), 0);
}

TEST_P(LimitiValori, ARefusalInsideASaveUndoesTheWholeSave)
{
    rifiutato(
        [&] {
            db().writeTransaction([&] {
                db().execute(QStringLiteral("Insert Into TLimiti (Lungo, Sigla) Values (?, ?)"), {1, QStringLiteral("uno")});
                db().execute(QStringLiteral("Update TLimiti Set Sigla = ?"), {QStringLiteral("due")});
                db().execute(QStringLiteral("Insert Into TLimiti (Lungo) Values (?)"), {99999999999LL});
            });
        },
        QStringLiteral("Lungo"));
    EXPECT_EQ(righe(), 0);
    EXPECT_FALSE(db().inTransaction());
}

// A statement of many rows refused at one of them writes none of them, and the transaction
// around it goes on with what it wrote before (SQLite's checks run after the row is written:
// the refusal undoes the statement).
TEST(FormaDeiControlli, SqliteRefusesAStatementOfManyRowsWhole)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const auto sigle = [&] {
        QStringList s;
        for (const auto rs = d.db().openRecordset(QStringLiteral("Select Sigla From TLimiti Order By ID")); !rs->eof();
             rs->moveNext())
            s << rs->value(0).toString();
        return s;
    };
    d.db().beginWriteTrans();
    for (const char* sigla : {"a", "bb", "ccc"})
        d.db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Values (?)"), {QString::fromLatin1(sigla)});
    rifiutato([&] { d.db().execute(QStringLiteral("Update TLimiti Set Sigla = Sigla & 'xyz'")); }, QStringLiteral("Sigla"));
    rifiutato([&] { d.db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Select Sigla & 'xyz' From TLimiti")); },
        QStringLiteral("Sigla"));
    EXPECT_EQ(sigle(), (QStringList{QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")}));
    d.db().commitTrans();
    EXPECT_EQ(sigle(), (QStringList{QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")}));
}

// A row an older release stored too long is saved again unchanged: only what an update
// changes is checked.
TEST_P(LimitiValori, AnUpdateChecksOnlyWhatItChanges)
{
    auto& cat = db().catalog();
    cat.createTable(QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Sigla", ColumnKind::Text, 5), col("Lungo", ColumnKind::Integer)});
    const long long id
        = db().insertGetId(QStringLiteral("Insert Into TVecchia (Sigla, Lungo) Values (?, 1)"), {QStringLiteral("troppo lunga")});
    enforceLimits(db(), {QStringLiteral("TVecchia"), cat.columns(QStringLiteral("TVecchia")), {}});
    db().execute(QStringLiteral("Update TVecchia Set Lungo = 2, Sigla = Sigla Where ID = ?"), {id});
    const auto r = database().rows(QStringLiteral("Select Sigla, Lungo From TVecchia"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("troppo lunga"));
    EXPECT_EQ(r[0][1].toInt(), 2);
    rifiutato([&] { db().execute(QStringLiteral("Update TVecchia Set Sigla = ?"), {QStringLiteral("ancora troppo")}); },
        QStringLiteral("Sigla"));
}

// The updatable recordset lets an older release's text past its column be written back as it
// stands, as a bound update does, and refuses any change of it.
TEST_P(LimitiValori, TheUpdatableRecordsetWritesAnOlderValueBackUnchanged)
{
    auto& cat = db().catalog();
    cat.createTable(QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Sigla", ColumnKind::Text, 5), col("Lungo", ColumnKind::Integer)});
    const QString vecchia = QStringLiteral("troppo lunga");
    const long long id = db().insertGetId(QStringLiteral("Insert Into TVecchia (Sigla, Lungo) Values (?, 1)"), {vecchia});
    enforceLimits(db(), {QStringLiteral("TVecchia"), cat.columns(QStringLiteral("TVecchia")), {}});
    {
        const auto rs = db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
        rs->setValue(QStringLiteral("Sigla"), rs->value(QStringLiteral("Sigla")));
        rs->setValue(QStringLiteral("Lungo"), 2);
        rs->update();
    }
    const auto r = database().rows(QStringLiteral("Select Sigla, Lungo From TVecchia"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), vecchia);
    EXPECT_EQ(r[0][1].toInt(), 2);
    for (const QString& altra : {vecchia.toUpper(), vecchia + u'x'}) {
        SCOPED_TRACE(altra.toStdString());
        rifiutato(
            [&] {
                const auto rs
                    = db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
                rs->setValue(QStringLiteral("Sigla"), altra);
                rs->update();
            },
            QStringLiteral("Sigla"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sigla From TVecchia")).toString(), vecchia);
}

// A change of case is a change: an older release's text past its column, saved again in upper
// case, is refused (NOCASE and citext would take it for the same text).
TEST_P(LimitiValori, AChangeOfCaseIsAChange)
{
    auto& cat = db().catalog();
    cat.createTable(QStringLiteral("TVecchia"), {col("ID", ColumnKind::AutoIncrement), col("Sigla", ColumnKind::Text, 5)});
    const long long id
        = db().insertGetId(QStringLiteral("Insert Into TVecchia (Sigla) Values (?)"), {QStringLiteral("troppo lunga")});
    enforceLimits(db(), {QStringLiteral("TVecchia"), cat.columns(QStringLiteral("TVecchia")), {}});
    rifiutato(
        [&] {
            db().execute(QStringLiteral("Update TVecchia Set Sigla = ? Where ID = ?"), {QStringLiteral("TROPPO LUNGA"), id});
        },
        QStringLiteral("Sigla"));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sigla From TVecchia")).toString(), QStringLiteral("troppo lunga"));
    db().execute(QStringLiteral("Update TVecchia Set Sigla = ? Where ID = ?"), {QStringLiteral("TROPP"), id});
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sigla From TVecchia")).toString(), QStringLiteral("TROPP"));
}

// The checks of the previous form (their names carry its mark) are replaced at the next making,
// once: a making after it finds this form's checks and leaves them.
TEST_P(LimitiValori, ThePreviousFormsChecksAreReplacedOnce)
{
    auto& e = dynamic_cast<EngineConnection&>(db());
    const bool sqlite = db().engine() == Engine::SQLite;
    const QStringList nomi = checkNames(db().engine(), tabella(), Strette);
    for (const QString& nome : nomi)
        e.executeEngine(sqlite ? QStringLiteral("DROP TRIGGER \"%1\"").arg(nome)
                               : QStringLiteral("DROP TRIGGER \"%1\" ON tlimiti").arg(nome.toLower()),
            {}, nullptr);
    const QStringList vecchi = sqlite ? QStringList{QStringLiteral("limiti_TLimiti_ins_%1").arg(QLatin1String(MarcaTLimitiPrima)),
                                   QStringLiteral("limiti_TLimiti_upd_%1").arg(QLatin1String(MarcaTLimitiPrima))}
                                      : QStringList{QStringLiteral("limiti_tlimiti_%1").arg(QLatin1String(MarcaTLimitiPgPrima))};
    for (const QString& vecchio : vecchi)
        e.executeEngine(sqlite ? QStringLiteral("CREATE TRIGGER \"%1\" BEFORE INSERT ON TLimiti BEGIN SELECT 1; END").arg(vecchio)
                               : QStringLiteral("CREATE TRIGGER \"%1\" BEFORE INSERT OR UPDATE ON tlimiti FOR EACH ROW "
                                                "EXECUTE FUNCTION limiti_tlimiti()")
                                     .arg(vecchio),
            {}, nullptr);
    enforceLimits(db(), tabella(), Strette);
    QStringList attesi;
    for (const QString& nome : nomi) attesi << nome.toLower();
    QStringList presenti = presentChecks(db());
    presenti.sort();
    attesi.sort();
    EXPECT_EQ(presenti, attesi);
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Values ('sei  c')")); }, QStringLiteral("Sigla"));
    // Made once: the next making drops and makes nothing.
    const auto schema = [&] {
        const auto c = e.openCursor(sqlite ? QStringLiteral("PRAGMA schema_version")
                                           : QStringLiteral("SELECT string_agg(oid::text, ',' ORDER BY oid) FROM pg_trigger "
                                                            "WHERE left(tgname, 7) = 'limiti_'"),
            {});
        Value riga[1];
        EXPECT_TRUE(c->next(riga));
        return riga[0].toString();
    };
    const QString prima = schema();
    enforceLimits(db(), tabella(), Strette);
    EXPECT_EQ(schema(), prima);
}

// A search for a lone NUL matches no row by accident: it is refused.
TEST_P(LimitiValori, ASearchForTheNulCharacterIsRefusedNotMatchingEveryRow)
{
    db().execute(QStringLiteral("Insert Into TLimiti (Note) Values ('uno')"));
    db().execute(QStringLiteral("Insert Into TLimiti (Note) Values ('due')"));
    try {
        const long long n = db().scalar(QStringLiteral("Select Count(*) From TLimiti Where Note Like ?"),
                                    {QStringLiteral("*") + QChar(0) + u'*'})
                                .toInt();
        ADD_FAILURE() << "rows: " << n;
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ValueDoesNotFit);
        EXPECT_TRUE(errorDescription(e).contains(QStringLiteral("carattere nullo")));
    }
}

// Rows in batches (PostgreSQL's COPY, multi-row statements elsewhere) meet the same checks.
TEST_P(LimitiValori, BatchedRowsAreRefusedWhole)
{
    const QStringList colonne{QStringLiteral("Lungo"), QStringLiteral("Sigla")};
    for (const Params& riga : {Params{2, QStringLiteral("troppo lunga")}, Params{2, QStringLiteral("x") + QChar(0)},
             Params{3000000000LL, QStringLiteral("tre")}}) {
        rifiutato(
            [&] {
                db().writeTransaction([&] {
                    BatchInsert b(db(), Tabella, colonne);
                    b.add({1, QStringLiteral("uno")});
                    b.add(riga);
                    b.flush();
                });
            },
            QStringLiteral("Sigla"));
        EXPECT_EQ(righe(), 0);
    }
}

// Every way of writing refuses a whole number past its column alike, naming the column and the
// table: a bound insert or update, a multi-row insert past its first row, a batch (COPY on
// PostgreSQL), rows with new IDs, and literals; nothing of the write is kept.
TEST_P(LimitiValori, EveryWritePathNamesTheColumnOfAWholeNumberPastIt)
{
    const QString lungo = numberOutOfRangeMessage(
        Tabella, QStringLiteral("Lungo"), QStringLiteral("-2.147.483.648"), QStringLiteral("2.147.483.647"));
    const QString breve
        = numberOutOfRangeMessage(Tabella, QStringLiteral("Breve"), QStringLiteral("-32.768"), QStringLiteral("32.767"));
    const QStringList colonne{QStringLiteral("Sigla"), QStringLiteral("Lungo")};
    const auto aBlocchi = [&](const Params& seconda) {
        BatchInsert b(db(), Tabella, colonne);
        b.add({QStringLiteral("uno"), 1});
        b.add(seconda);
        b.flush();
    };
    struct Via {
        const char* nome;
        std::function<void()> scrivi;
        QString atteso;
    };
    const std::vector<Via> vie{
        {"bound insert",
            [&] {
                db().execute(
                    QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?)"), {QStringLiteral("a"), 99999999999LL});
            },
            lungo},
        {"multi-row insert",
            [&] {
                db().execute(QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?), (?, ?)"),
                    {QStringLiteral("uno"), 1, QStringLiteral("due"), 99999999999LL});
            },
            lungo},
        {"multi-row insert of a text",
            [&] {
                db().execute(QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?), (?, ?)"),
                    {QStringLiteral("uno"), 1, QStringLiteral("due"), QStringLiteral("1e10")});
            },
            lungo},
        {"batch",
            [&] {
                aBlocchi({QStringLiteral("due"), 99999999999LL});
            },
            lungo},
        {"batch of a text",
            [&] {
                aBlocchi({QStringLiteral("due"), QStringLiteral("1e10")});
            },
            lungo},
        {"rows with new IDs",
            [&] {
                BatchInsert::insertGetIds(
                    db(), Tabella, colonne, {{QStringLiteral("uno"), 1}, {QStringLiteral("due"), 99999999999LL}});
            },
            lungo},
        {"text literal", [&] { db().execute(QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values ('a', '1e10')")); }, lungo},
        {"number literal", [&] { db().execute(QStringLiteral("Insert Into TLimiti (Lungo) Values (10000000000)")); }, lungo},
        {"literal in an update", [&] { db().execute(QStringLiteral("Update TLimiti Set Lungo = '1e10'")); }, lungo},
        {"narrower column",
            [&] {
                aBlocchi({QStringLiteral("due"), 5});
                db().execute(QStringLiteral("Insert Into TLimiti (Breve) Values (?), (?)"), {1, 40000});
            },
            breve},
    };
    db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Values ('riga')"));
    for (const Via& via : vie) {
        SCOPED_TRACE(via.nome);
        try {
            db().writeTransaction(via.scrivi);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
            EXPECT_EQ(e.description(), via.atteso);
        }
        EXPECT_EQ(righe(), 1);
    }
}

// The checks are made again only when the columns change, and stay plain SQL on SQLite.
TEST_P(LimitiValori, ChecksAreNamedByWhatTheyCheck)
{
    const QStringList prima = presentChecks(db());
    const TableChecks t = tableChecks(db().engine(), tabella(), Strette);
    ASSERT_FALSE(t.names.isEmpty());
    for (const QString& n : t.names) EXPECT_TRUE(prima.contains(n.toLower())) << n.toStdString();
    enforceLimits(db(), tabella(), Strette);
    EXPECT_EQ(presentChecks(db()), prima);
    TableDef altra = tabella();
    altra.columns.push_back(col("Altro", ColumnKind::Text, 3));
    db().catalog().addColumn(Tabella, altra.columns.back());
    enforceLimits(db(), altra, Strette);
    const QStringList dopo = presentChecks(db());
    EXPECT_EQ(dopo.size(), prima.size());
    for (const QString& n : prima) EXPECT_FALSE(dopo.contains(n));
    rifiutato([&] { db().execute(QStringLiteral("Insert Into TLimiti (Altro) Values ('quattro')")); }, QStringLiteral("Altro"));
    if (db().engine() == Engine::SQLite) {
        const QString sql
            = db().scalar(QStringLiteral("Select group_concat(sql) From sqlite_schema Where type = 'trigger'")).toString();
        EXPECT_FALSE(sql.contains(QStringLiteral("fx_"), Qt::CaseInsensitive));
    }
}

// The updatable recordset counts a text's characters as the engines do, and reads a text written
// into an amount as the number it is.
TEST_P(LimitiValori, TheUpdatableRecordsetMeasuresAndReadsAsTheEngines)
{
    const long long id = db().insertGetId(QStringLiteral("Insert Into TLimiti (Sigla, Importo) Values ('uno', 1)"));
    const QString emoji = QStringLiteral("\U0001F600");
    const auto scrivi = [&](const char* colonna, const Value& v) {
        const auto rs = db().openRecordset(QStringLiteral("Select * From TLimiti Where ID = ?"), CursorType::Updatable, {id});
        rs->setValue(QString::fromLatin1(colonna), v);
        rs->update();
    };
    scrivi("Sigla", emoji.repeated(5));
    EXPECT_EQ(letto("Sigla", id).toString(), emoji.repeated(5));
    rifiutato([&] { scrivi("Sigla", emoji.repeated(6)); }, QStringLiteral("Sigla"));
    scrivi("Importo", QStringLiteral("12.5"));
    EXPECT_EQ(letto("Importo", id).toCurrency(), *Currency::parse(QStringLiteral("12.5")));
    for (const char* testo : {"1e12", "-1e12", "100000000000"}) {
        SCOPED_TRACE(testo);
        rifiutato([&] { scrivi("Importo", QString::fromLatin1(testo)); }, QStringLiteral("Importo"));
        try {
            scrivi("Importo", QString::fromLatin1(testo));
        } catch (const DbError& e) {
            EXPECT_TRUE(errorDescription(e).contains(QStringLiteral("\"Importo\""))) << errorDescription(e).toStdString();
        }
    }
    EXPECT_EQ(letto("Importo", id).toCurrency(), *Currency::parse(QStringLiteral("12.5")));
}

// An update that sets no checked column runs no check at all; one that sets a checked column
// runs the update's check, and an insert the insert's.
TEST(FormaDeiControlli, SqliteRunsATriggerOnlyForTheColumnsItChecks)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    auto& e = dynamic_cast<EngineConnection&>(d.db());
    const auto programmi = [&](const QString& sql) {
        int n = 0;
        const auto c = e.openCursor(QStringLiteral("EXPLAIN ") + sql, {});
        std::vector<Value> riga(c->fields().size());
        while (c->next(riga.data()))
            if (riga[1].toString() == u"Program")
                ++n;
        return n;
    };
    EXPECT_EQ(programmi(QStringLiteral("UPDATE TLimiti SET Giorno = NULL, Note = 'x' WHERE ID = 1")), 0);
    EXPECT_EQ(programmi(QStringLiteral("UPDATE TLimiti SET Sigla = 'x' WHERE ID = 1")), 1);
    EXPECT_EQ(programmi(QStringLiteral("INSERT INTO TLimiti (Note) VALUES ('x')")), 1);
}

// The file refuses by itself, with the Italian text, to a program that knows nothing of the
// suite (the sqlite3 tool): what the layer refuses before it writes, the file refuses too (a text
// past its size after a NUL, a text, a blob or a fraction where a whole number goes, a text or a
// blob in an amount), and it takes what fits.
TEST(FormaDeiControlli, ThePlainFileRefusesInItalian)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    const auto plain = Connection::open(ConnectionString::plainSqlite(file));
    plain->execute(
        QStringLiteral("INSERT INTO TLimiti (Lungo, Breve, Importo, Si, Sigla) VALUES ('12', 2.0, '1.5', -1, 'àèìòù')"));
    const QString lungo = numberOutOfRangeMessage(
        Tabella, QStringLiteral("Lungo"), QStringLiteral("-2.147.483.648"), QStringLiteral("2.147.483.647"));
    const QString importo = numberOutOfRangeMessage(
        Tabella, QStringLiteral("Importo"), QStringLiteral("-99.999.999.999,9999"), QStringLiteral("99.999.999.999,9999"));
    const QString sigla = textTooLongMessage(Tabella, QStringLiteral("Sigla"), 5);
    const std::vector<std::pair<QString, QString>> casi{
        {QStringLiteral("INSERT INTO TLimiti (Sigla) VALUES ('ab' || char(0) || 'cdef')"), sigla},
        {QStringLiteral("INSERT INTO TLimiti (Sigla) VALUES (char(0) || 'abcde')"), sigla},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES ('12abc')"), lungo},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES ('')"), lungo},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES (1.5)"), lungo},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES (-0.25)"), lungo},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES (x'01')"), lungo},
        {QStringLiteral("UPDATE TLimiti SET Si = 'sì'"),
            numberOutOfRangeMessage(Tabella, QStringLiteral("Si"), QStringLiteral("-32.768"), QStringLiteral("32.767"))},
        {QStringLiteral("INSERT INTO TLimiti (Importo) VALUES ('niente')"), importo},
        {QStringLiteral("UPDATE TLimiti SET Importo = x'00'"), importo},
        {QStringLiteral("INSERT INTO TLimiti (Sigla) VALUES ('sei  c')"),
            textTooLongMessage(Tabella, QStringLiteral("Sigla"), 5)},
        {QStringLiteral("INSERT INTO TLimiti (Lungo) VALUES (2147483648)"),
            numberOutOfRangeMessage(
                Tabella, QStringLiteral("Lungo"), QStringLiteral("-2.147.483.648"), QStringLiteral("2.147.483.647"))},
        {QStringLiteral("INSERT INTO TLimiti (Importo) VALUES (-1e11)"),
            numberOutOfRangeMessage(Tabella, QStringLiteral("Importo"), QStringLiteral("-99.999.999.999,9999"),
                QStringLiteral("99.999.999.999,9999"))},
        {QStringLiteral("UPDATE TLimiti SET Breve = 32768"),
            numberOutOfRangeMessage(Tabella, QStringLiteral("Breve"), QStringLiteral("-32.768"), QStringLiteral("32.767"))},
    };
    for (const auto& [sql, testo] : casi) {
        SCOPED_TRACE(sql.toStdString());
        try {
            plain->execute(sql);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ValueDoesNotFit);
            EXPECT_EQ(e.description(), testo);
        }
    }
    EXPECT_EQ(d.db().scalar(QStringLiteral("Select Count(*) From TLimiti")).toInt(), 1);
}

// What no writer stores past SQLite's checks, the sqlite3 tool as the layer: a blob in a text
// column, a text or a blob in a single; each refused naming its column, nothing of it written.
// What fits goes in, infinity in a single as on PostgreSQL.
TEST(FormaDeiControlli, TheSqliteToolAndTheLayerAreRefusedWhatIsNoTextOrNoNumber)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    const long long id = d.db().insertGetId(QStringLiteral("Insert Into TLimiti (Sigla, Singolo) Values ('uno', 1)"));
    const QString sigla = notTextMessage(Tabella, QStringLiteral("Sigla"));
    const QString singolo
        = numberOutOfRangeMessage(Tabella, QStringLiteral("Singolo"), QStringLiteral("-3,4E+38"), QStringLiteral("3,4E+38"));
    const struct {
        const char* colonna;
        const char* letterale; // as the tool writes it
        Value legato; // as the layer binds it
        QString rifiuto; // null: it fits
    } casi[] = {
        {"Sigla", "x'6162'", Value(QByteArray("ab")), sigla},
        {"Sigla", "x''", Value(QByteArray()), sigla},
        {"Sigla", "x'00'", Value(QByteArray(1, '\0')), sigla},
        {"Singolo", "'abc'", Value(QStringLiteral("abc")), singolo},
        {"Singolo", "''", Value(QStringLiteral("")), singolo},
        {"Singolo", "'1,5'", Value(QStringLiteral("1,5")), singolo},
        {"Singolo", "x'01'", Value(QByteArray(1, '\1')), singolo},
        {"Singolo", "'1.5'", Value(QStringLiteral("1.5")), {}},
        {"Singolo", "9e999", Value(std::numeric_limits<double>::infinity()), {}},
        {"Singolo", "-9e999", Value(-std::numeric_limits<double>::infinity()), {}},
        {"Sigla", "''", Value(QStringLiteral("")), {}},
        {"Sigla", "'àèìòù'", Value(QStringLiteral("àèìòù")), {}},
    };
    const auto valore = [&](const char* colonna) {
        return test::sqlite3Tool(
            file, QStringLiteral("SELECT quote(%1) FROM TLimiti WHERE ID = %2;").arg(QLatin1String(colonna)).arg(id))
            .second;
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QLatin1String(c.colonna), QLatin1String(c.letterale)).toStdString());
        const QString colonna = QString::fromLatin1(c.colonna);
        const QString prima = valore(c.colonna);
        const long long righe = d.db().scalar(QStringLiteral("Select Count(*) From TLimiti")).toInt();
        for (const QString& sql : {QStringLiteral("INSERT INTO TLimiti (%1) VALUES (%2);"),
                 QStringLiteral("UPDATE TLimiti SET %1 = %2 WHERE ID = %3;")}) {
            const auto [codice, uscita] = test::sqlite3Tool(file, sql.arg(colonna, QString::fromUtf8(c.letterale)).arg(id));
            if (c.rifiuto.isNull()) {
                EXPECT_EQ(codice, 0) << uscita.toStdString();
            } else {
                EXPECT_NE(codice, 0);
                EXPECT_TRUE(uscita.contains(c.rifiuto)) << uscita.toStdString();
            }
        }
        const Params legati{c.legato, id};
        for (const QString& sql :
            {QStringLiteral("Insert Into TLimiti (%1) Values (?)"), QStringLiteral("Update TLimiti Set %1 = ? Where ID = ?")}) {
            try {
                d.db().execute(sql.arg(colonna), {legati.begin(), legati.begin() + sql.count(u'?')});
                EXPECT_TRUE(c.rifiuto.isNull()) << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), ValueDoesNotFit);
                EXPECT_EQ(e.description(), c.rifiuto);
            }
        }
        // An insert by each writer.
        const long long scritte = c.rifiuto.isNull() ? 2 : 0;
        EXPECT_EQ(d.db().scalar(QStringLiteral("Select Count(*) From TLimiti")).toInt(), righe + scritte);
        if (!c.rifiuto.isNull()) {
            EXPECT_EQ(valore(c.colonna), prima);
        }
    }
}

// A value an older release stored that the checks now refuse (a blob in a text column, a text or
// a blob in a single) stops no start: the checks are made over the row, which is saved again as it
// stands and with its other columns changed; only writing such a value anew is refused.
TEST(FormaDeiControlli, AnOlderRowTheChecksNowRefuseIsKeptAndSavedAgain)
{
    test::TestDatabase d(Engine::SQLite);
    auto& cat = d.db().catalog();
    const TableDef vecchia{QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Sigla", ColumnKind::Text, 5), col("Singolo", ColumnKind::Single),
            col("Lungo", ColumnKind::Integer)},
        {}};
    cat.createTable(vecchia.name, vecchia.columns);
    auto& e = dynamic_cast<EngineConnection&>(d.db());
    const struct {
        const char* colonna;
        const char* letterale;
    } casi[] = {{"Sigla", "X'6162'"}, {"Singolo", "'1,5'"}, {"Singolo", "X'01'"}};
    for (const auto& c : casi)
        e.executeEngine(QStringLiteral("INSERT INTO TVecchia (%1, Lungo) VALUES (%2, 1)")
                            .arg(QLatin1String(c.colonna), QLatin1String(c.letterale)),
            {}, nullptr);
    enforceLimits(d.db(), vecchia);
    ASSERT_FALSE(presentChecks(d.db()).isEmpty());
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    long long id = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.letterale);
        ++id;
        const QString colonna = QString::fromLatin1(c.colonna);
        const auto [codice, uscita] = test::sqlite3Tool(
            file, QStringLiteral("UPDATE TVecchia SET Lungo = 2, %1 = %1 WHERE ID = %2;").arg(colonna).arg(id));
        EXPECT_EQ(codice, 0) << uscita.toStdString();
        {
            const auto rs
                = d.db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
            rs->setValue(QStringLiteral("Lungo"), 3);
            rs->update();
        }
        EXPECT_EQ(
            test::sqlite3Tool(file, QStringLiteral("SELECT Lungo, quote(%1) FROM TVecchia WHERE ID = %2;").arg(colonna).arg(id))
                .second,
            QStringLiteral("3|%1").arg(QLatin1String(c.letterale)));
        EXPECT_NE(test::sqlite3Tool(file,
                      QStringLiteral("INSERT INTO TVecchia (%1) VALUES (%2);")
                          .arg(QLatin1String(c.colonna), QLatin1String(c.letterale)))
                      .first,
            0);
    }
    EXPECT_EQ(d.db().scalar(QStringLiteral("Select Count(*) From TVecchia")).toInt(), 3);
}

// A single an older release or another program stored as a text or a blob is read as the number
// the text writes (the C form or the Italian one); one that is no number survives a window's save,
// which writes back every field as it read it (a number: 0) with another field changed.
// The same for a whole number and an amount an older program stored as a text or a blob: a
// window's save that gives back the 0 it read, or the value itself, leaves it as it was; a
// number typed in its place is written.
TEST(FormaDeiControlli, AnOlderWholeNumberOrAmountThatIsNoNumberSurvivesASaveOfItsRow)
{
    test::TestDatabase d(Engine::SQLite);
    const TableDef vecchia{QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Intero", ColumnKind::Integer), col("Importo", ColumnKind::Money)}, {}};
    d.db().catalog().createTable(vecchia.name, vecchia.columns);
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    const char* const letterali[] = {"'abc'", "'12 pezzi'", "X'01'"};
    QString scrivi;
    for (const char* l : letterali)
        scrivi += QStringLiteral("INSERT INTO TVecchia (Intero, Importo) VALUES (%1, %1);").arg(QLatin1String(l));
    {
        const auto [codice, uscita] = test::sqlite3Tool(file, scrivi);
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    const std::function<Value(const Value&)> comeFinestra[]
        = {[](const Value& v) { return Value(v.toInt()); }, [](const Value& v) { return v; }};
    long long id = 0;
    for (const char* l : letterali) {
        SCOPED_TRACE(l);
        ++id;
        for (const auto& rende : comeFinestra) {
            const auto rs
                = d.db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
            for (const char* campo : {"Intero", "Importo"})
                rs->setValue(QLatin1String(campo), rende(rs->value(QLatin1String(campo))));
            rs->update();
        }
        EXPECT_EQ(
            test::sqlite3Tool(file, QStringLiteral("SELECT quote(Intero), quote(Importo) FROM TVecchia WHERE ID = %1;").arg(id))
                .second,
            QStringLiteral("%1|%1").arg(QLatin1String(l)));
        const auto rs = d.db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
        rs->setValue(QStringLiteral("Intero"), 7);
        rs->update();
        EXPECT_EQ(test::sqlite3Tool(file, QStringLiteral("SELECT quote(Intero) FROM TVecchia WHERE ID = %1;").arg(id)).second,
            QStringLiteral("7"));
    }
}

// A blob another program stored in a whole number or an amount is read as the blob it is, so that
// a save that writes back what it read, with its own statement, leaves it stored.
TEST(FormaDeiControlli, AnOlderBlobInAWholeNumberOrAmountIsReadAsTheBlobAndWrittenBackWhole)
{
    test::TestDatabase d(Engine::SQLite);
    const TableDef vecchia{QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Intero", ColumnKind::Integer), col("Importo", ColumnKind::Money),
            col("Lungo", ColumnKind::Integer)},
        {}};
    d.db().catalog().createTable(vecchia.name, vecchia.columns);
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    {
        const auto [codice, uscita] = test::sqlite3Tool(
            file, QStringLiteral("INSERT INTO TVecchia (Intero, Importo, Lungo) VALUES (X'01', X'0203', 1);"));
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    const auto rs = d.db().openRecordset(QStringLiteral("Select Intero, Importo From TVecchia"));
    const Value intero = rs->value(0);
    const Value importo = rs->value(1);
    EXPECT_EQ(intero.type(), Value::Type::Blob);
    EXPECT_EQ(intero.toBlob(), QByteArray(1, '\1'));
    EXPECT_EQ(importo.type(), Value::Type::Blob);
    EXPECT_EQ(importo.toBlob(), QByteArray("\2\3"));
    d.db().execute(QStringLiteral("Update TVecchia Set Intero = ?, Importo = ?, Lungo = 2"), {intero, importo});
    EXPECT_EQ(test::sqlite3Tool(file, QStringLiteral("SELECT quote(Intero), quote(Importo), Lungo FROM TVecchia;")).second,
        QStringLiteral("X'01'|X'0203'|2"));
}

TEST(FormaDeiControlli, AnOlderSingleThatIsNoNumberSurvivesASaveOfItsRow)
{
    test::TestDatabase d(Engine::SQLite);
    const TableDef vecchia{QStringLiteral("TVecchia"),
        {col("ID", ColumnKind::AutoIncrement), col("Singolo", ColumnKind::Single), col("Lungo", ColumnKind::Integer)}, {}};
    d.db().catalog().createTable(vecchia.name, vecchia.columns);
    const QString file = ConnectionString::parse(d.connectionString()).dataSource;
    const struct {
        const char* letterale; // as the sqlite3 tool writes it
        Value letto; // as the recordset reads it
        const char* salvato; // quote() after the save
    } casi[] = {
        {"'1,5'", Value(1.5), "1.5"},
        {"'-1.234,25'", Value(-1234.25), "-1234.25"},
        {"'abc'", Value(QStringLiteral("abc")), "'abc'"},
        {"'1.234.567'", Value(QStringLiteral("1.234.567")), "'1.234.567'"},
        {"'nan'", Value(QStringLiteral("nan")), "'nan'"},
        {"'-inf'", Value(QStringLiteral("-inf")), "'-inf'"},
        {"X'01'", Value(QByteArray(1, '\1')), "X'01'"},
    };
    QString scrivi;
    for (const auto& c : casi)
        scrivi += QStringLiteral("INSERT INTO TVecchia (Singolo, Lungo) VALUES (%1, 1);").arg(QLatin1String(c.letterale));
    {
        const auto [codice, uscita] = test::sqlite3Tool(file, scrivi);
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    // Each row saved twice: its field as a number box gives it back, then as the value read.
    const std::function<Value(const Value&)> comeFinestra[]
        = {[](const Value& v) { return Value(v.toDouble()); }, [](const Value& v) { return v; }};
    long long id = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.letterale);
        ++id;
        for (const auto& rende : comeFinestra) {
            const auto rs
                = d.db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
            EXPECT_EQ(rs->value(QStringLiteral("Singolo")), c.letto);
            rs->setValue(QStringLiteral("Singolo"), rende(rs->value(QStringLiteral("Singolo"))));
            rs->setValue(QStringLiteral("Lungo"), rs->value(QStringLiteral("Lungo")).toInt() + 1);
            rs->update();
        }
        EXPECT_EQ(
            test::sqlite3Tool(file, QStringLiteral("SELECT Lungo, quote(Singolo) FROM TVecchia WHERE ID = %1;").arg(id)).second,
            QStringLiteral("3|%1").arg(QLatin1String(c.salvato)));
        // A number typed in its place is written.
        const auto rs = d.db().openRecordset(QStringLiteral("Select * From TVecchia Where ID = ?"), CursorType::Updatable, {id});
        rs->setValue(QStringLiteral("Singolo"), 2.5);
        rs->update();
        EXPECT_EQ(test::sqlite3Tool(file, QStringLiteral("SELECT quote(Singolo) FROM TVecchia WHERE ID = %1;").arg(id)).second,
            QStringLiteral("2.5"));
    }
}

// The names follow what the checks test, never the messages' wording: other workstations'
// builds with the same description find them made. The marks are pinned: a build that changes
// them without changing the limits makes every workstation of the other build remake them.
TEST(NomiDeiControlli, FollowWhatTheyCheckAndNothingElse)
{
    EXPECT_EQ(checkNames(Engine::SQLite, tabella(), Strette),
        (QStringList{QStringLiteral("limiti_TLimiti_ins_%1").arg(QLatin1String(MarcaTLimiti)),
            QStringLiteral("limiti_TLimiti_upd_%1").arg(QLatin1String(MarcaTLimiti))}));
    EXPECT_EQ(checkNames(Engine::PostgreSQL, tabella(), Strette),
        QStringList{QStringLiteral("limiti_tlimiti_%1").arg(QLatin1String(MarcaTLimitiPg))});
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        EXPECT_EQ(tableChecks(engine, tabella(), Strette).names, checkNames(engine, tabella(), Strette));
        const QStringList nomi = checkNames(engine, tabella(), Strette);
        TableDef piuLunga = tabella();
        piuLunga.columns[5].size = 6;
        EXPECT_NE(checkNames(engine, piuLunga, Strette), nomi);
        EXPECT_NE(checkNames(engine, tabella(), {}), nomi);
        TableDef altroNome = tabella();
        altroNome.columns[3].name = QStringLiteral("Prezzo");
        EXPECT_NE(checkNames(engine, altroNome, Strette), nomi);
    }
    EXPECT_TRUE(checkNames(Engine::MariaDB, tabella(), Strette).isEmpty());
}

// The form in the checks' names is derived from the SQL the checks are made of: the statements it
// is hashed from are those of a table with a column of every kind, as tableChecks composes them,
// their messages and names aside. A changed condition changes the form, and every name with it.
TEST(NomiDeiControlli, TheFormIsTheHashOfTheChecksSqlWithoutTheirWording)
{
    TableDef ogniTipo{QStringLiteral("t"),
        {col("c1", ColumnKind::AutoIncrement), col("c2", ColumnKind::Integer), col("c3", ColumnKind::Integer),
            col("c4", ColumnKind::Bit), col("c5", ColumnKind::Money), col("c6", ColumnKind::Single),
            col("c7", ColumnKind::Text, 5), col("c8", ColumnKind::Memo), col("c9", ColumnKind::DateTime)},
        {}};
    const std::vector<NarrowColumn> stretta{{QStringLiteral("c3"), WholeRange::of<qint16>()}};
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        SCOPED_TRACE(int(engine));
        const TableChecks t = tableChecks(engine, ogniTipo, stretta);
        QStringList senzaTesti;
        static const QRegularExpression messaggio(QStringLiteral(R"re((RAISE\(ABORT, |MESSAGE = )'(?:[^']|'')*')re"));
        for (QString sql : t.statements) {
            sql.replace(messaggio, QStringLiteral("\\1'?'"));
            for (int i = 0; i < t.names.size(); ++i)
                sql.replace(engine == Engine::SQLite ? t.names[i] : t.names[i].toLower(), QStringLiteral("n%1").arg(i + 1));
            senzaTesti << sql;
        }
        EXPECT_EQ(checksFormStatements(engine), senzaTesti);
        EXPECT_FALSE(senzaTesti.join(u' ').contains(QStringLiteral("campo")));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(checksForm(engine)).hasMatch());
    }
    EXPECT_NE(checksForm(Engine::SQLite), checksForm(Engine::PostgreSQL));
}

// On PostgreSQL the checks of a table that a workstation is reading are not remade behind its
// read (every reader after it would wait too): left as they are, for the next start.
TEST(ControlliSuPostgreSQL, ATableBeingReadKeepsItsChecksForTheNextStart)
{
    test::TestDatabase d(Engine::PostgreSQL);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const QString nome = checkNames(Engine::PostgreSQL, tabella(), Strette).front();
    const QString vecchio = QStringLiteral("limiti_tlimiti_00000000");
    d.db().execute(QStringLiteral("DO 'BEGIN ALTER TRIGGER \"%1\" ON tlimiti RENAME TO \"%2\"; END'").arg(nome, vecchio));
    const auto lettore = d.openAnother();
    lettore->beginTrans();
    lettore->scalar(QStringLiteral("Select Count(*) From TLimiti"));
    EXPECT_EQ(enforceLimits(d.db(), tabella(), Strette), QStringList{Tabella});
    EXPECT_EQ(presentChecks(d.db()), QStringList{vecchio});
    // The old check still refuses.
    EXPECT_THROW(d.db().execute(QStringLiteral("Insert Into TLimiti (Sigla) Values ('troppo')")), DbError);
    lettore->commitTrans();
    EXPECT_TRUE(enforceLimits(d.db(), tabella(), Strette).isEmpty());
    EXPECT_EQ(presentChecks(d.db()), QStringList{nome});
}

// A table with no checks at all is not left for a later start: behind another workstation's open
// insert its checks wait the transaction's whole wait, told, and then the making fails naming the
// table, leaving nothing half made.
TEST(ControlliSuPostgreSQL, ATableWithoutChecksWaitsToldAndThenFailsNamingIt)
{
    test::TestDatabase d(Engine::PostgreSQL);
    d.db().catalog().createTable(Tabella, tabella().columns);
    const auto scrittore = d.openAnother();
    scrittore->beginTrans();
    scrittore->execute(QStringLiteral("Insert Into TLimiti (Sigla) Values ('altra')"));
    std::vector<bool> avvisi;
    setLockWaitHook([&](bool attesa) { avvisi.push_back(attesa); });
    try {
        d.db().writeTransaction([&] {
            d.db().execute(QStringLiteral("SET LOCAL lock_timeout = '1s'"));
            enforceLimits(d.db(), tabella(), Strette);
        });
        ADD_FAILURE() << "the checks were reported made";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.description().contains(Tabella)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("un'altra postazione"))) << e.description().toStdString();
    }
    setLockWaitHook({});
    EXPECT_EQ(avvisi, (std::vector<bool>{true, false}));
    scrittore->commitTrans();
    EXPECT_TRUE(presentChecks(d.db()).isEmpty());
    EXPECT_TRUE(enforceLimits(d.db(), tabella(), Strette).isEmpty());
    EXPECT_EQ(presentChecks(d.db()), QStringList{checkNames(Engine::PostgreSQL, tabella(), Strette).front()});
}

// PostgreSQL's own refusal of a whole number past its column names the column as the checks do.
TEST(ControlliSuPostgreSQL, AWholeNumberPastItsColumnIsNamed)
{
    test::TestDatabase d(Engine::PostgreSQL);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const long long id = d.db().insertGetId(QStringLiteral("Insert Into TLimiti (Sigla) Values ('uno')"));
    const QString lungo = numberOutOfRangeMessage(
        Tabella, QStringLiteral("Lungo"), QStringLiteral("-2.147.483.648"), QStringLiteral("2.147.483.647"));
    struct Scrittura {
        QString sql;
        Params valori;
    };
    const std::vector<Scrittura> casi{
        {QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?)"), {QStringLiteral("due"), 1e19}},
        {QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?)"), {QStringLiteral("1e10"), 2147483647.6}},
        {QStringLiteral("Insert Into TLimiti (Lungo, Breve) Values (?, ?)"), {QStringLiteral("1e10"), 5}},
        {QStringLiteral("Update TLimiti Set Sigla = ?, Lungo = ? Where ID = ?"), {QStringLiteral("tre"), 99999999999LL, id}},
        {QStringLiteral("Update TLimiti Set Lungo = ? Where ID = ?"), {QStringLiteral("3000000000"), id}},
    };
    for (const Scrittura& c : casi) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            d.db().execute(c.sql, c.valori);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            // The layer's refusal, where it already names the column, else the one found from the
            // server's refusal.
            const QString nominato = e.description() == lungo
                ? e.description()
                : wholeNumberRefusal(d.db().translate(c.sql), c.valori, e.description());
            EXPECT_EQ(nominato, lungo) << e.description().toStdString();
        }
    }
    EXPECT_TRUE(wholeNumberRefusal(
        d.db().translate(QStringLiteral("Update TLimiti Set Lungo = ? Where ID = ?")), {Value(7), Value(id)}, QStringLiteral("x"))
                    .isEmpty());
}

// A fraction the server cannot read into a whole-number column, past the 16 bits or not, is
// refused with the column's own range on every way of writing it, the recordset's too.
TEST(ControlliSuPostgreSQL, AFractionInAWholeNumberColumnIsToldItsColumnsRange)
{
    test::TestDatabase d(Engine::PostgreSQL);
    d.db().catalog().createTable(Tabella, tabella().columns);
    enforceLimits(d.db(), tabella(), Strette);
    const long long id = d.db().insertGetId(QStringLiteral("Insert Into TLimiti (Sigla) Values ('uno')"));
    const QString lungo = numberOutOfRangeMessage(
        Tabella, QStringLiteral("Lungo"), QStringLiteral("-2.147.483.648"), QStringLiteral("2.147.483.647"));
    const QStringList colonne{QStringLiteral("Sigla"), QStringLiteral("Lungo")};
    for (const double frazione : {2147483647.4, 40000.5, 7.5}) {
        const struct {
            const char* via;
            std::function<void()> scrivi;
        } vie[] = {
            {"bound insert",
                [&] {
                    d.db().execute(
                        QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?)"), {QStringLiteral("a"), frazione});
                }},
            {"bound update",
                [&] {
                    d.db().execute(QStringLiteral("Update TLimiti Set Lungo = ? Where ID = ?"), {frazione, id});
                }},
            {"multi-row insert",
                [&] {
                    d.db().execute(QStringLiteral("Insert Into TLimiti (Sigla, Lungo) Values (?, ?), (?, ?)"),
                        {QStringLiteral("a"), 1, QStringLiteral("b"), frazione});
                }},
            {"batch",
                [&] {
                    BatchInsert b(d.db(), Tabella, colonne);
                    b.add({QStringLiteral("a"), 1});
                    b.add({QStringLiteral("b"), frazione});
                    b.flush();
                }},
            {"rows with new IDs",
                [&] {
                    BatchInsert::insertGetIds(
                        d.db(), Tabella, colonne, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), frazione}});
                }},
            {"recordset's add",
                [&] {
                    const auto rs
                        = d.db().openRecordset(QStringLiteral("Select * From TLimiti Where ID = 0"), CursorType::Updatable);
                    rs->addNew();
                    rs->setValue(QStringLiteral("Lungo"), frazione);
                    rs->update();
                }},
            {"recordset's edit",
                [&] {
                    const auto rs
                        = d.db().openRecordset(QStringLiteral("Select * From TLimiti Where ID = ?"), CursorType::Updatable, {id});
                    rs->setValue(QStringLiteral("Lungo"), frazione);
                    rs->update();
                }},
        };
        for (const auto& via : vie) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(via.via)).arg(frazione, 0, 'g', 17).toStdString());
            try {
                d.db().writeTransaction(via.scrivi);
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
                // The recordset names the column as the server spells it.
                EXPECT_EQ(e.description().toLower().toStdString(), lungo.toLower().toStdString());
            }
        }
    }
    EXPECT_EQ(d.db().scalar(QStringLiteral("Select Count(*) From TLimiti")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, LimitiValori, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// What a window asks before a save, without a database.
TEST(LimitiColonna, RefusalSaysWhatDoesNotFit)
{
    ColumnLimits lungo = ColumnLimits::of(QStringLiteral("T"), col("N", ColumnKind::Integer));
    EXPECT_TRUE(lungo.refusal(2147483647LL).isEmpty());
    EXPECT_FALSE(lungo.refusal(2147483648LL).isEmpty());
    EXPECT_FALSE(lungo.refusal(1e19).isEmpty());
    EXPECT_FALSE(lungo.refusal(-1e300).isEmpty());
    EXPECT_TRUE(lungo.refusal(Value::null()).isEmpty());
    ColumnLimits testo = ColumnLimits::of(QStringLiteral("T"), col("S", ColumnKind::Text, 3));
    EXPECT_TRUE(testo.refusal(QStringLiteral("abc")).isEmpty());
    EXPECT_TRUE(testo.refusal(QStringLiteral("abcd")).contains(QStringLiteral("3 caratteri")));
    EXPECT_FALSE(testo.refusal(QStringLiteral("a") + QChar(0)).isEmpty());
    ColumnLimits importo = ColumnLimits::of(QStringLiteral("T"), col("M", ColumnKind::Money));
    EXPECT_TRUE(importo.refusal(*Currency::parse(QStringLiteral("99999999999.9999"))).isEmpty());
    EXPECT_FALSE(importo.refusal(1e11).isEmpty());
    EXPECT_FALSE(importo.refusal(1e15).isEmpty());
    ColumnLimits singolo = ColumnLimits::of(QStringLiteral("T"), col("F", ColumnKind::Single));
    EXPECT_TRUE(singolo.refusal(3.4028234663852886e38).isEmpty());
    EXPECT_FALSE(singolo.refusal(3.5e38).isEmpty());
}

// A double past the 64-bit range becomes the range's end, never its other end.
TEST(LimitiColonna, AWholeNumberFromADoubleIsNeverWrapped)
{
    const long long massimo = std::numeric_limits<long long>::max();
    const long long minimo = std::numeric_limits<long long>::min();
    EXPECT_EQ(Value(1e19).toInt(), massimo);
    EXPECT_EQ(Value(1e300).toInt(), massimo);
    EXPECT_EQ(Value(-1e30).toInt(), minimo);
    EXPECT_EQ(Value(QStringLiteral("1e19")).toInt(), massimo);
    EXPECT_EQ(Value(QStringLiteral("-1e30")).toInt(), minimo);
    EXPECT_EQ(Value(QStringLiteral("3000000000")).toInt(), 3000000000LL);
    EXPECT_EQ(Value(2.5).toInt(), 3);
    EXPECT_EQ(Value(-2.5).toInt(), -3);
    EXPECT_EQ(Value(std::nan("")).toInt(), 0);
}

} // namespace
