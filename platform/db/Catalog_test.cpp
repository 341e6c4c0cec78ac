// The native schema calls, on every engine.
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

ColumnDef col(const char* name, ColumnKind kind, int size = 0, Value def = Value(), bool notNull = false)
{
    ColumnDef d;
    d.name = QString::fromLatin1(name);
    d.kind = kind;
    d.size = size;
    d.defaultValue = def;
    d.notNull = notNull;
    d.primaryKey = kind == ColumnKind::AutoIncrement;
    return d;
}

class CatalogTest : public EngineTest {
protected:
    Catalog& cat() { return db().catalog(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        cat().createTable("TApparecchi", {col("ID", ColumnKind::AutoIncrement), col("NumeroScheda", ColumnKind::Integer, 0, Value(0)),
                                          col("Modello", ColumnKind::Text, 50, Value(QString())),
                                          col("DataIngresso", ColumnKind::DateTime, 0, Value(QDate(2000, 1, 1))),
                                          col("IsRiparato", ColumnKind::Bit, 0, Value(false)),
                                          col("Costo", ColumnKind::Money, 0, Value(0)), col("Peso", ColumnKind::Single),
                                          col("Note", ColumnKind::Memo, 0, Value(QString()))});
        cat().createIndex({"NumeroScheda", "TApparecchi", {"NumeroScheda"}, false});
    }
};

TEST_P(CatalogTest, KindsSizesAndDefaultsReadBack)
{
    const auto cols = cat().columns("tapparecchi");
    ASSERT_EQ(cols.size(), 8u);
    struct Expect { const char* name; ColumnKind kind; int size; };
    const Expect expect[] = {{"ID", ColumnKind::AutoIncrement, 0}, {"NumeroScheda", ColumnKind::Integer, 0},
                             {"Modello", ColumnKind::Text, 50}, {"DataIngresso", ColumnKind::DateTime, 0},
                             {"IsRiparato", ColumnKind::Bit, 0}, {"Costo", ColumnKind::Money, 0},
                             {"Peso", ColumnKind::Single, 0}, {"Note", ColumnKind::Memo, 0}};
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, QString::fromLatin1(expect[i].name));
        EXPECT_EQ(int(cols[i].kind), int(expect[i].kind)) << expect[i].name;
        EXPECT_EQ(cols[i].size, expect[i].size) << expect[i].name;
    }
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_EQ(cols[2].defaultValue, Value(QString()));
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

    db().execute("Insert Into TApparecchi (Peso) Values (1.5)");
    auto rs = db().openRecordset("Select * From TApparecchi");
    EXPECT_EQ(rs->value("Modello").toString(), "");
    EXPECT_EQ(rs->value("DataIngresso").toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(rs->value("IsRiparato").toInt(), 0);
}

// An index over an expression goes to the engine as written; the catalog lists column indexes only.
TEST_P(CatalogTest, AnIndexOverAnExpressionIsTheEnginesOwn)
{
    db().execute("Insert Into TApparecchi (Modello) Values ('Galaxy')");
    db().execute("Create Index TApparecchi_ModelloMinuscolo On TApparecchi (LCase(Modello))");
    const std::vector<IndexDef> indici = cat().indexes("TApparecchi");
    ASSERT_EQ(indici.size(), 1u);
    EXPECT_EQ(indici[0].name, "NumeroScheda");
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where LCase(Modello) = 'galaxy'").toInt(), 1);
}

// A full-text index is the engine's own: neither it nor its shadow tables are the suite's tables.
TEST(SqliteCatalogTest, AFullTextIndexIsNoTable)
{
    test::TestDatabase d(Engine::SQLite);
    d.db().catalog().createTable("TClienti", {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50)});
    d.exec("CREATE VIRTUAL TABLE TClienti_Testo USING fts5(NomeCognome, content='TClienti', content_rowid='ID', "
           "tokenize='trigram case_sensitive 0')");
    EXPECT_EQ(d.db().catalog().tables(), QStringList{"TClienti"});
}

TEST_P(CatalogTest, AddColumnFillsTheDefault)
{
    db().execute("Insert Into TApparecchi (NumeroScheda) Values (1)");
    cat().addColumn("TApparecchi", col("CodiceBarreEtich", ColumnKind::Text, 20, Value(QString()), true));
    cat().addColumn("TApparecchi", col("DataOrdine", ColumnKind::DateTime, 0, Value(QDate(2000, 1, 1))));
    EXPECT_EQ(cat().columnSize("TApparecchi", "CodiceBarreEtich"), 20);
    EXPECT_EQ(db().scalar("Select CodiceBarreEtich From TApparecchi").toString(), "");
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where DataOrdine = #2000-01-01#").toInt(), 1);
    EXPECT_THROW(cat().addColumn("TApparecchi", col("Modello", ColumnKind::Text, 10)), DbError);
}

TEST_P(CatalogTest, AlterColumnKeepsDataIndexesAndTheNextId)
{
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (1, Null)");
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (2, 'Lumia')");
    db().execute("Insert Into TApparecchi (NumeroScheda) Values (3)");
    db().execute("Delete From TApparecchi Where NumeroScheda = 3");
    cat().alterColumn("TApparecchi", col("Modello", ColumnKind::Text, 100, Value(QString()), true));
    EXPECT_EQ(cat().columnSize("TApparecchi", "Modello"), 100);
    const auto cols = cat().columns("TApparecchi");
    EXPECT_TRUE(cols[2].notNull);
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi Where Modello = ''").toInt(), 1) << "Null became the default";
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi Where NumeroScheda = 2").toString(), "Lumia");
    const auto idx = cat().indexes("TApparecchi");
    ASSERT_EQ(idx.size(), 1u);
    EXPECT_EQ(idx[0].name, "NumeroScheda");
    EXPECT_EQ(idx[0].columns, QStringList{"NumeroScheda"});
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
    EXPECT_EQ(v.type(), Value::Type::Text);
    EXPECT_EQ(v.toString(), "15");
}

TEST_P(CatalogTest, DropColumnAndIndexes)
{
    cat().createIndex({"Modello", "TApparecchi", {"Modello", "Costo"}, true});
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (7, 'A')");
    cat().dropColumn("TApparecchi", "Modello");
    EXPECT_FALSE(cat().columnExists("TApparecchi", "Modello"));
    ASSERT_EQ(cat().indexes("TApparecchi").size(), 1u) << "the index over the dropped column goes with it";
    EXPECT_EQ(db().scalar("Select NumeroScheda From TApparecchi").toInt(), 7);
    cat().dropIndex("TApparecchi", "NumeroScheda");
    EXPECT_TRUE(cat().indexes("TApparecchi").empty());
    EXPECT_THROW(cat().dropIndex("TApparecchi", "NumeroScheda"), DbError);
    EXPECT_THROW(cat().dropColumn("TApparecchi", "Manca"), DbError);
}

TEST_P(CatalogTest, IndexNamesAreUniquePerTableOnly)
{
    cat().createTable("TClienti", {col("ID", ColumnKind::AutoIncrement), col("NumeroScheda", ColumnKind::Integer)});
    cat().createIndex({"NumeroScheda", "TClienti", {"NumeroScheda"}, true});
    EXPECT_EQ(cat().indexes("TClienti").front().name, "NumeroScheda");
    EXPECT_TRUE(cat().indexes("TClienti").front().unique);
    db().execute("Insert Into TClienti (NumeroScheda) Values (1)");
    try {
        db().execute("Insert Into TClienti (NumeroScheda) Values (1)");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Constraint);
    }
}

TEST_P(CatalogTest, DdlTextGoesThroughTheCatalog)
{
    db().execute("CREATE TABLE TUbicazioni (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Codice INTEGER DEFAULT 0, "
                 "Ubicazione TEXT(50) WITH COMPRESSION DEFAULT '', Attivo BIT DEFAULT True)");
    db().execute("Create Index Codice On TUbicazioni (Codice)");
    EXPECT_EQ(cat().columnSize("TUbicazioni", "Ubicazione"), 50);
    EXPECT_EQ(cat().indexes("TUbicazioni").size(), 1u);
    db().execute("ALTER TABLE TUbicazioni Alter Column Ubicazione Text(100) With Compression not null default ''");
    EXPECT_EQ(cat().columnSize("TUbicazioni", "Ubicazione"), 100);
    db().execute("DROP INDEX Codice ON TUbicazioni");
    db().execute("Alter Table TUbicazioni DROP Column Codice");
    EXPECT_FALSE(cat().columnExists("TUbicazioni", "Codice"));
    db().execute("Insert Into TUbicazioni (Ubicazione) Values ('Banco')");
    EXPECT_EQ(db().scalar("Select Attivo From TUbicazioni").toInt(), -1);
    try {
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
    db().execute("CREATE TABLE Temp5");
    EXPECT_TRUE(cat().tableExists("Temp5"));
    EXPECT_TRUE(cat().columns("Temp5").empty());
    db().execute("Alter Table Temp5 Add Column ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY");
    db().execute("Alter Table Temp5 Add Column Descrizione TEXT(40)");
    EXPECT_EQ(cat().columns("Temp5").size(), 2u);
    EXPECT_EQ(db().insertGetId("Insert Into Temp5 (Descrizione) Values ('a')"), 1);
}

TEST_P(CatalogTest, PrintTablesArePrivateToTheirConnection)
{
    db().execute("Create Table tmp_StampaSelCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,ID_Scheda INTEGER)");
    db().execute("Insert Into tmp_StampaSelCommittente (ID_Scheda) Values (5)");
    auto other = database().openAnother();
    EXPECT_FALSE(other->catalog().tableExists("tmp_StampaSelCommittente"));
    other->execute("Create Table tmp_StampaSelCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,ID_Scheda INTEGER)");
    EXPECT_EQ(other->scalar("Select Count(*) From tmp_StampaSelCommittente").toInt(), 0);
    EXPECT_EQ(db().scalar("Select Count(*) From tmp_StampaSelCommittente").toInt(), 1);
    EXPECT_FALSE(cat().tables().contains("tmp_StampaSelCommittente"));
    db().execute("Drop Table tmp_StampaSelCommittente");
    EXPECT_FALSE(cat().tableExists("tmp_StampaSelCommittente"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
