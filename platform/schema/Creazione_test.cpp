/*
 * Tests the schema description, the databases created from it and the upgrade of a base database
 * that already holds rows. The Schema tests work on the description and the version functions
 * without opening a database, while the two parameterized suites run once for each engine. They
 * compare sorted text listings of catalog and data, so a missing item and an extra one both show
 * up as a difference. DaBase fills a database at VersioneBase before each test, and its tests then
 * run the upgrade on it and read the rows back.
 */
#include "testsupport/AggiornamentoDiProva.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::schema;
using namespace fx::schema::prova;

namespace {

// Run on each engine; each test makes the databases it needs (Database), none beside them.
class CreazioneSchema : public ::testing::TestWithParam<db::Engine> { };
INSTANTIATE_TEST_SUITE_P(Motori, CreazioneSchema, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// ---- the description ----

TEST(Schema, DescriptionIsConsistent)
{
    // Index names are collected over all tables, column names anew for each table: two tables may
    // share a column name but not an index name.
    QSet<QString> nomiIndici;
    for (const Tabella& t : tabelle()) {
        QSet<QString> nomi;
        for (const Colonna& c : t.colonne) {
            // Names are compared in lower case because SQL does not tell "Nota" from "nota" in
            // column names, so such a pair would clash when the table is created.
            EXPECT_FALSE(nomi.contains(c.def.name.toLower())) << t.nome.toStdString() << "." << c.def.name.toStdString();
            nomi.insert(c.def.name.toLower());
            // A column never comes before its table, and every mark is one the upgrade brings.
            if (!t.dal.isEmpty() && !c.def.primaryKey) {
                // The primary key is exempt because creaTabella adds it with the table whatever
                // its mark. For the other columns a mark below the table's would match neither the
                // creation of the table nor a step that comes after it.
                EXPECT_GE(confrontaVersioni(c.dal, t.dal), 0) << t.nome.toStdString() << "." << c.def.name.toStdString();
            }
            // An empty dal is let through: on a base table it equals the table's own empty mark,
            // which is how creaTabella recognises a base column.
            for (const QString& segno : {c.dal, c.eliminataDal})
                if (!segno.isEmpty()) {
                    EXPECT_TRUE(segnoValido(segno)) << c.def.name.toStdString() << " " << segno.toStdString();
                }
            if (c.def.kind == db::ColumnKind::Text) {
                EXPECT_GT(c.def.size, 0) << c.def.name.toStdString();
            }
        }
        if (!t.dal.isEmpty()) {
            EXPECT_TRUE(segnoValido(t.dal)) << t.nome.toStdString();
        }
        for (const Indice& i : t.indici) {
            // Unlike the seed rows below, an index has no exemption for an empty mark.
            EXPECT_TRUE(segnoValido(i.dal)) << i.def.name.toStdString();
            EXPECT_FALSE(nomiIndici.contains(i.def.name.toLower())) << i.def.name.toStdString();
            nomiIndici.insert(i.def.name.toLower());
            // createIndex receives the definition alone, so the index lands on the table named in
            // there, whichever table of the description lists it.
            EXPECT_EQ(i.def.table, t.nome);
            // colonna gives null for an unknown name. A misspelled column is caught here with the
            // index's name, rather than as a database error during creation.
            for (const QString& c : i.def.columns) EXPECT_NE(t.colonna(c), nullptr) << i.def.name.toStdString();
        }
        for (const RigaIniziale& r : t.righe) {
            EXPECT_TRUE(r.dal.isEmpty() || segnoValido(r.dal)) << t.nome.toStdString();
            // Column names of seed rows become part of the Insert text, so a wrong one would
            // otherwise surface only when the row is written.
            for (const auto& [nome, v] : r.valori)
                EXPECT_NE(t.colonna(nome), nullptr) << t.nome.toStdString() << "." << nome.toStdString();
        }
    }
    for (const ImpostazioneConfig& i : impostazioniConfig()) EXPECT_TRUE(segnoValido(i.dal)) << i.nome.toStdString();
    QStringList nomi;
    for (const Tabella& t : tabelle()) nomi << t.nome;
    nomi.sort();
    // Written out by hand on purpose of comparison: a table added to the description or removed
    // from it must be changed here too. Both lists are sorted, so the order in which they are
    // written does not count.
    QStringList attese = {"TApparecchi", "TAllegati", "TRicambiScheda", "TTestCQ", "TTestCQSchede", "TStampaScheda", "TClienti",
        "TCommittenti", "TCentriAss", "TCentriEsterni", "TTipiApparecchi", "TMarche", "TLavorazioni", "TUbicazioni", "TStatoRip",
        "TOperatori", "TMapColonneImportazione", "TRecEliminati", "TDocTrasporto", "TDocTrasportoRighe", "TCausaliDDT",
        "TVettori", "TDestinazioni", "TPezziSchedario", "TPezziCarichi", "TRicambiMovim", "TFornitori", "TImpostazioni",
        "TConfig", "TImpostEtichette", "TColonneElenco", "TSmsOut", "TTelefono", "TImpostEmail", "TModelliEmail"};
    attese.sort();
    EXPECT_EQ(nomi, attese);
}

// The version is the highest mark of the description, and the program carries it.
TEST(Schema, TheProgramVersionIsTheSchemaVersion)
{
    // Raising a mark in the description without raising the program's version, or the reverse,
    // fails here.
    EXPECT_EQ(VersioneCorrente, fx::os::versioneProgramma());
    // A step that only moves data carries a version too: never above the marks, or the pass
    // would write an older version after it.
    EXPECT_GE(confrontaVersioni(VersioneCorrente, Aggiornamento::ultimoPasso()), 0);
}

TEST(Schema, VersionsCompareAsNumbers)
{
    // The expected result is exactly -1, 0 or 1, not just a sign. The first pair is the telling
    // one: as text "3.3.10" sorts before "3.3.9", because '1' comes before '9', while as numbers
    // 10 is above 9 and the result is 1.
    const struct {
        const char* a;
        const char* b;
        int atteso;
    } casi[] = {
        {"3.3.10", "3.3.9", 1},
        {"3.3.9", "3.3.10", -1},
        {"3.10.0", "3.9.9", 1},
        {"10.0.0", "9.9.9", 1},
        {"3.3.3", "3.3.3", 0},
        {"1.9.3", "1.9.10", -1},
        {"2.0.0", "1.9.9", 1},
    };
    for (const auto& k : casi)
        EXPECT_EQ(confrontaVersioni(QString::fromLatin1(k.a), QString::fromLatin1(k.b)), k.atteso) << k.a << " " << k.b;
}

TEST(Schema, VersionsTheChainGoesOnFrom)
{
    for (const QString& v : QStringList{"1.8.0", "1.8.2", "1.9.0", "1.9.2", "1.9.3", "1.9.5", "2.0.0", VersioneCorrente})
        EXPECT_TRUE(Aggiornamento::versioneNota(v)) << v.toStdString();
    // 1.8.1 lies between the accepted 1.8.0 and 1.8.2 and is still not known, so falling within
    // the range of the chain is not enough.
    for (const QString& v : QStringList{"", "1.0", "1.8.1", "1.7.9", "2.10.0", "3.3", "abc", versioneSuccessiva(), "9.4.0"})
        EXPECT_FALSE(Aggiornamento::versioneNota(v)) << v.toStdString();
    // Above the last step a part may take more than one digit.
    EXPECT_TRUE(Aggiornamento::formaDiVersione(Aggiornamento::ultimoPasso() + QStringLiteral("0")));
    // This text has a two-digit part as well, but it lies below the last step, where the longer
    // form is not accepted. With a last step of, say, 3.3.3 the line above tries 3.3.30, which
    // lies beyond it.
    EXPECT_FALSE(Aggiornamento::formaDiVersione(QStringLiteral("2.10.0")));
}

// Texts the chain treats as the base database open; a newer version or one no release
// wrote is refused.
TEST(Schema, VersionsThatAreRefused)
{
    // An empty reason means that the database opens. "", "1.0" and "1.7.9" are not known to
    // versioneNota in the test above and yet are not refused: the two functions answer different
    // questions.
    for (const QString& v : QStringList{"", "1.0", "1.7.9", "1.8.2", "2.4.6", VersioneCorrente})
        EXPECT_TRUE(Aggiornamento::motivoRifiuto(v).isEmpty()) << v.toStdString();
    // A well-formed version above the current one gets its own message, and 10.0.0 shows that a
    // two-digit part does not make it malformed there. Just a fragment of the message is compared,
    // so the words around it may change.
    for (const QString& v : QStringList{versioneSuccessiva(), "9.4.0", "9.0.0", "10.0.0"})
        EXPECT_TRUE(Aggiornamento::motivoRifiuto(v).contains(QStringLiteral("più recente"))) << v.toStdString();
    // These fail on their form: too few or too many parts, a trailing blank, letters. 2.10.0
    // belongs here and not with the newer versions, since it lies below the last step.
    for (const char* v : {"abc", "2.10.0", "3.3", "3.3.3 ", "1.0.0.0", "x'; drop"})
        EXPECT_TRUE(
            Aggiornamento::motivoRifiuto(QString::fromLatin1(v)).contains(QStringLiteral("non è una versione conosciuta")))
            << v;
}

TEST_P(CreazioneSchema, FreshDatabaseHoldsTheWholeSchema)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();

    QStringList attese;
    for (const Tabella& t : tabelle()) attese << t.nome;
    // The catalog's order is not part of what is checked, so both lists are sorted. Comparing them
    // whole also catches a table that the description does not name.
    QStringList presenti = c->catalog().tables();
    attese.sort();
    presenti.sort();
    EXPECT_EQ(presenti, attese);

    for (const Tabella& t : tabelle()) {
        QStringList attesi;
        for (const db::ColumnDef& col : t.colonneAttuali()) attesi << descriviColonna(col);
        QStringList letti;
        // Expected and read columns pass through the same descriviColonna, so a difference in
        // whatever that text holds shows up, while the position of the column in the table does
        // not matter.
        for (const db::ColumnDef& col : c->catalog().columns(t.nome)) letti << descriviColonna(col);
        attesi.sort();
        letti.sort();
        EXPECT_EQ(letti, attesi) << t.nome.toStdString();

        QStringList indiciAttesi;
        // No filter on the marks is needed: at the current version the indexes of every step have
        // to be there.
        for (const Indice& i : t.indici) indiciAttesi << descriviIndice(i.def);
        QStringList indiciLetti;
        for (const db::IndexDef& i : c->catalog().indexes(t.nome)) indiciLetti << descriviIndice(i);
        indiciAttesi.sort();
        indiciLetti.sort();
        EXPECT_EQ(indiciLetti, indiciAttesi) << t.nome.toStdString();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneCorrente);
}

// The start reads the whole catalog at once: on a fresh database, and on one that lost a
// column and an index, that reading holds what the catalog gives table by table.
TEST_P(CreazioneSchema, TheCatalogReadAtOnceIsTheCatalogTableByTable)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    // Prints the snapshot in the layout of elencoCatalogo, so the two can be compared line by
    // line. Tables and indexes are sorted, while columns stay in the order in which the snapshot
    // gives them. It reads the catalog again at each call, which lets the test use it before and
    // after its changes.
    const auto letturaUnica = [&c] {
        QStringList out;
        QStringList descritte;
        for (const Tabella& t : schema::tabelle()) descritte << t.nome;
        std::vector<db::TableDef> tabelle = c->catalog().snapshot(descritte);
        std::sort(tabelle.begin(), tabelle.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const db::TableDef& t : tabelle) {
            out << t.name;
            for (const db::ColumnDef& col : t.columns) out << QStringLiteral("  ") + descriviColonna(col);
            QStringList idx;
            for (const db::IndexDef& i : t.indexes) idx << QStringLiteral("  index ") + descriviIndice(i);
            idx.sort();
            out << idx;
        }
        return out;
    };
    const QStringList fresco = letturaUnica();
    EXPECT_EQ(fresco, elencoCatalogo(*c));
    const QString indice = QStringLiteral("  index TClienti_NumeroTelefono on TClienti(NumeroTelefono)");
    // Stops the test if the index line is not there to begin with; its absence after the drop
    // would otherwise prove nothing.
    ASSERT_TRUE(fresco.contains(indice));

    c->catalog().dropIndex(QStringLiteral("TClienti"), QStringLiteral("TClienti_NumeroTelefono"));
    eliminaColonna(*c, QStringLiteral("TApparecchi"), QStringLiteral("SerialNumber3"));
    const QStringList mancante = letturaUnica();
    EXPECT_EQ(mancante, elencoCatalogo(*c));
    EXPECT_FALSE(mancante.contains(indice));
    // The blanks around the name keep the filter to the column's own line: a longer name such as
    // SerialNumber30 would not match, nor would an index whose name ends in SerialNumber3. The
    // single match shows that the column was there before it was dropped.
    EXPECT_EQ(fresco.filter(QStringLiteral("  SerialNumber3 ")).size(), 1);
    EXPECT_TRUE(mancante.filter(QStringLiteral("  SerialNumber3 ")).isEmpty());

    // A table the description does not name is not read.
    c->catalog().createTable(QStringLiteral("TAltroProgramma"), {db::ColumnDef{QStringLiteral("Nota")}});
    // The snapshot is given the names of the description and so stays as it was, while the listing
    // table by table does see the added table.
    EXPECT_EQ(letturaUnica(), mancante);
    EXPECT_TRUE(elencoCatalogo(*c).contains(QStringLiteral("TAltroProgramma")));
}

TEST_P(CreazioneSchema, FreshDatabaseHoldsItsSeedRows)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    for (const Tabella& t : tabelle()) {
        // Seed rows are counted whatever their mark, since at the current version those of the
        // later steps are in as well. Two tables do not follow their righe: TImpostEmail must hold
        // one row, and TConfig one for each entry of impostazioniConfig.
        long long attese = (long long)t.righe.size();
        if (t.nome == QLatin1String("TImpostEmail"))
            attese = 1;
        else if (t.nome == QLatin1String("TConfig"))
            attese = (long long)impostazioniConfig().size();
        EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From ") + t.nome).toInt(), attese) << t.nome.toStdString();
    }
    // The rows that the defaults point at.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DescrBreve From TStatoRip Where ID = 3")).toString(), QStringLiteral("RIPARATO"));
    // The default is followed as the program's data would be: the number read from the settings is
    // bound into the next query, so a renumbered state row is noticed even if the setting itself
    // still says 4.
    const Value riconsegna = c->scalar(QStringLiteral("Select ID_StatoPerRiconsegna From TImpostazioni"));
    EXPECT_EQ(riconsegna.toInt(), 4);
    EXPECT_EQ(c->scalar(QStringLiteral("Select StatoRiparazione From TStatoRip Where ID = ?"), {riconsegna}).toString(),
        QStringLiteral("Riconsegnato"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TTipiApparecchi Where TipoApparecchio = 'Cellulare'")).toInt(), 1);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select Count(*) From TTestCQ Where Cod_TipoApparecchio = 1 And Attivo = True")).toInt(), 19);
    EXPECT_EQ(c->scalar(QStringLiteral("Select NomeCausale From TCausaliDDT Where ID = 2")).toString(),
        QStringLiteral("Ricezione da Centro Esterno"));
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select OrderInGrid From TColonneElenco Where FieldName = 'TApparecchi.NumOrdine'")).toInt(),
        17);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select OrientamentoCarta From TImpostEtichette")).toString(), QStringLiteral("Verticale"));
    // Built-in secrets are not shipped.
    for (const char* nome : {"PasswordScripts", "PSWSKey"})
        EXPECT_EQ(
            c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = ?"), {nome}).toString(), QString())
            << nome;
    EXPECT_EQ(c->scalar(QStringLiteral("Select ServerSMTPPassword From TImpostEmail")).toString(), QString());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ServerSMTPPort From TImpostEmail")).toInt(), 25);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'ScriptDownloadOrdini'")).toString(),
        QStringLiteral("https://"));
    // The stock service's key travels in its body: the delivered address is https.
    const QString servizio
        = c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'PSWSAddress'")).toString();
    // The start and the end of the address are fixed here; the host between them is left open.
    EXPECT_TRUE(servizio.startsWith(QLatin1String("https://"))) << servizio.toStdString();
    EXPECT_TRUE(servizio.endsWith(QLatin1String("/FixoraWebService.php")));
    // A new settings row would not print the on-line notice; the delivered one carries
    // the value the step gave to existing rows.
    EXPECT_TRUE(c->scalar(QStringLiteral("Select StampaCheckOnLine From TImpostazioni")).toBool());
}

TEST_P(CreazioneSchema, DefinedSizesReadBackAsGiven)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    const struct {
        const char* tabella;
        const char* colonna;
        int size;
    } casi[] = {
        {"TDocTrasportoRighe", "NumScheda", 15},
        {"TDocTrasportoRighe", "Descrizione", 100},
        {"TApparecchi", "CodiceBarreEtich", 20},
        {"TApparecchi", "RiparazioneRichiesta", 254},
        {"TApparecchi", "Gruppo", 2},
        {"TApparecchi", "SerialNumber3", 50},
        {"TImpostazioni", "VersioneSW", 10},
        {"TImpostazioni", "MittenteInfoBip", 11},
        {"TImpostazioni", "MessaggioPredefSMS", 160},
        {"TClienti", "PIVA", 15},
        {"TClienti", "Prov", 20},
        {"TCommittenti", "Prov", 2},
        {"TImpostEtichette", "MatriceBarCode", 7},
        {"TPezziSchedario", "Codice", 30},
        {"TDestinazioni", "Prov", 10},
        {"TConfig", "NomeSetting", 50},
    };
    for (const auto& k : casi) {
        // The size is read in two ways, from the catalog and from the field of an open recordset,
        // and both have to agree with the description.
        EXPECT_EQ(c->catalog().columnSize(k.tabella, k.colonna), k.size) << k.tabella << "." << k.colonna;
        const auto rs = c->openRecordset(QStringLiteral("Select Top 1 %1 From %2").arg(k.colonna, k.tabella));
        // Nothing moves to a row before this call, so the size has to come from the column's
        // definition and not from the length of a stored value.
        EXPECT_EQ(rs->fieldInfo(0).definedSize, k.size) << k.tabella << "." << k.colonna;
    }
}

TEST_P(CreazioneSchema, TextColumnsCompareIgnoringCase)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    // Both names are stored in capitals and looked up in lower case. The accented one matters
    // most: SQLite's own NOCASE and LIKE fold ASCII letters alone, so there "Ò" would not match
    // "ò". The case with just 'rossi' expects 0 rows and shows that equality still compares the
    // whole text.
    c->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('ROSSI MARIO')"));
    c->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('NICOLÒ BIANCHI')"));
    const struct {
        const char* where;
        long long righe;
    } casi[] = {
        {"NomeCognome = 'rossi mario'", 1},
        {"NomeCognome like '%rossi%'", 1},
        {"NomeCognome = 'rossi'", 0},
        {"NomeCognome like '%nicolò%'", 1},
        {"NomeCognome = 'nicolò bianchi'", 1},
    };
    // The conditions are decoded as UTF-8 because of the accented letters; read as Latin-1, "ò"
    // would become two characters and match nothing.
    for (const auto& k : casi)
        EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TClienti Where ") + QString::fromUtf8(k.where)).toInt(), k.righe)
            << k.where;
}

TEST_P(CreazioneSchema, BaseDatabaseHoldsOnlyTheBase)
{
    Database d(GetParam());
    d.crea(VersioneBase);
    const auto c = d.apri();
    QStringList attese;
    for (const Tabella& t : tabelle())
        if (t.dal.isEmpty())
            attese << t.nome;
    QStringList presenti = c->catalog().tables();
    attese.sort();
    presenti.sort();
    EXPECT_EQ(presenti, attese);
    // Cliente_NomeCognome belongs to the base and is dropped on the way up, so it must be present
    // here, as conColonneEliminate is true by default. ID_CentroAss comes with a later step and
    // must be absent.
    EXPECT_TRUE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("Cliente_NomeCognome")));
    EXPECT_FALSE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("ID_CentroAss")));
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneBase);
    // The settings are read in these tests without a Where clause, which gives a definite value
    // only as long as the table holds a single row.
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TImpostazioni")).toInt(), 1);
}

TEST_P(CreazioneSchema, DatabaseAtAnIntermediateVersion)
{
    Database d(GetParam());
    // A version in the middle of the chain: the column checked below has already arrived at this
    // point, and the table TAllegati has not.
    d.crea(QStringLiteral("2.4.5"));
    const auto c = d.apri();
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), QStringLiteral("2.4.5"));
    EXPECT_TRUE(c->catalog().columnExists(QStringLiteral("TImpostazioni"), QStringLiteral("AppCortesiaAutomaticoNote")));
    EXPECT_FALSE(c->catalog().tableExists(QStringLiteral("TAllegati")));
    ReporterAggiornamentoDiProva r;
    // 2.4.4 is not a step of the chain. creaSchema throws before it opens a connection, so the
    // database made above is not touched by the call.
    EXPECT_THROW(creaSchema(d.cs(), QStringLiteral("2.4.4"), r), std::invalid_argument);
}

// ---- the upgrade of an old database ----

class DaBase : public ::testing::TestWithParam<db::Engine> {
protected:
    // Leaves a base database whose rows each take a different way through the conversions: a
    // service centre with a name and one without, cards with and without a centre, and a text with
    // an apostrophe.
    void SetUp() override
    {
        vecchio = std::make_unique<Database>(GetParam());
        vecchio->crea(VersioneBase);
        const auto c = vecchio->apri();
        c->execute(QStringLiteral("Insert Into TCentriEsterni (Codice, NomeCentro) Values (7, 'Centro Uno')"));
        c->execute(QStringLiteral("Insert Into TCentriEsterni (Codice) Values (8)"));
        // Each tuple is card number, centre code, repaired, returned. Card 1 is repaired and
        // returned, card 2 neither, card 3 repaired but not returned and with centre 0, which
        // matches no centre. Card n comes in on n March 2024, so a date read later tells which
        // card it came from.
        for (const auto& [num, centro, riparato, riconsegnato] :
            {std::tuple{1, 7, true, true}, std::tuple{2, 8, false, false}, std::tuple{3, 0, true, false}})
            c->execute(QStringLiteral(
                           "Insert Into TApparecchi (NumeroScheda, NomeOperatore, DataIngresso, Cod_CentroEsterno, isRiparato, "
                           "isRiconsegnato, Cliente_NomeCognome, Modello) Values (?, 'mario', ?, ?, ?, ?, 'Rossi', 'X1')"),
                {num, QDate(2024, 3, num), centro, riparato, riconsegnato});
        c->execute(QStringLiteral("Update TTelefono Set MessaggioPredef = ?"), {QStringLiteral("L'apparecchio è pronto")});
        // One row is enough, but it must be there: the values that the steps give to existing rows
        // of this table could not be checked on an empty one.
        c->execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Ditta')"));
    }

    // Created anew in SetUp for each test, so the upgrade run by one test is not seen by another.
    std::unique_ptr<Database> vecchio;
};
INSTANTIATE_TEST_SUITE_P(Motori, DaBase, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST_P(DaBase, UpgradesToTheFreshCatalogWithOneCopy)
{
    int copie = 0;
    const ReporterAggiornamentoDiProva r = vecchio->aggiorna(&copie);
    EXPECT_EQ(copie, 1);
    EXPECT_TRUE(r.errori.empty());
    // Compares the whole list in order, so a step that is skipped, repeated or run out of turn
    // fails.
    EXPECT_EQ(r.passi(), versioniDellaCatena());
    EXPECT_EQ(r.mostrato, 1);
    EXPECT_EQ(r.titolo, QStringLiteral("Controllo aggiornamento database"));
    EXPECT_EQ(r.chiuso, 1);

    Database nuovo(GetParam());
    nuovo.crea(VersioneCorrente);
    // creaSchema also reaches the current version through the chain, so this shows that rows
    // already present do not change the resulting catalog. That the catalog agrees with the
    // description is checked in FreshDatabaseHoldsTheWholeSchema.
    EXPECT_EQ(elencoCatalogo(*vecchio->apri()), elencoCatalogo(*nuovo.apri()));

    // The copy was taken before the first change.
    if (GetParam() == db::Engine::SQLite) {
        // Here the copy can be opened as a database of its own. Finding the base version and the
        // three cards of SetUp in it shows that it was made before the chain wrote anything.
        const auto copia = db::Connection::open(db::ConnectionString::sqlite(vecchio->copia()));
        EXPECT_EQ(copia->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneBase);
        EXPECT_EQ(copia->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 3);
    } else {
        // For other engines the test does not look inside the copy; it checks that the file is not
        // empty.
        EXPECT_GT(QFileInfo(vecchio->copia()).size(), 0);
    }
}

TEST_P(DaBase, RowsComeThroughTheConversions)
{
    vecchio->aggiorna();
    const auto c = vecchio->apri();

    // 1.9.0: the former service centres, the cards pointing at them, the SMS text.
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TCentriAss")).toInt(), 2);
    // The new ID is looked up by name, because the codes 7 and 8 of the former table need not be
    // kept as IDs.
    const Value uno = c->scalar(QStringLiteral("Select ID From TCentriAss Where RagioneSociale = 'Centro Uno'"));
    // Centre 8 was inserted without a name; its missing name arrives as an empty text, and the row
    // is not lost.
    const Value senzaNome = c->scalar(QStringLiteral("Select ID From TCentriAss Where RagioneSociale = ''"));
    // Both centres must exist before their IDs are compared with the cards; a missing one ends the
    // test here.
    ASSERT_FALSE(uno.isNull());
    ASSERT_FALSE(senzaNome.isNull());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 1")).toInt(), uno.toInt());
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 2")).toInt(), senzaNome.toInt());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 3")).toInt(), 0);
    // The text has moved from TTelefono to the settings, and the apostrophe in "L'apparecchio" has
    // become a backquote on the way.
    EXPECT_EQ(c->scalar(QStringLiteral("Select MessaggioPredefSMS From TImpostazioni")).toString(),
        QStringLiteral("L`apparecchio è pronto"));
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString(), QStringLiteral("LogoDDT.gif"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("R"));

    // E-mail templates: written at 1.9.0, detailed at 2.0.1, card number at 2.4.6, estimate at 3.0.0.
    const QString dettaglio = testi::EmailDettaglio;
    // The expected text is put together from what several steps leave behind: card number in
    // front, detail after it, estimate on a line of its own at the end. A step that ran twice or
    // out of order would give another text.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCommittente From TImpostazioni")).toString(),
        testi::EmailNumScheda + dettaglio + QStringLiteral("\r\n[CostoPreventivo]"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCentroAss From TImpostazioni")).toString(),
        testi::EmailNumScheda + dettaglio + QStringLiteral("\r\n[CostoPreventivo]"));
    // The customer's template keeps its initial text and gains the estimate line alone, without
    // the card number and detail parts of the other two.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCliente From TImpostazioni")).toString(),
        testi::EmailInizialeCliente + QStringLiteral("\r\n[CostoPreventivo]"));

    // Values given to existing rows.
    const struct {
        const char* sql;
        Value atteso;
    } casi[] = {
        {"Select ID_StatoPerRiconsegna From TImpostazioni", 4},
        {"Select DimFontElencoSchede From TImpostazioni", 8.25},
        {"Select OnLineIntervalloMinuti From TImpostazioni", 10},
        {"Select OnLineUltimiMesi From TImpostazioni", 3},
        {"Select StampaCheckOnLine From TImpostazioni", true},
        {"Select AliqIvaAcquistoPredef From TImpostazioni", 22},
        {"Select AliqIvaVenditaPredef From TImpostazioni", 22},
        {"Select FiltriRicercaDefault From TImpostazioni", ""},
        {"Select OnLineWebBaseAddress From TImpostazioni", ValoriInstallazione().indirizzoStatoRiparazione},
        {"Select ListinoVendita From TCommittenti", 1},
        {"Select NoListino From TCommittenti", false},
        {"Select AccontoRiparazione From TApparecchi Where NumeroScheda = 1", 0},
        {"Select CodiceBarreEtich From TApparecchi Where NumeroScheda = 1", ""},
    };
    // The type of the expected value chooses the comparison: "" is compared as text, true as a
    // Bool, and 22 and 8.25 both as doubles, so it does not matter whether the engine hands a
    // number back as an integer or as a decimal.
    for (const auto& k : casi) {
        const Value v = c->scalar(QString::fromLatin1(k.sql));
        if (k.atteso.type() == Value::Type::Text)
            EXPECT_EQ(v.toString(), k.atteso.toString()) << k.sql;
        else if (k.atteso.type() == Value::Type::Bool)
            EXPECT_EQ(v.toBool(), k.atteso.toBool()) << k.sql;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), k.atteso.toDouble()) << k.sql;
    }
    // 1 January 2000 stands for "no date yet" in rows that were there before the column was.
    for (const char* sql :
        {"Select DataOrdine From TApparecchi Where NumeroScheda = 2", "Select DataOraUltimaModifica From TCommittenti"})
        EXPECT_EQ(c->scalar(QString::fromLatin1(sql)).toDateTime().date(), QDate(2000, 1, 1)) << sql;

    // 3.0.0: last state change from the intake on cards not repaired or not returned.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 2")).toDateTime().date(),
        QDate(2024, 3, 2));
    // Card 3 is repaired but not returned. One of the two missing is enough, and it takes 3 March.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 3")).toDateTime().date(),
        QDate(2024, 3, 3));
    // Card 1 is both repaired and returned, so its intake of 1 March is not used and the filler
    // date stays.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 1")).toDateTime().date(),
        QDate(2000, 1, 1));
    EXPECT_FALSE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("Cliente_NomeCognome")));
    // Dropping a column must leave the others of the same row as they were.
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select Modello From TApparecchi Where NumeroScheda = 1")).toString(), QStringLiteral("X1"));
}

TEST_P(DaBase, SecondStartFindsEverythingAndWritesNothing)
{
    vecchio->aggiorna();
    // Changes a delivered setting before the listings are taken. If the second start put the
    // delivered value back, the data listing would differ.
    esegui(*vecchio, QStringLiteral("Update TConfig Set ValoreSetting = '1' Where NomeSetting = 'PSWSAggiornaGiacenza'"));
    const QStringList catalogo = elencoCatalogo(*vecchio->apri());
    const QStringList dati = elencoDati(*vecchio->apri());

    int copie = 0;
    const ReporterAggiornamentoDiProva r = vecchio->aggiorna(&copie);
    // The pass finds everything in place and writes nothing.
    EXPECT_EQ(r.passi(), QStringList());
    EXPECT_EQ(copie, 0);
    // With nothing to do the reporter is not even shown, unlike in the first upgrade, where it is
    // shown and closed once.
    EXPECT_EQ(r.mostrato, 0);
    EXPECT_TRUE(r.errori.empty());
    EXPECT_EQ(elencoCatalogo(*vecchio->apri()), catalogo);
    // The data are compared apart from the catalog, since a step that merely rewrote values would
    // leave the catalog listing equal.
    EXPECT_EQ(elencoDati(*vecchio->apri()), dati);
    EXPECT_EQ(vecchio->versione(), VersioneCorrente);
}

// A failure half-way through a step leaves nothing of it; the next start runs it again.
} // namespace
