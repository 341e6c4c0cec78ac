// The native schema calls, on every engine.
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

// Builds tables through the catalog and reads them back, through its own calls and through plain
// statements, to check kinds, sizes, defaults, indexes and what a schema change does to the rows.
// col() makes the column definitions; snapshotLines() and perTableLines() write a schema in one
// text format by way of described(), so comparing two lists shows whether snapshot() agrees with
// the single calls. CatalogTest runs once per listed engine and starts from the table TApparecchi
// with one index. The SqliteCatalogTest and MariaCatalogTest cases open a TestDatabase of one
// engine for behaviour particular to it.
ColumnDef col(const char* name, ColumnKind kind, int size = 0, Value def = Value(), bool notNull = false)
{
    ColumnDef d;
    d.name = QString::fromLatin1(name);
    d.kind = kind;
    d.size = size;
    d.defaultValue = def;
    d.notNull = notNull;
    // The key follows from the kind, so a test that asks for an AutoIncrement column gets the
    // primary key without saying so.
    d.primaryKey = kind == ColumnKind::AutoIncrement;
    return d;
}

// A column and an index as the catalog reads them back, every field of them.
QString described(const ColumnDef& c)
{
    // The kind is written as its position in ColumnKind, so Text reads "kind 6". A new kind placed
    // before Text changes the numbers that the expected strings below contain.
    return QStringLiteral("%1 kind %2 size %3 default %4%5%6")
        .arg(c.name)
        .arg(int(c.kind))
        .arg(c.size)
        .arg(c.defaultValue.isEmpty()     ? QStringLiteral("none")
                : c.defaultValue.isNull() ? QStringLiteral("Null")
                                          : QStringLiteral("'%1'").arg(c.defaultValue.toString()),
            c.notNull ? QStringLiteral(" not null") : QString(), c.primaryKey ? QStringLiteral(" key") : QString());
}

QString described(const IndexDef& i)
{
    // The columns stand in key order, so an index on (Nome,Cognome) differs from one on
    // (Cognome,Nome).
    return QStringLiteral("%1 on %2(%3)%4")
        .arg(i.name, i.table, i.columns.join(u','), i.unique ? QStringLiteral(" unique") : QString());
}

// The snapshot of the tables named (every table by default), and the catalog's calls table
// by table, described line by line in their order.
QStringList snapshotLines(Catalog& cat, const QStringList& named = {})
{
    QStringList out;
    // An empty list means all tables here, whereas snapshot() itself gives nothing for an empty
    // list. A test of that case has to call snapshot() directly.
    for (const TableDef& t : cat.snapshot(named.isEmpty() ? cat.tables() : named)) {
        out << t.name;
        for (const ColumnDef& c : t.columns) out << QStringLiteral("  ") + described(c);
        // The "  index " prefix is what the tests filter on to pick the index lines out of the
        // list.
        for (const IndexDef& i : t.indexes) out << QStringLiteral("  index ") + described(i);
    }
    return out;
}

QStringList perTableLines(Catalog& cat, const QStringList& tables = {})
{
    QStringList out;
    // The heading is the name as passed in, while snapshotLines() prints the name as created. A
    // caller that compares the two must give the created spelling, in the order of tables().
    for (const QString& t : tables.isEmpty() ? cat.tables() : tables) {
        out << t;
        for (const ColumnDef& c : cat.columns(t)) out << QStringLiteral("  ") + described(c);
        for (const IndexDef& i : cat.indexes(t)) out << QStringLiteral("  index ") + described(i);
    }
    return out;
}

class CatalogTest : public EngineTest {
protected:
    Catalog& cat() { return db().catalog(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        // One column of each ColumnKind. Peso alone among the plain columns has no default, which
        // gives the tests a column whose default must read back as Empty.
        cat().createTable("TApparecchi",
            {col("ID", ColumnKind::AutoIncrement), col("NumeroScheda", ColumnKind::Integer, 0, Value(0)),
                col("Modello", ColumnKind::Text, 50, Value(QString())),
                col("DataIngresso", ColumnKind::DateTime, 0, Value(QDate(2000, 1, 1))),
                col("IsRiparato", ColumnKind::Bit, 0, Value(false)), col("Costo", ColumnKind::Money, 0, Value(0)),
                col("Peso", ColumnKind::Single), col("Note", ColumnKind::Memo, 0, Value(QString()))});
        // The index has the same name as its column and is not unique; other tests count on it
        // being the table's only listed index.
        cat().createIndex({"NumeroScheda", "TApparecchi", {"NumeroScheda"}, false});
    }
};

TEST_P(CatalogTest, KindsSizesAndDefaultsReadBack)
{
    // The name is in lower case on purpose: the lookup must not depend on letter case.
    const auto cols = cat().columns("tapparecchi");
    // Fatal, because the loop below indexes the eight entries of expect by the number of columns
    // read.
    ASSERT_EQ(cols.size(), 8u);
    struct Expect {
        const char* name;
        ColumnKind kind;
        int size;
    };
    // In the order of createTable, which columns() must keep. Only Text reports a size; a Memo
    // gives 0 like the numbers and dates.
    const Expect expect[] = {{"ID", ColumnKind::AutoIncrement, 0}, {"NumeroScheda", ColumnKind::Integer, 0},
        {"Modello", ColumnKind::Text, 50}, {"DataIngresso", ColumnKind::DateTime, 0}, {"IsRiparato", ColumnKind::Bit, 0},
        {"Costo", ColumnKind::Money, 0}, {"Peso", ColumnKind::Single, 0}, {"Note", ColumnKind::Memo, 0}};
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, QString::fromLatin1(expect[i].name));
        EXPECT_EQ(int(cols[i].kind), int(expect[i].kind)) << expect[i].name;
        EXPECT_EQ(cols[i].size, expect[i].size) << expect[i].name;
    }
    EXPECT_TRUE(cols[0].primaryKey);
    // An empty text is a default in its own right, unlike Peso below, which has none.
    EXPECT_EQ(cols[2].defaultValue, Value(QString()));
    // The default was given as a date alone and reads back as that day at midnight.
    EXPECT_EQ(cols[3].defaultValue.toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(cols[4].defaultValue.toBool(), false);
    EXPECT_TRUE(cols[6].defaultValue.isEmpty());
    EXPECT_EQ(cat().columnSize("TApparecchi", "modello"), 50);
    EXPECT_EQ(cat().columnSize("TApparecchi", "Manca"), -1);
    EXPECT_TRUE(cat().columnExists("TAPPARECCHI", "MODELLO"));
    EXPECT_FALSE(cat().columnExists("TApparecchi", "Manca"));
    EXPECT_TRUE(cat().tableExists("tapparecchi"));
    EXPECT_FALSE(cat().tableExists("TManca"));
    EXPECT_EQ(cat().tables(), QStringList{"TApparecchi"});

    // Names Peso alone, so the other values have to come from the defaults stored in the engine
    // and not merely from what the catalog reports.
    db().execute("Insert Into TApparecchi (Peso) Values (1.5)");
    auto rs = db().openRecordset("Select * From TApparecchi");
    EXPECT_EQ(rs->value("Modello").toString(), "");
    EXPECT_EQ(rs->value("DataIngresso").toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(rs->value("IsRiparato").toInt(), 0);
}

// An index over an expression goes to the engine as written; the catalog lists column indexes only.
TEST_P(CatalogTest, AnIndexOverAnExpressionIsTheEnginesOwn)
{
    // The row is there before the index, so creating the index already has to evaluate the
    // expression on data.
    db().execute("Insert Into TApparecchi (Modello) Values ('Galaxy')");
    db().execute("Create Index TApparecchi_ModelloMinuscolo On TApparecchi (LCase(Modello))");
    const std::vector<IndexDef> indici = cat().indexes("TApparecchi");
    // Only the column index from SetUp is listed, though the table now has two.
    ASSERT_EQ(indici.size(), 1u);
    EXPECT_EQ(indici[0].name, "NumeroScheda");
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where LCase(Modello) = 'galaxy'").toInt(), 1);
}

// A full-text index is the engine's own: neither it nor its shadow tables are the suite's tables.
TEST(SqliteCatalogTest, AFullTextIndexIsNoTable)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable("TClienti", {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50)});
    // With content='TClienti' the text stays in that table, and FTS5 adds shadow tables of its
    // own, such as _data, _idx and _config, which are ordinary tables to SQLite.
    d.exec("CREATE VIRTUAL TABLE TClienti_Testo USING fts5(NomeCognome, content='TClienti', content_rowid='ID', "
           "tokenize='trigram case_sensitive 0')");
    EXPECT_EQ(d.db().catalog().tables(), QStringList{"TClienti"});
    // Asks for the virtual table and its shadows by name: being named must not bring them in
    // either.
    const std::vector<TableDef> snapshot = d.db().catalog().snapshot(
        {"TClienti", "TClienti_Testo", "TClienti_Testo_data", "TClienti_Testo_idx", "TClienti_Testo_config"});
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].name, "TClienti");
}

// The snapshot reads the schema's own table, whose text alone could mislead: a table named
// after a full-text index but none of its shadows is a table, an index whose text holds
// "where" is partial only with a Where clause, and letter case in the statements is no matter.
TEST(SqliteCatalogTest, TheSnapshotTellsTheEnginesTablesAndIndexesFromTheSuites)
{
    test::TestDatabase d(Engine::SQLite);
    Catalog& cat = d.db().catalog();
    // The column Somewhere contains "where", so a plain search for that word in an index's text
    // would take a full index for a partial one.
    cat.createTable("TClienti",
        {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50), col("Somewhere", ColumnKind::Integer)});
    d.exec("CREATE VIRTUAL TABLE TClienti_Testo USING fts5(NomeCognome, content='TClienti', content_rowid='ID', "
           "tokenize='trigram case_sensitive 0')");
    // Begins like a shadow table of TClienti_Testo, but _Note is not one of the endings FTS5 uses.
    // The next table does the same in other letter case.
    cat.createTable("TClienti_Testo_Note", {col("ID", ColumnKind::AutoIncrement), col("Nota", ColumnKind::Text, 50)});
    cat.createTable("tclienti_testo_Altro", {col("ID", ColumnKind::AutoIncrement)});
    // A full index written in lower case, table name included; it must be listed, and under
    // TClienti as created.
    d.exec("create unique index Dove on tclienti (Somewhere)");
    // Partial, with "where" in lower case after a line break; the next one has it in capitals.
    // Both must be left out.
    d.exec("Create Index TClienti_Parte On TClienti (NomeCognome)\nwhere Somewhere > 0");
    d.exec("Create Unique Index TClienti_Nomi On TClienti (NomeCognome) WHERE NomeCognome Is Not Null");
    cat.createIndex({"Nota", "TClienti_Testo_Note", {"Nota"}, false});

    // A sort that ignored letter case would put the third table before the second.
    const QStringList tables{"TClienti", "TClienti_Testo_Note", "tclienti_testo_Altro"};
    EXPECT_EQ(cat.tables(), tables);
    // The full-text index and its shadows are named among the real tables, and the last name is in
    // capitals; the lines must still equal those of the three tables as created.
    const QStringList all = snapshotLines(cat,
        {"TClienti", "TClienti_Testo", "TClienti_Testo_data", "TClienti_Testo_idx", "TClienti_Testo_config",
            "TClienti_Testo_docsize", "TClienti_Testo_Note", "TCLIENTI_TESTO_ALTRO"});
    EXPECT_EQ(all, perTableLines(cat, tables));
    EXPECT_EQ(all.filter(QStringLiteral("  index ")).join(u'\n').toStdString(),
        "  index Dove on TClienti(Somewhere) unique\n  index Nota on TClienti_Testo_Note(Nota)");
}

// The accounting's database is made by the server's own statements; the snapshot reads it as
// the calls do, before and after a column and an index go.
TEST(MariaCatalogTest, TheSnapshotHoldsWhatTheCallsGiveTableByTable)
{
    test::TestDatabase d(Engine::MariaDB);
    // Made before Conti, yet Conti is expected first below: the order is not that of creation.
    d.exec(
        "CREATE TABLE Movimenti (ID INT AUTO_INCREMENT PRIMARY KEY, ID_Conto INT, Importo DECIMAL(19,4), KEY Conto (ID_Conto))");
    // MariaDB needs a prefix length to index a TEXT column, hence Descrizione(20). The catalog
    // gives the column name alone, so Doppio reads (Descrizione,Codice).
    d.exec("CREATE TABLE Conti (ID INT AUTO_INCREMENT PRIMARY KEY, Codice VARCHAR(20) NOT NULL, Descrizione TEXT, "
           "Saldo DECIMAL(19,4) DEFAULT 0, Attivo TINYINT(1), Aperto DATETIME, Peso DOUBLE, UNIQUE KEY CodiceUnico (Codice), "
           "KEY Doppio (Descrizione(20), Codice))");
    // A view is no permanent table; the count of two tables further down shows that it is left
    // out.
    d.exec("CREATE VIEW Vista AS SELECT ID, Codice FROM Conti");
    Catalog& cat = d.db().catalog();
    const QStringList fresh = snapshotLines(cat);
    EXPECT_EQ(fresh, perTableLines(cat));
    // The primary key appears here as an index named PRIMARY, while the index lists in CatalogTest
    // hold none for the key. Within a table the names come in alphabetical order.
    EXPECT_EQ(fresh.filter(QStringLiteral("  index ")),
        (QStringList{"  index CodiceUnico on Conti(Codice) unique", "  index Doppio on Conti(Descrizione,Codice)",
            "  index PRIMARY on Conti(ID) unique", "  index Conto on Movimenti(ID_Conto)",
            "  index PRIMARY on Movimenti(ID) unique"}));
    const std::vector<TableDef> tables = cat.snapshot(cat.tables());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "Conti");
    ASSERT_EQ(tables[0].columns.size(), 7u);
    EXPECT_EQ(described(tables[0].columns[1]), "Codice kind 6 size 20 default none not null");
    // Attivo, declared TINYINT(1), is read as a Bit and not as an Integer.
    EXPECT_EQ(tables[0].columns[4].kind, ColumnKind::Bit);

    // Named in other letter case, and beside a name without a table, Movimenti alone.
    EXPECT_EQ(snapshotLines(cat, {"MOVIMENTI", "Vista", "Manca"}), perTableLines(cat, {"Movimenti"}));

    // Both changes go straight to the server and not through the catalog's calls, so a catalog
    // that went on answering from its earlier reading would still show Peso and Conto.
    d.exec("ALTER TABLE Conti DROP COLUMN Peso");
    d.exec("DROP INDEX Conto ON Movimenti");
    const QStringList changed = snapshotLines(cat);
    EXPECT_EQ(changed, perTableLines(cat));
    EXPECT_FALSE(changed.join(u'\n').contains("Peso"));
    EXPECT_FALSE(changed.contains("  index Conto on Movimenti(ID_Conto)"));
}

TEST_P(CatalogTest, AddColumnFillsTheDefault)
{
    // The row exists before the columns do, so the values read below can only come from addColumn
    // filling them in.
    db().execute("Insert Into TApparecchi (NumeroScheda) Values (1)");
    // Not null on a table that already has a row: it is possible only because the default gives
    // that row a value.
    cat().addColumn("TApparecchi", col("CodiceBarreEtich", ColumnKind::Text, 20, Value(QString()), true));
    cat().addColumn("TApparecchi", col("DataOrdine", ColumnKind::DateTime, 0, Value(QDate(2000, 1, 1))));
    EXPECT_EQ(cat().columnSize("TApparecchi", "CodiceBarreEtich"), 20);
    EXPECT_EQ(db().scalar("Select CodiceBarreEtich From TApparecchi").toString(), "");
    // DataOrdine allows Null, yet the old row must hold the default as well.
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where DataOrdine = #2000-01-01#").toInt(), 1);
    // Modello exists already; the second definition is refused even though its size differs.
    EXPECT_THROW(cat().addColumn("TApparecchi", col("Modello", ColumnKind::Text, 10)), DbError);
}

TEST_P(CatalogTest, AlterColumnKeepsDataIndexesAndTheNextId)
{
    // Three cases for the change below: a Null, a text, and a row with the default '' that is
    // deleted again. Its key, 3, was the highest given.
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (1, Null)");
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (2, 'Lumia')");
    db().execute("Insert Into TApparecchi (NumeroScheda) Values (3)");
    db().execute("Delete From TApparecchi Where NumeroScheda = 3");
    // Allows no Null any more, so the Null in the first row has to become '' before the rule can
    // hold.
    cat().alterColumn("TApparecchi", col("Modello", ColumnKind::Text, 100, Value(QString()), true));
    EXPECT_EQ(cat().columnSize("TApparecchi", "Modello"), 100);
    const auto cols = cat().columns("TApparecchi");
    // Modello is still the third column: the change must not move it to the end.
    EXPECT_TRUE(cols[2].notNull);
    // Exactly one, the former Null. The third row also held '' and would make it two had it not
    // been deleted.
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where Modello = ''").toInt(), 1) << "Null became the default";
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi Where NumeroScheda = 2").toString(), "Lumia");
    const auto idx = cat().indexes("TApparecchi");
    ASSERT_EQ(idx.size(), 1u);
    EXPECT_EQ(idx[0].name, "NumeroScheda");
    EXPECT_EQ(idx[0].columns, QStringList{"NumeroScheda"});
    // The rows left have the keys 1 and 2; a counter restarted from them while the column was
    // changed would give 3.
    EXPECT_EQ(db().insertGetId("Insert Into TApparecchi (NumeroScheda) Values (4)"), 4) << "a deleted key is never given again";
    EXPECT_TRUE(db().integrityCheck());
}

TEST_P(CatalogTest, AlterColumnChangesTheKind)
{
    cat().createTable("TDocTrasportoRighe", {col("ID", ColumnKind::AutoIncrement), col("NumScheda", ColumnKind::Integer)});
    db().execute("Insert Into TDocTrasportoRighe (NumScheda) Values (15)");
    cat().alterColumn("TDocTrasportoRighe", col("NumScheda", ColumnKind::Text, 15));
    EXPECT_EQ(cat().columns("TDocTrasportoRighe")[1].kind, ColumnKind::Text);
    const Value v = db().scalar("Select NumScheda From TDocTrasportoRighe");
    // The type is checked apart from the text, since the number 15 would read as "15" too.
    EXPECT_EQ(v.type(), Value::Type::Text);
    EXPECT_EQ(v.toString(), "15");
}

TEST_P(CatalogTest, DropColumnAndIndexes)
{
    // Covers Modello and Costo, so dropping Modello alone must take the whole index away, while
    // the one on NumeroScheda stays.
    cat().createIndex({"Modello", "TApparecchi", {"Modello", "Costo"}, true});
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (7, 'A')");
    cat().dropColumn("TApparecchi", "Modello");
    EXPECT_FALSE(cat().columnExists("TApparecchi", "Modello"));
    ASSERT_EQ(cat().indexes("TApparecchi").size(), 1u) << "the index over the dropped column goes with it";
    EXPECT_EQ(db().scalar("Select NumeroScheda From TApparecchi").toInt(), 7);
    cat().dropIndex("TApparecchi", "NumeroScheda");
    EXPECT_TRUE(cat().indexes("TApparecchi").empty());
    // Dropping what is not there is an error, not a silent success; callers have to check first.
    EXPECT_THROW(cat().dropIndex("TApparecchi", "NumeroScheda"), DbError);
    EXPECT_THROW(cat().dropColumn("TApparecchi", "Manca"), DbError);
}

TEST_P(CatalogTest, IndexNamesAreUniquePerTableOnly)
{
    cat().createTable("TClienti", {col("ID", ColumnKind::AutoIncrement), col("NumeroScheda", ColumnKind::Integer)});
    // The same name as the index on TApparecchi, but unique. SQLite and PostgreSQL keep index
    // names unique across tables, so the catalog has to keep the two apart and still give back the
    // name as asked.
    cat().createIndex({"NumeroScheda", "TClienti", {"NumeroScheda"}, true});
    EXPECT_EQ(cat().indexes("TClienti").front().name, "NumeroScheda");
    EXPECT_TRUE(cat().indexes("TClienti").front().unique);
    db().execute("Insert Into TClienti (NumeroScheda) Values (1)");
    try {
        // A second 1 breaks the unique index, and the error must carry the common number
        // Constraint, whichever engine refused the row.
        db().execute("Insert Into TClienti (NumeroScheda) Values (1)");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Constraint);
    }
}

TEST_P(CatalogTest, DdlTextGoesThroughTheCatalog)
{
    // Plain DDL text with the dialect's own counter clause and WITH COMPRESSION. What it made is
    // then checked through the catalog, so both ways must lead to the same schema.
    db().execute("CREATE TABLE TUbicazioni (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Codice INTEGER DEFAULT 0, "
                 "Ubicazione TEXT(50) WITH COMPRESSION DEFAULT '', Attivo BIT DEFAULT True)");
    db().execute("Create Index Codice On TUbicazioni (Codice)");
    EXPECT_EQ(cat().columnSize("TUbicazioni", "Ubicazione"), 50);
    // Only Codice counts; the constraint ID belongs to the key and is not listed as an index.
    EXPECT_EQ(cat().indexes("TUbicazioni").size(), 1u);
    db().execute("ALTER TABLE TUbicazioni Alter Column Ubicazione Text(100) With Compression not null default ''");
    EXPECT_EQ(cat().columnSize("TUbicazioni", "Ubicazione"), 100);
    // The index goes before its column, so the column drop after it is tried without an index in
    // the way.
    db().execute("DROP INDEX Codice ON TUbicazioni");
    db().execute("Alter Table TUbicazioni DROP Column Codice");
    EXPECT_FALSE(cat().columnExists("TUbicazioni", "Codice"));
    db().execute("Insert Into TUbicazioni (Ubicazione) Values ('Banco')");
    // True reads as -1 when taken as an integer, so code must not compare a Bit with 1.
    EXPECT_EQ(db().scalar("Select Attivo From TUbicazioni").toInt(), -1);
    try {
        // Even without columns the name is taken, and the error has a number of its own that
        // callers can tell from others.
        db().execute("CREATE TABLE TUbicazioni");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::TableExists);
    }
    db().execute("Drop Table TUbicazioni");
    EXPECT_FALSE(cat().tableExists("TUbicazioni"));
    EXPECT_THROW(db().execute("Drop Table TUbicazioni"), DbError);
}

TEST_P(CatalogTest, TableWithoutColumnsThenAddColumn)
{
    // SQLite has no tables without columns, so the catalog itself must make this one appear as
    // existing and empty.
    db().execute("CREATE TABLE Temp5");
    EXPECT_TRUE(cat().tableExists("Temp5"));
    EXPECT_TRUE(cat().columns("Temp5").empty());
    // The counter key arrives by a later change instead of with the table, and must still number
    // rows from 1, as the insert below shows.
    db().execute("Alter Table Temp5 Add Column ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY");
    db().execute("Alter Table Temp5 Add Column Descrizione TEXT(40)");
    EXPECT_EQ(cat().columns("Temp5").size(), 2u);
    EXPECT_EQ(db().insertGetId("Insert Into Temp5 (Descrizione) Values ('a')"), 1);
}

TEST_P(CatalogTest, PrintTablesArePrivateToTheirConnection)
{
    // An ordinary Create Table: the table still becomes private to this connection, as the checks
    // on the second connection show.
    db().execute("Create Table tmp_StampaSelCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,ID_Scheda INTEGER)");
    db().execute("Insert Into tmp_StampaSelCommittente (ID_Scheda) Values (5)");
    auto other = database().openAnother();
    EXPECT_FALSE(other->catalog().tableExists("tmp_StampaSelCommittente"));
    // The same name again, while the first connection still has its table: the two must not
    // collide, and each connection counts only its own rows.
    other->execute("Create Table tmp_StampaSelCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,ID_Scheda INTEGER)");
    EXPECT_EQ(other->scalar("Select Count(*) From tmp_StampaSelCommittente").toInt(), 0);
    EXPECT_EQ(db().scalar("Select Count(*) From tmp_StampaSelCommittente").toInt(), 1);
    // Not listed even on the connection that owns it, since tables() gives the permanent tables
    // only.
    EXPECT_FALSE(cat().tables().contains("tmp_StampaSelCommittente"));
    db().execute("Drop Table tmp_StampaSelCommittente");
    EXPECT_FALSE(cat().tableExists("tmp_StampaSelCommittente"));
}

// The whole catalog in one reading holds what the calls give table by table: the tables in
// their order, the columns with kind, size and default, the column indexes and none of the
// engine's own (over an expression or a part of the rows), nor a temporary table.
TEST_P(CatalogTest, TheSnapshotHoldsWhatTheCallsGiveTableByTable)
{
    // The default it's contains a quote, which SQL text writes doubled; it has to read back with a
    // single one.
    cat().createTable("TClienti",
        {col("ID", ColumnKind::AutoIncrement), col("Nome", ColumnKind::Text, 30, Value(QString("it's"))),
            col("Cognome", ColumnKind::Text, 40), col("Saldo", ColumnKind::Money, 0, Value(0), true)});
    cat().createIndex({"NomeCognome", "TClienti", {"Nome", "Cognome"}, true});
    cat().createIndex({"Cognome", "TClienti", {"Cognome"}, false});
    db().execute("Create Index TApparecchi_ModelloMinuscolo On TApparecchi (LCase(Modello))");
    // The same partial index in two spellings, over the rows whose number is not 0. Like the one
    // over LCase(Modello), it must not be listed.
    db().execute(GetParam() == Engine::SQLite
            ? "Create Index TApparecchi_Numerate On TApparecchi (NumeroScheda) Where NumeroScheda <> 0"
            : "CREATE INDEX tapparecchi_numerate ON tapparecchi (numeroscheda) WHERE numeroscheda <> 0");
    // Without columns the table must still be in the snapshot, with an empty list, although there
    // is no column to read for it.
    db().execute("CREATE TABLE Temp5");
    // A temporary table with an index of its own: neither may show up in the lists below.
    cat().createTable("tmp_Stampa", {col("ID_Scheda", ColumnKind::Integer)}, true);
    cat().createIndex({"ID_Scheda", "tmp_Stampa", {"ID_Scheda"}, false});

    const QStringList fresh = snapshotLines(cat());
    EXPECT_EQ(fresh, perTableLines(cat()));
    const QStringList indexes = fresh.filter(QStringLiteral("  index "));
    // Ordered by table and then by index name: Cognome comes before NomeCognome, though it was
    // created after it.
    EXPECT_EQ(indexes,
        (QStringList{"  index NumeroScheda on TApparecchi(NumeroScheda)", "  index Cognome on TClienti(Cognome)",
            "  index NomeCognome on TClienti(Nome,Cognome) unique"}));
    const std::vector<TableDef> tables = cat().snapshot(cat().tables());
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].name, "TApparecchi");
    EXPECT_EQ(tables[1].name, "TClienti");
    EXPECT_EQ(tables[2].name, "Temp5");
    EXPECT_TRUE(tables[2].columns.empty());
    ASSERT_EQ(tables[1].columns.size(), 4u);
    EXPECT_EQ(described(tables[1].columns[1]), "Nome kind 6 size 30 default 'it's'");
    EXPECT_EQ(tables[1].columns[3].kind, ColumnKind::Money);
    EXPECT_TRUE(tables[1].columns[3].notNull);
    EXPECT_EQ(tables[0].columns[0].kind, ColumnKind::AutoIncrement);

    // A column and an index gone, another column come: the snapshot follows.
    cat().dropIndex("TClienti", "Cognome");
    // These changes follow a snapshot already taken, so the next one must be read afresh from the
    // engine.
    cat().dropColumn("TApparecchi", "Peso");
    cat().addColumn("Temp5", col("Descrizione", ColumnKind::Text, 40));
    const QStringList changed = snapshotLines(cat());
    EXPECT_EQ(changed, perTableLines(cat()));
    EXPECT_FALSE(changed.join(u'\n').contains("Peso"));
    EXPECT_FALSE(changed.contains("  index Cognome on TClienti(Cognome)"));
    // Last because Temp5 is the last table, this is its only column and it has no index line after
    // it.
    EXPECT_EQ(changed.last(), "  Descrizione kind 6 size 40 default none");
}

// The snapshot reads the tables named, in letter case of their own, and leaves out the
// others, a name without a table and a temporary table; it gives them as created, in the
// order of tables().
TEST_P(CatalogTest, TheSnapshotReadsOnlyTheTablesNamed)
{
    cat().createTable("TClienti", {col("ID", ColumnKind::AutoIncrement), col("Cognome", ColumnKind::Text, 40)});
    cat().createIndex({"Cognome", "TClienti", {"Cognome"}, false});
    cat().createTable("TMarche", {col("ID", ColumnKind::AutoIncrement), col("Marca", ColumnKind::Text, 30)});
    cat().createIndex({"Marca", "TMarche", {"Marca"}, true});
    cat().createTable("tmp_Stampa", {col("ID_Scheda", ColumnKind::Integer)}, true);

    // TClienti is named before TApparecchi and both in other letter case; the result must have the
    // order of tables() and the created names. TManca does not exist and tmp_Stampa is temporary,
    // so both drop out without an error.
    const QStringList named = snapshotLines(cat(), {"tclienti", "TManca", "TAPPARECCHI", "tmp_Stampa"});
    EXPECT_EQ(named, perTableLines(cat(), {"TApparecchi", "TClienti"}));
    EXPECT_TRUE(named.contains("  index Cognome on TClienti(Cognome)"));
    // One word covers the table's column and its index, so nothing of TMarche may have been read.
    EXPECT_FALSE(named.join(u'\n').contains("Marca"));
    // Calls snapshot() itself, because snapshotLines() would turn the empty list into all tables.
    EXPECT_TRUE(cat().snapshot({}).empty());
    EXPECT_TRUE(cat().snapshot({"TManca"}).empty());
}

// Only the CatalogTest cases are multiplied by engine here; the SQLite and MariaDB ones are plain
// tests and run once.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
