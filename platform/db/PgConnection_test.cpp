// The PostgreSQL engine's own behaviour: kinds and sizes in the catalog, spellings,
// identities, transactions, copy and compaction. Runs against the test server of FIXORA_TEST_PG.
#include "platform/db/Counters.h"
#include "platform/db/OpenedCopy.h"
#include "platform/db/PgCatalog.h"
#include "platform/db/PgConnection.h"
#include "platform/db/PgDialect.h"
#include "testsupport/TestDatabase.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// Takes host, port, user and the other settings from the environment's string and puts another
// database in their place. Both forms are changed, the parsed field and the raw text, so that code
// reading either one finds the same database. The raw text is rebuilt with four keys; whatever
// else the variable gives stays in the parsed fields alone.
ConnectionString serverWith(const QString& database)
{
    ConnectionString cs = ConnectionString::parse(qEnvironmentVariable("FIXORA_TEST_PG"));
    cs.database = database;
    // The last two values go in with one call of arg, so a database name that itself held a marker
    // such as %4 would not be taken for the place of the user.
    cs.raw = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                 .arg(cs.host)
                 .arg(cs.port)
                 .arg(database, cs.user);
    return cs;
}

// Base of the tests: SetUp opens a database through TestDatabase and keeps its connection as the
// first workstation, while second() adds further ones. The tests count on starting from an empty
// database, since they create tables under the same names and compare tables() with a list of one.
class PgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a server the test is skipped, not failed. GTEST_SKIP returns from this function,
        // so db_ stays null and a derived SetUp must ask IsSkipped() before it uses it.
        if (qEnvironmentVariableIsEmpty("FIXORA_TEST_PG"))
            GTEST_SKIP() << "FIXORA_TEST_PG is not set: no PostgreSQL test server";
        database_ = std::make_unique<test::TestDatabase>(Engine::PostgreSQL);
        // The downcast holds because the database was asked for with Engine::PostgreSQL. The tests
        // need the derived type for run and runScript, which take the server's own SQL.
        db_ = &static_cast<PgConnection&>(database_->db());
        cs_ = ConnectionString::parse(database_->connectionString());
    }

    // One more connection to the same database, in the part of another workstation. What it reads
    // of the first one's writes is what has been committed, and several tests use it to tell a
    // commit from a pending write.
    std::unique_ptr<PgConnection> second() { return std::make_unique<PgConnection>(cs_); }

    // Owns the database and the connection that db_ points to, so db_ is good for as long as this
    // object lives.
    std::unique_ptr<test::TestDatabase> database_;
    PgConnection* db_ = nullptr;
    ConnectionString cs_;
};

// Shorthand for a column definition. An AutoIncrement column becomes the primary key by itself,
// but its notNull stays as passed, false by default; a comparison with the catalog has to allow
// for that.
ColumnDef col(const char* name, ColumnKind kind, int size = 0, Value def = Value(), bool notNull = false)
{
    ColumnDef c;
    c.name = QString::fromUtf8(name);
    c.kind = kind;
    c.size = size;
    c.defaultValue = def;
    c.notNull = notNull;
    c.primaryKey = kind == ColumnKind::AutoIncrement;
    return c;
}

// One column for each kind the tests cover, with a default that is not the kind's zero where that
// tells more. The order counts: the tests reach CodiceBarreEtich as field 6. The apostrophe in the
// last default checks that the text is quoted on its way into the DDL and unquoted on the way
// back.
std::vector<ColumnDef> everyKind()
{
    return {
        col("ID", ColumnKind::AutoIncrement),
        col("NumeroScheda", ColumnKind::Integer, 0, Value(0)),
        col("TotaleDoc", ColumnKind::Single, 0, Value(1.5)),
        col("CostoAddebitato", ColumnKind::Money, 0, Value(Currency::fromRaw(12345))),
        col("DataIngresso", ColumnKind::DateTime, 0, Value(QDate(2000, 1, 1))),
        col("IsRiparato", ColumnKind::Bit, 0, Value(true), true),
        col("CodiceBarreEtich", ColumnKind::Text, 20, Value(""), true),
        col("Annotazioni", ColumnKind::Memo, 0, Value("it's")),
    };
}

// ---- numbers reserved ahead ----

class PgReservedNumbers : public PgTest {
protected:
    // Starts from one stored row with number 5, which is why the first block or save of these
    // tests begins at 6.
    void SetUp() override
    {
        PgTest::SetUp();
        // The skip in the base SetUp ends that function alone. Without this check the lines below
        // would run with a null db_.
        if (IsSkipped())
            return;
        // Numero has no unique index on purpose of the counts: a number given out twice would be
        // stored twice and show as distinct() being lower than rows().
        db_->catalog().createTable(
            QStringLiteral("TNumeri"), {col("ID", ColumnKind::AutoIncrement), col("Numero", ColumnKind::Integer)});
        db_->execute(QStringLiteral("Insert Into TNumeri (Numero) Values (5)"));
    }
    // Reserves count numbers on the connection given and runs body with the first of them. With 5
    // as the highest stored number and a count of 3, body gets 6 and may use 6 to 8. What body
    // returns asks for a commit or another end.
    static TransactionEnd import(Connection& cn, long long count, const std::function<TransactionEnd(long long)>& body)
    {
        return writeWithReservedNumbers(
            cn, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"), count, body);
    }
    // Saves a single row as a workstation would: the number is drawn and stored inside one write
    // transaction. The variable lives outside the lambda so that the number can be returned after
    // the commit.
    static long long save(Connection& cn)
    {
        long long n = 0;
        cn.writeTransaction([&] {
            n = nextNumber(cn, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"));
            cn.execute(QStringLiteral("Insert Into TNumeri (Numero) Values (?)"), {Value(n)});
        });
        return n;
    }
    // Compared with rows(): equal counts mean that no number was stored twice.
    long long distinct()
    {
        return db_->scalar(QStringLiteral("Select Count(*) From (Select Distinct Numero From TNumeri) t")).toInt();
    }
    long long rows() { return db_->scalar(QStringLiteral("Select Count(*) From TNumeri")).toInt(); }
};

// Each import's block counts while its own import lives: another import that commits (here
// without a row, every line of it found to be a duplicate) takes only its own block away.
TEST_F(PgReservedNumbers, ABlockCountsWhileItsImportLivesWhateverAnotherImportCommits)
{
    // Each of the three writers needs its own connection, because they overlap: the outer import
    // is still in its transaction while the other two begin and end theirs.
    const auto other = second();
    const auto saver = second();
    long long otherFirst = 0;
    long long saved = 0;
    // With 5 stored, the outer block is 6 to 8 and the inner one 9 to 10. The inner import ends
    // without a row, so 9 is free again, while 6 to 8 still count; the save therefore gets 9.
    EXPECT_EQ(import(*db_, 3,
                  [&](long long first) {
        EXPECT_EQ(first, 6);
        for (long long i = 0; i < 3; ++i)
            db_->execute(QStringLiteral("Insert Into TNumeri (Numero) Values (?)"), {Value(first + i)});
                      import(*other, 2, [&](long long f) {
                          otherFirst = f;
                      return TransactionEnd::Commit;
                      });
                      // The rows 6 to 8 are not committed yet, so this connection cannot see them
                      // in the table. What keeps it from taking 6 is the outer import's block,
                      // still in force after the inner import's commit.
                      saved = save(*saver);
                      return TransactionEnd::Commit;
}),
        TransactionEnd::Commit);
EXPECT_EQ(otherFirst, 9);
EXPECT_EQ(saved, 9);
// The stored numbers are 5, the import's 6, 7 and 8, and the save's 9.
EXPECT_EQ(rows(), 5);
EXPECT_EQ(distinct(), 5);
}

// An import whose session the server ended (killed from another session) leaves no block:
// the next save takes the number after the highest stored.
TEST_F(PgReservedNumbers, ABlockGoesWithTheSessionThatReservedIt)
{
    const auto importer = second();
    // Asked before the import starts, since the process number is what the other connection needs
    // to end this session later.
    const Value pid = importer->scalar(QStringLiteral("SELECT pg_backend_pid()"));
    long long reservedFirst = 0;
    // The block runs from 6 to 1005. The import dies before its commit, so the row with number 6
    // is undone and the whole call must end in an error, not report a commit.
    EXPECT_THROW(import(*importer, 1000,
                     [&](long long first) {
                         reservedFirst = first;
                         importer->execute(QStringLiteral("Insert Into TNumeri (Numero) Values (?)"), {Value(first)});
                         // Seen from here the block is the import's while it lives.
                         EXPECT_EQ(save(*db_), 1006);
                         // The second argument lets the server wait up to 30000 milliseconds for
                         // the session to be gone. Without the wait the next save could come while
                         // the dying session still held its block, and the result would depend on
                         // timing.
                         db_->run(QStringLiteral("SELECT pg_terminate_backend($1, 30000)"), {pid});
                         // The commit asked for here cannot happen, as the session has already
                         // ended; the import meets that and throws.
                         return TransactionEnd::Commit;
                     }),
        DbError);
    EXPECT_EQ(reservedFirst, 6);
    // The save made during the import stored 1006, and that is now the highest number. The dead
    // block no longer counts, but the gap below 1006 remains.
    EXPECT_EQ(save(*db_), 1007);
    // With no save past it, a dead block leaves no gap at all.
    const auto third = second();
    const Value pid3 = third->scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // The block is 1008 to 1057 and nobody saves past it. Once its session has ended, the next
    // save starts again from the highest stored number, 1007, and takes 1008.
    EXPECT_THROW(import(*third, 50,
                     [&](long long) {
                         db_->run(QStringLiteral("SELECT pg_terminate_backend($1, 30000)"), {pid3});
                         return TransactionEnd::Commit;
                     }),
        DbError);
    EXPECT_EQ(save(*db_), 1008);
    // The rows left are 5, 1006, 1007 and 1008; the 6 written by the first import went with its
    // transaction.
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(distinct(), 4);
}

} // namespace

// A round trip through the catalog: the table is created from definitions and the definitions read
// back must agree, with the schema's spelling of the names although the server keeps them in lower
// case.
TEST_F(PgTest, TableOfEveryKindReadsBackAsDefined)
{
    db_->catalog().createTable(QStringLiteral("TApparecchi"), everyKind());
    const std::vector<ColumnDef> expected = everyKind();
    const std::vector<ColumnDef> got = db_->catalog().columns(QStringLiteral("tapparecchi"));
    // An ASSERT, because the loop indexes both lists by the same position and would run past the
    // shorter one.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].size, expected[i].size);
        // The server makes a primary key column not null by itself, so ID comes back as not null
        // although its definition did not say so.
        EXPECT_EQ(got[i].notNull, expected[i].notNull || expected[i].primaryKey);
        EXPECT_EQ(got[i].primaryKey, expected[i].primaryKey);
        // Compared as text, so a default read back in a neighbouring value kind passes as long as
        // it is written the same.
        EXPECT_EQ(got[i].defaultValue.toString(), expected[i].defaultValue.toString());
    }
    EXPECT_EQ(db_->catalog().tables(), QStringList{QStringLiteral("TApparecchi")});
    EXPECT_TRUE(db_->catalog().tableExists(QStringLiteral("TAPPARECCHI")));
    EXPECT_FALSE(db_->catalog().tableExists(QStringLiteral("TClienti")));
    EXPECT_EQ(db_->catalog().columnSize(QStringLiteral("TApparecchi"), QStringLiteral("codicebarreetich")), 20);
    // A column that does not exist gives -1 and no error, which keeps it apart from a real size.
    EXPECT_EQ(db_->catalog().columnSize(QStringLiteral("TApparecchi"), QStringLiteral("Manca")), -1);
}

// Gives one column a value and leaves the others to the server, then checks that each default
// arrives in the value type of its column's kind.
TEST_F(PgTest, DefaultsFillANewRowAndValuesComeBackInTheirKinds)
{
    db_->catalog().createTable(QStringLiteral("TApparecchi"), everyKind());
    const long long id = db_->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (7)"));
    auto rs = db_->openRecordset(QStringLiteral("Select * From TApparecchi Where ID = ?"), CursorType::ForwardOnly, {Value(id)});
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fieldInfo(0).name, QStringLiteral("ID"));
    EXPECT_EQ(rs->fieldInfo(0).kind, ColumnKind::AutoIncrement);
    // Name, size and table of a field come from the schema's spelling kept on the server, not from
    // the lower-case names the result itself carries.
    EXPECT_EQ(rs->fieldInfo(6).name, QStringLiteral("CodiceBarreEtich"));
    EXPECT_EQ(rs->fieldInfo(6).definedSize, 20);
    EXPECT_EQ(rs->fieldInfo(6).baseTable, QStringLiteral("TApparecchi"));
    EXPECT_EQ(rs->value(QStringLiteral("numeroscheda")), Value(7LL));
    EXPECT_EQ(rs->value(QStringLiteral("TotaleDoc")), Value(1.5));
    EXPECT_EQ(rs->value(QStringLiteral("CostoAddebitato")), Value(Currency::fromRaw(12345)));
    // The default was given as a plain date; the column holds date and time, so it comes back as
    // midnight of that day.
    EXPECT_EQ(rs->value(QStringLiteral("DataIngresso")), Value(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
    EXPECT_EQ(rs->value(QStringLiteral("IsRiparato")), Value(true));
    EXPECT_EQ(rs->value(QStringLiteral("CodiceBarreEtich")), Value(""));
    EXPECT_EQ(rs->value(QStringLiteral("Annotazioni")), Value("it's"));
}

TEST_F(PgTest, AddAlterAndDropColumn)
{
    Catalog& cat = db_->catalog();
    cat.createTable(QStringLiteral("TClienti"), {col("ID", ColumnKind::AutoIncrement), col("PIVA", ColumnKind::Text, 11)});
    // The row with Null is there for the later change to not null: without it there would be
    // nothing to convert.
    db_->execute(QStringLiteral("Insert Into TClienti (PIVA) Values (Null)"));

    // The table already has a row, so a not null column can be added only because its default
    // fills that row.
    cat.addColumn(QStringLiteral("TClienti"), col("Cap", ColumnKind::Text, 5, Value("00000"), true));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Cap From TClienti")), Value("00000"));

    // Not null: the Null values become the default first.
    cat.alterColumn(QStringLiteral("TClienti"), col("PIVA", ColumnKind::Text, 15, Value(""), true));
    const std::vector<ColumnDef> cols = cat.columns(QStringLiteral("TClienti"));
    EXPECT_EQ(cols[1].size, 15);
    EXPECT_TRUE(cols[1].notNull);
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TClienti Where PIVA = ''")), Value(1LL));
    // Null written out in the statement is refused; the column's default steps in when the column
    // is left out, not in place of an explicit Null.
    EXPECT_THROW(db_->execute(QStringLiteral("Insert Into TClienti (PIVA) Values (Null)")), DbError);

    // The change of kind has to convert what is stored: the text 00000 becomes the number 0. Cap
    // is column 2, after ID and PIVA.
    cat.alterColumn(QStringLiteral("TClienti"), col("Cap", ColumnKind::Integer, 0, Value(0)));
    EXPECT_EQ(cat.columns(QStringLiteral("TClienti"))[2].kind, ColumnKind::Integer);
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Cap From TClienti")), Value(0LL));

    cat.dropColumn(QStringLiteral("TClienti"), QStringLiteral("CAP"));
    EXPECT_FALSE(cat.columnExists(QStringLiteral("TClienti"), QStringLiteral("Cap")));
    EXPECT_TRUE(cat.columnExists(QStringLiteral("TClienti"), QStringLiteral("piva")));
    // The error number matters here, not just that something is thrown, hence the try block.
    // FAIL() returns from the test, so reaching it does not run into the catch.
    try {
        cat.addColumn(QStringLiteral("TClienti"), col("PIVA", ColumnKind::Text, 15));
        FAIL() << "a column added twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::SyntaxError);
    }
}

// On the server an index name is unique within its schema, while here two tables both have an
// index called Codice. The engine has to keep them apart and still give back the plain name for
// each table.
TEST_F(PgTest, IndexesKeepTheirNamesPerTable)
{
    Catalog& cat = db_->catalog();
    for (const char* t : {"TMarche", "TUbicazioni"}) {
        cat.createTable(QString::fromLatin1(t), {col("ID", ColumnKind::AutoIncrement), col("Codice", ColumnKind::Integer)});
        cat.createIndex(IndexDef{QStringLiteral("Codice"), QString::fromLatin1(t), {QStringLiteral("Codice")}, true});
    }
    const std::vector<IndexDef> idx = cat.indexes(QStringLiteral("TMarche"));
    ASSERT_EQ(idx.size(), 1u);
    EXPECT_EQ(idx[0].name, QStringLiteral("Codice"));
    EXPECT_EQ(idx[0].table, QStringLiteral("TMarche"));
    EXPECT_EQ(idx[0].columns, QStringList{QStringLiteral("Codice")});
    EXPECT_TRUE(idx[0].unique);

    db_->execute(QStringLiteral("Insert Into TMarche (Codice) Values (1)"));
    // The unique flag must hold on the server and not just in the catalog's answer; the refusal
    // arrives as the layer's Constraint error.
    try {
        db_->execute(QStringLiteral("Insert Into TMarche (Codice) Values (1)"));
        FAIL() << "a unique index let a duplicate in";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Constraint);
    }

    // Found in spite of the letter case, and dropped from the table named: the index of the same
    // name on TUbicazioni must stay.
    cat.dropIndex(QStringLiteral("TMarche"), QStringLiteral("CODICE"));
    EXPECT_TRUE(cat.indexes(QStringLiteral("TMarche")).empty());
    EXPECT_EQ(cat.indexes(QStringLiteral("TUbicazioni")).size(), 1u);
    // The index is gone by now, so a second drop is an error and not a silent success.
    EXPECT_THROW(cat.dropIndex(QStringLiteral("TMarche"), QStringLiteral("Codice")), DbError);
}

// Equality, Like and Order By must ignore letter case, as Jet statements expect, and for accented
// letters too, which a folding of the plain letters A to Z would miss.
TEST_F(PgTest, TextComparesIgnoringCaseAccentsIncluded)
{
    db_->catalog().createTable(
        QStringLiteral("TClienti"), {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50)});
    for (const char* name : {"ROSSI MARIO", "Perù Àngela", "bianchi"})
        db_->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {Value(name)});
    struct Case {
        const char* where;
        long long count;
    };
    // In b_anchi the underscore stands for the one letter i. The last case expects 0: equality
    // takes the whole text, so rossi does not find ROSSI MARIO.
    for (const Case& c :
        {Case{"NomeCognome = 'rossi mario'", 1}, Case{"NomeCognome Like 'ROSSI%'", 1}, Case{"NomeCognome = 'PERÙ ÀNGELA'", 1},
            Case{"NomeCognome Like '%àngela'", 1}, Case{"NomeCognome Like 'b_anchi'", 1}, Case{"NomeCognome = 'rossi'", 0}}) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(
            db_->scalar(QStringLiteral("Select Count(*) From TClienti Where ") + QString::fromUtf8(c.where)), Value(c.count));
    }
    auto rs = db_->openRecordset(QStringLiteral("Select NomeCognome From TClienti Order By NomeCognome"));
    QStringList order;
    for (; !rs->eof(); rs->moveNext()) order << rs->value(0).toString();
    // A comparison by character codes would put the two names with a capital first and bianchi
    // last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("bianchi"), QStringLiteral("Perù Àngela"), QStringLiteral("ROSSI MARIO")}));
}

// True is -1 in this dialect, and code may compare, count or add it as such. The three rows store
// True as a literal, True as a parameter and False, that is -1, -1 and 0.
TEST_F(PgTest, BooleansAreMinusOneAndZero)
{
    db_->catalog().createTable(
        QStringLiteral("TTestCQ"), {col("ID", ColumnKind::AutoIncrement), col("Attivo", ColumnKind::Bit, 0, Value(false))});
    db_->execute(QStringLiteral("Insert Into TTestCQ (Attivo) Values (True)"));
    db_->execute(QStringLiteral("Insert Into TTestCQ (Attivo) Values (?)"), {Value(true)});
    db_->execute(QStringLiteral("Insert Into TTestCQ (Attivo) Values (False)"));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TTestCQ Where Attivo = -1")), Value(2LL));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TTestCQ Where Attivo = True")), Value(2LL));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TTestCQ Where Attivo = False")), Value(1LL));
    // The smallest of -1, -1 and 0 is -1, and it comes back as a boolean because Min keeps the
    // kind of its column. Sum is a number instead: -1 twice gives -2.
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Min(Attivo) From TTestCQ")), Value(true));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Sum(Attivo) From TTestCQ")), Value(-2LL));
}

TEST_F(PgTest, MoneyIsExactToFourDecimals)
{
    db_->catalog().createTable(
        QStringLiteral("TRicambiMovim"), {col("ID", ColumnKind::AutoIncrement), col("Prezzo", ColumnKind::Money, 0, Value(0))});
    // Adding 0.1 ten times in binary floating point gives slightly less than 1. The sum below must
    // be exactly 1, which shows that the amounts stay decimal.
    for (int i = 0; i < 10; ++i) db_->execute(QStringLiteral("Insert Into TRicambiMovim (Prezzo) Values (0.1)"));
    // This is -1234567890.1234, large enough that a single-precision value on the way would lose
    // digits.
    db_->execute(QStringLiteral("Insert Into TRicambiMovim (Prezzo) Values (?)"), {Value(Currency::fromRaw(-12345678901234))});
    EXPECT_EQ(
        db_->scalar(QStringLiteral("Select Sum(Prezzo) From TRicambiMovim Where Prezzo > 0")), Value(Currency::fromUnits(1)));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Prezzo From TRicambiMovim Where Prezzo < 0")),
        Value(Currency::fromRaw(-12345678901234)));
    // A fifth decimal is rounded, not cut: 1.23456 is stored as 1.2346, raw 12346. It is also the
    // largest of the stored prices, so Max finds it.
    db_->execute(QStringLiteral("Insert Into TRicambiMovim (Prezzo) Values (1.23456)"));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Max(Prezzo) From TRicambiMovim")), Value(Currency::fromRaw(12346)));
}

// A single reads back as the number stored: a price of eight digits whole (the server writes it
// with seven), a fraction as written.
TEST_F(PgTest, ASingleReadsBackAsTheNumberStored)
{
    db_->catalog().createTable(
        QStringLiteral("TPezzi"), {col("ID", ColumnKind::AutoIncrement), col("Prezzo", ColumnKind::Single, 0, Value(0))});
    // The values cover different limits of a single. 88888888 is a multiple of 8 and fits exactly;
    // 16777217 is one above 2^24 and cannot be held; 12345.5 and 0.25 are exact fractions; 1.1 and
    // -99999.99 have no exact binary form.
    for (const double prezzo : {88888888.0, 16777217.0, 12345.5, 1.1, 0.25, -99999.99}) {
        SCOPED_TRACE(prezzo);
        // Leaves one row at a time, so the queries below read the value just written.
        db_->execute(QStringLiteral("Delete From TPezzi"));
        db_->execute(QStringLiteral("Insert Into TPezzi (Prezzo) Values (?)"), {Value(prezzo)});
        // What is expected back: for 1.1 and -99999.99 the decimal as it was written, not the long
        // tail that widening the float to a double would show. For the others it is the float
        // itself, so 16777217 is expected as 16777216, the nearest value the column can hold.
        const double atteso = prezzo == 1.1 || prezzo == -99999.99 ? prezzo : double(float(prezzo));
        EXPECT_EQ(db_->scalar(QStringLiteral("Select Prezzo From TPezzi")).toDouble(), atteso);
        // The same value is read again through a recordset of the whole table, as a single value
        // and a field of a row must agree.
        const auto rs = db_->openRecordset(QStringLiteral("Select * From TPezzi"));
        EXPECT_EQ(rs->value(QStringLiteral("Prezzo")).toDouble(), atteso);
    }
}

TEST_F(PgTest, DatesAreTimestampsToTheSecond)
{
    db_->catalog().createTable(
        QStringLiteral("TSmsOut"), {col("ID", ColumnKind::AutoIncrement), col("DataInvioSms", ColumnKind::DateTime)});
    // Three ways of writing a date reach the same kind of column: a parameter, a Jet date literal
    // without a time (midnight) and a text.
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30));
    db_->execute(QStringLiteral("Insert Into TSmsOut (DataInvioSms) Values (?)"), {Value(when)});
    db_->execute(QStringLiteral("Insert Into TSmsOut (DataInvioSms) Values (#2024-03-06#)"));
    db_->execute(QStringLiteral("Insert Into TSmsOut (DataInvioSms) Values ('2024-03-07 08:00:00')"));
    // The literal is midnight of the 6th, so the row stored with exactly that moment is left out
    // and just the one of the 5th remains.
    EXPECT_EQ(db_->scalar(QStringLiteral("Select DataInvioSms From TSmsOut Where DataInvioSms < #2024-03-06#")), Value(when));
    EXPECT_EQ(
        db_->scalar(QStringLiteral("Select Count(*) From TSmsOut Where DataInvioSms >= #5-Mar-2024 10:20:30#")), Value(3LL));
    EXPECT_EQ(
        db_->scalar(QStringLiteral("Select Max(DataInvioSms) From TSmsOut")), Value(QDateTime(QDate(2024, 3, 7), QTime(8, 0))));
}

// On the server an identity column does not advance when a statement supplies the value itself.
// Without a correction after such a statement the next new row would get 2 and, later, a number
// already taken.
TEST_F(PgTest, AnIdWrittenByTheStatementMovesTheIdentityPastIt)
{
    db_->catalog().createTable(
        QStringLiteral("TCommittenti"), {col("ID", ColumnKind::AutoIncrement), col("Committente", ColumnKind::Text, 50)});
    EXPECT_EQ(db_->insertGetId(QStringLiteral("Insert Into TCommittenti (Committente) Values ('a')")), 1);
    // Writes 40 while the identity stands at 1, so the next row must get 41.
    db_->execute(QStringLiteral("Insert Into TCommittenti (ID, Committente) Values (40, 'b')"));
    EXPECT_EQ(db_->insertGetId(QStringLiteral("Insert Into TCommittenti (Committente) Values ('c')")), 41);
    db_->catalog().createTable(
        QStringLiteral("TCopia"), {col("ID", ColumnKind::AutoIncrement), col("Committente", ColumnKind::Text, 50)});
    // Here the statement names no ID column at all: the IDs 1, 40 and 41 come in through the star.
    // The identity of the new table must still move, and its next row gets 42.
    db_->execute(QStringLiteral("Insert Into TCopia Select * From TCommittenti"));
    EXPECT_EQ(db_->insertGetId(QStringLiteral("Insert Into TCopia (Committente) Values ('d')")), 42);
}

TEST_F(PgTest, FieldNamesComeBackAsTheSchemaAndTheAliasesSpellThem)
{
    db_->catalog().createTable(
        QStringLiteral("TFornitori"), {col("ID", ColumnKind::AutoIncrement), col("RagioneSociale", ColumnKind::Text, 255)});
    db_->execute(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Rossi')"));
    // Covers the sources of a field name: an alias, an alias in brackets with a space, a column
    // typed in other letters than the schema's, and an alias on an aggregate. The third one must
    // follow the schema, not the statement.
    auto rs = db_->openRecordset(
        QStringLiteral("Select ID as Codice, RagioneSociale as [Ragione Sociale], RAGIONESOCIALE, Count(*) As Quanti "
                       "From TFornitori Group By ID, RagioneSociale"),
        CursorType::Static);
    ASSERT_EQ(rs->fieldCount(), 4);
    EXPECT_EQ(rs->fieldInfo(0).name, QStringLiteral("Codice"));
    EXPECT_EQ(rs->fieldInfo(1).name, QStringLiteral("Ragione Sociale"));
    EXPECT_EQ(rs->fieldInfo(2).name, QStringLiteral("RagioneSociale"));
    EXPECT_EQ(rs->fieldInfo(3).name, QStringLiteral("Quanti"));
    EXPECT_EQ(rs->value(QStringLiteral("ragione sociale")), Value("Rossi"));
}

// Adds, changes and deletes a row through recordsets, where the engine has to find the row again
// by its key.
TEST_F(PgTest, UpdatableRecordsetWritesByTheId)
{
    db_->catalog().createTable(QStringLiteral("TImpostEtichette"),
        {col("ID", ColumnKind::AutoIncrement), col("ContatoreBarCode", ColumnKind::Integer, 0, Value(0)),
            col("MatriceBarCode", ColumnKind::Text, 7)});
    auto rs = db_->openTable(QStringLiteral("TImpostEtichette"));
    rs->addNew();
    rs->setValue(QStringLiteral("MatriceBarCode"), Value("0000000"));
    rs->update();
    EXPECT_EQ(rs->lastInsertId(), 1);
    // This field was not set before update(): the recordset must take the default the server
    // filled in.
    EXPECT_EQ(rs->value(QStringLiteral("ContatoreBarCode")), Value(0LL));

    // The query does not select ID, yet the row can be changed and deleted: the key needed to
    // write has to be obtained apart from the fields the caller asked for.
    auto edit = db_->openRecordset(QStringLiteral("Select ContatoreBarCode From TImpostEtichette"), CursorType::Updatable);
    ASSERT_FALSE(edit->eof());
    edit->setValue(QStringLiteral("ContatoreBarCode"), Value(41));
    edit->update();
    EXPECT_EQ(edit->value(0), Value(41LL));
    // Read from another connection, which shows that the update was committed and is not just the
    // recordset's own copy.
    EXPECT_EQ(second()->scalar(QStringLiteral("Select ContatoreBarCode From TImpostEtichette")), Value(41LL));
    edit->deleteCurrent();
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TImpostEtichette")), Value(0LL));
}

// The rows of a forward-only recordset come as the server sends them: the rows before a
// failing one are read, and the failure comes at its row, also when another statement made
// the recordset read the rest into memory first. A paged one gives the pages before the
// failing row's (the server makes a page whole before it sends it), and its failure leaves the
// connection out of the transaction its cursor had.
TEST_F(PgTest, ForwardRowsComeBeforeTheEndOfTheResult)
{
    db_->runScript(QStringLiteral("CREATE TABLE tnumeri (n integer); INSERT INTO tnumeri SELECT generate_series(1, 2000)"));
    // The division fails at n = 1500 and nowhere else, so 1499 good rows come before the failing
    // one.
    const QString sql = QStringLiteral("Select n, 10 / (n - 1500) As q From tnumeri");
    for (const CursorType type : {CursorType::ForwardOnly, CursorType::ForwardPaged})
        for (const bool statementBetween : {false, true}) {
            // Opened outside the try block: a failure already at the opening would end the test
            // with an error, since the rows before the failing one have to come first.
            auto rs = db_->openRecordset(sql, type);
            int read = 0;
            try {
                for (; !rs->eof(); rs->moveNext()) {
                    EXPECT_EQ(rs->value(0).toInt(), read + 1);
                    // At the tenth row another statement runs on the same connection, which the
                    // open result would otherwise occupy. The rest of the rows, and the failure
                    // among them, must survive it.
                    if (++read == 10 && statementBetween) {
                        EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From tnumeri")), Value(2000LL));
                    }
                }
                // ADD_FAILURE lets the test go on, so the count and the state of the connection
                // are still checked for this case.
                ADD_FAILURE() << "no error after " << read << " rows";
            } catch (const DbError& e) {
                EXPECT_FALSE(e.description().isEmpty());
            }
            // The plain stream gives the rows up to 1499. The paged one stops at 1000, the end of
            // the last page complete before row 1500.
            EXPECT_EQ(read, type == CursorType::ForwardPaged ? 1000 : 1499) << statementBetween;
            // Runs after the failure to show that the connection takes statements again and no
            // transaction in error is left on it.
            EXPECT_EQ(db_->scalar(QStringLiteral("Select Max(n) From tnumeri")), Value(2000LL));
        }
    // A static copy reads every row before the first.
    EXPECT_THROW(db_->openRecordset(sql, CursorType::Static), DbError);
}

// A paged list gives every row in its order across its pages. Dropped early it leaves the rest
// of the statement unrun and the connection as it found it: outside a transaction the next
// write commits at once, inside one the caller's transaction goes on to its own end. A
// statement run while the list is open finds the connection free, and the list goes on.
TEST_F(PgTest, PagedRowsComeInOrderAndADropLeavesTheRestUnrun)
{
    constexpr int rows = 30000;
    db_->runScript(QStringLiteral("CREATE TABLE tnumeri (n integer); INSERT INTO tnumeri SELECT generate_series(1, %1); "
                                  "CREATE SEQUENCE tprodotte")
                       .arg(rows));
    const QString inOrder = QStringLiteral("Select n From tnumeri Order By n Desc");
    int read = 0;
    // The first row must be 30000 and each next one lower by one, so a row lost, doubled or out of
    // place at the joint of two pages stops the test at once.
    for (auto rs = db_->openRecordset(inOrder, CursorType::ForwardPaged); !rs->eof(); rs->moveNext())
        ASSERT_EQ(rs->value(0).toInt(), rows - read++);
    EXPECT_EQ(read, rows);

    // Every row the server makes takes a number of the sequence, which no rollback gives back.
    const QString counted = QStringLiteral("Select n, nextval('tprodotte') As p From tnumeri");
    // Tells how many numbers have been drawn from the sequence so far. The call draws one itself,
    // hence the minus one; that number counts in the next answer.
    const auto made = [&] { return db_->scalar(QStringLiteral("Select nextval('tprodotte')")).toInt() - 1; };
    {
        auto rs = db_->openRecordset(counted, CursorType::ForwardPaged);
        for (int i = 0; i < 10; ++i) rs->moveNext();
        EXPECT_EQ(rs->value(0).toInt(), 11);
    }
    const long long first = made();
    // The first row and ten moves need at least 11 rows. Pages may have made more, but fewer than
    // 10000 of the 30000 shows that the rest was not run.
    EXPECT_GE(first, 11);
    EXPECT_LT(first, rows / 3);
    {
        auto rs = db_->openRecordset(counted, CursorType::ForwardOnly);
        rs->moveNext();
    }
    // Before this call the sequence had given the numbers up to first, one more to made() itself
    // and then 30000 to the stream, although just two of its rows were read.
    EXPECT_GE(made(), first + 1 + rows) << "the plain stream makes every row";

    // Negative numbers mark the rows written during the test, apart from the 1 to 30000 of the
    // table.
    const auto negatives = [](Connection& c) { return c.scalar(QStringLiteral("Select Count(*) From tnumeri Where n < 0")); };
    auto other = second();
    {
        // Runs a write while the list stands at its eleventh row. The other connection must see it
        // at once, so the transaction the paging needs may not hold the caller's write back.
        auto rs = db_->openRecordset(inOrder, CursorType::ForwardPaged);
        for (int i = 0; i < 10; ++i) rs->moveNext();
        db_->execute(QStringLiteral("Insert Into tnumeri (n) Values (-1)"));
        EXPECT_EQ(negatives(*other), Value(1LL)) << "the write outside a transaction is committed";
        // Ten rows have been passed, so the row at hand is 29990 and the loop goes on from there.
        // The total stays 30000: the -1 written meanwhile would come last in this order, and it
        // does not appear.
        read = 10;
        for (; !rs->eof(); rs->moveNext()) ASSERT_EQ(rs->value(0).toInt(), rows - read++);
        EXPECT_EQ(read, rows) << "the rows of the list's own moment";
    }

    // The same inside a transaction of the caller: the list must use it without ending it.
    db_->beginTrans();
    db_->execute(QStringLiteral("Insert Into tnumeri (n) Values (-2)"));
    {
        auto rs = db_->openRecordset(QStringLiteral("Select n From tnumeri Order By n"), CursorType::ForwardPaged);
        // The list sees the caller's own uncommitted row, and in rising order -2 is the first.
        EXPECT_EQ(rs->value(0).toInt(), -2);
        rs->moveNext();
        EXPECT_EQ(negatives(*db_), Value(2LL));
        // One row has been passed and the loop counts the others: 30000 plus the rows -2 and -1.
        read = 1;
        for (; !rs->eof(); rs->moveNext()) ++read;
        EXPECT_EQ(read, rows + 2);
    }
    {
        auto rs = db_->openRecordset(counted, CursorType::ForwardPaged);
        rs->moveNext();
    }
    // After the early drop both negative rows are still there, so the caller's transaction was
    // neither committed nor rolled back with the list.
    EXPECT_EQ(negatives(*db_), Value(2LL));
    db_->rollbackTrans();
    // The rollback takes away -2 and leaves -1, committed before the transaction.
    EXPECT_EQ(negatives(*db_), Value(1LL));
    EXPECT_EQ(negatives(*other), Value(1LL));
    db_->execute(QStringLiteral("Insert Into tnumeri (n) Values (-3)"));
    // The write after the rollback commits at once: the other connection counts -1 and -3.
    EXPECT_EQ(negatives(*other), Value(2LL));
}

// Closing the connection leaves a recordset its rows; a second workstation's new table is
// spelled as its schema on a connection that had read the spellings before.
TEST_F(PgTest, ForwardRecordsetOutlivesItsConnectionAndMeetsNewTables)
{
    db_->catalog().createTable(
        QStringLiteral("TMarche"), {col("ID", ColumnKind::AutoIncrement), col("Marca", ColumnKind::Text, 50)});
    for (int i = 0; i < 300; ++i)
        db_->execute(QStringLiteral("Insert Into TMarche (Marca) Values (?)"), {Value(QStringLiteral("Marca %1").arg(i))});
    // Opening this list also makes the connection read the schema's spellings, before the other
    // workstation adds a table; those just read cannot contain it.
    auto rs = db_->openRecordset(QStringLiteral("Select ID, Marca From TMarche Order By ID"));
    EXPECT_EQ(rs->fieldInfo(1).name, QStringLiteral("Marca"));
    EXPECT_EQ(rs->fieldInfo(1).definedSize, 50);

    auto other = second();
    other->catalog().createTable(
        QStringLiteral("TLavorazioni"), {col("ID", ColumnKind::AutoIncrement), col("DescrizioneLavoro", ColumnKind::Text, 80)});
    other->execute(QStringLiteral("Insert Into TLavorazioni (DescrizioneLavoro) Values ('Cambio display')"));
    // The new table is unknown to this connection, which has to fetch its spelling and sizes now
    // and not fall back on the server's lower-case names.
    auto nuova = db_->openRecordset(QStringLiteral("Select * From TLavorazioni"));
    ASSERT_FALSE(nuova->eof());
    EXPECT_EQ(nuova->fieldInfo(1).name, QStringLiteral("DescrizioneLavoro"));
    EXPECT_EQ(nuova->fieldInfo(1).definedSize, 80);
    EXPECT_EQ(nuova->value(QStringLiteral("DescrizioneLavoro")), Value("Cambio display"));

    db_->close();
    int read = 0;
    for (; !rs->eof(); rs->moveNext()) EXPECT_EQ(rs->value(1), Value(QStringLiteral("Marca %1").arg(read++)));
    EXPECT_EQ(read, 300);
}

// A list still receiving its rows when its connection closes keeps them all.
TEST_F(PgTest, AListStillReceivingWhenItsConnectionClosesKeepsItsRows)
{
    db_->catalog().createTable(
        QStringLiteral("TMarche"), {col("ID", ColumnKind::AutoIncrement), col("Marca", ColumnKind::Text, 50)});
    // One statement stores 3000 rows numbered from 0 in the order of their IDs, so the n-th row
    // read can be checked against its own text.
    db_->execute(QStringLiteral("Insert Into TMarche (Marca) Select 'Marca ' || n From generate_series(0, 2999) n"));
    auto rs = db_->openRecordset(QStringLiteral("Select Marca From TMarche Order By ID"));
    ASSERT_FALSE(rs->eof());
    // Just the first row has been looked at. The rows still on their way must be taken into memory
    // before the session goes, or the recordset would end early.
    db_->close();
    int read = 0;
    for (; !rs->eof(); rs->moveNext()) EXPECT_EQ(rs->value(0), Value(QStringLiteral("Marca %1").arg(read++)));
    EXPECT_EQ(read, 3000);
}

TEST_F(PgTest, TemporaryTablesArePrivateToTheirConnection)
{
    // Nothing in the statement says that the table is temporary, and it is written as Jet DDL. The
    // engine makes it private to the session all the same.
    db_->execute(QStringLiteral("Create Table tmp_StampaAppXCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, "
                                "Committente TEXT(30) WITH COMPRESSION DEFAULT '', NumScheda INTEGER)"));
    db_->execute(QStringLiteral("Insert Into tmp_StampaAppXCommittente (Committente, NumScheda) Values ('Rossi', 3)"));
    auto rs = db_->openRecordset(QStringLiteral("Select * From tmp_StampaAppXCommittente"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fieldInfo(1).name, QStringLiteral("Committente"));
    EXPECT_EQ(rs->fieldInfo(1).definedSize, 30);
    EXPECT_TRUE(db_->catalog().tableExists(QStringLiteral("tmp_StampaAppXCommittente")));
    // Known by name to its own connection, but left out of the list of the database's tables.
    EXPECT_FALSE(db_->catalog().tables().contains(QStringLiteral("tmp_StampaAppXCommittente")));

    auto other = second();
    EXPECT_FALSE(other->catalog().tableExists(QStringLiteral("tmp_StampaAppXCommittente")));
    other->execute(QStringLiteral("Create Table tmp_StampaAppXCommittente (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, "
                                  "Committente TEXT(30))"));
    // The count of 0 shows that the second connection has a table of its own under the same name:
    // the first one holds a row.
    EXPECT_EQ(other->scalar(QStringLiteral("Select Count(*) From tmp_StampaAppXCommittente")), Value(0LL));
    db_->execute(QStringLiteral("Drop Table tmp_StampaAppXCommittente"));
    EXPECT_FALSE(db_->catalog().tableExists(QStringLiteral("tmp_StampaAppXCommittente")));
}

TEST_F(PgTest, TransactionsNestAndRollBack)
{
    db_->catalog().createTable(
        QStringLiteral("TOperatori"), {col("Codice", ColumnKind::Integer), col("NomeOperatore", ColumnKind::Text, 50)});
    db_->beginTrans();
    db_->execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore) Values (1, 'admin')"));
    // An inner level within the open transaction: its rollback undoes the second row and leaves
    // the first one and the transaction as they were.
    db_->beginTrans();
    db_->execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore) Values (2, 'mario')"));
    db_->rollbackTrans();
    EXPECT_TRUE(db_->inTransaction());
    // On the server an error inside a transaction blocks it until a rollback. Going back to the
    // savepoint set before the failing statement makes it usable again, and the commit can then
    // keep the first row.
    db_->savepoint(QStringLiteral("AggiungiCampo"));
    EXPECT_THROW(db_->execute(QStringLiteral("Insert Into TManca (X) Values (1)")), DbError);
    db_->rollbackToSavepoint(QStringLiteral("AggiungiCampo"));
    db_->commitTrans();
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TOperatori")), Value(1LL));

    db_->beginTrans();
    db_->execute(QStringLiteral("Delete From TOperatori"));
    db_->rollbackTrans();
    // Read on another connection, so the row seen is the committed one and the delete has really
    // been undone.
    EXPECT_EQ(second()->scalar(QStringLiteral("Select NomeOperatore From TOperatori")), Value("admin"));
}

// The server ends the transaction at a refusal inside it and refuses what follows: each
// statement after it, the commit too, says that the earlier error undid the transaction and
// names it (never a clash of two workstations); the rollback then ends it, and the next
// transaction is on its own.
TEST_F(PgTest, WhatFollowsARefusalInTheTransactionNamesTheRefusalThatUndidIt)
{
    db_->catalog().createTable(
        QStringLiteral("TOperatori"), {col("ID", ColumnKind::AutoIncrement), col("NomeOperatore", ColumnKind::Text, 50)});
    db_->execute(QStringLiteral("Insert Into TOperatori (ID, NomeOperatore) Values (1, 'admin')"));
    db_->beginWriteTrans();
    db_->execute(QStringLiteral("Insert Into TOperatori (ID, NomeOperatore) Values (2, 'mario')"));
    QString rifiuto;
    try {
        db_->execute(QStringLiteral("Insert Into TOperatori (ID, NomeOperatore) Values (1, 'doppio')"));
        FAIL() << "a key was stored twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Constraint);
        // The refusal's own text is kept, to be looked for inside the later messages.
        rifiuto = errorDescription(e);
    }
    // The commit stands last, but it too must fail without ending the transaction: inTransaction()
    // is checked after each of the three, and the rollback that follows needs a transaction to
    // end.
    const std::pair<const char*, std::function<void()>> dopo[] = {
        {"a statement", [&] { db_->execute(QStringLiteral("Insert Into TOperatori (ID, NomeOperatore) Values (3, 'anna')")); }},
        {"a read", [&] { db_->scalar(QStringLiteral("Select Count(*) From TOperatori")); }},
        {"the commit", [&] { db_->commitTrans(); }},
    };
    for (const auto& [nome, comando] : dopo) {
        SCOPED_TRACE(nome);
        try {
            comando();
            ADD_FAILURE() << "it ran in the transaction the server ended";
        } catch (const DbError& e) {
            const QString testo = errorDescription(e);
            EXPECT_TRUE(testo.startsWith(QStringLiteral("La transazione è stata annullata a causa dell'errore precedente")))
                << testo.toStdString();
            // The message has to carry the first refusal, number and text, so that the operator
            // learns what went wrong and not just that the transaction is lost.
            EXPECT_TRUE(testo.contains(QStringLiteral("3022 ") + rifiuto)) << testo.toStdString();
            EXPECT_FALSE(testo.contains(QStringLiteral("Due postazioni"))) << testo.toStdString();
        }
        EXPECT_TRUE(db_->inTransaction());
    }
    db_->rollbackTrans();
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TOperatori")), Value(1LL));
    db_->writeTransaction([&] { db_->execute(QStringLiteral("Insert Into TOperatori (ID, NomeOperatore) Values (4, 'luca')")); });
    // The rows are admin and luca. The row of mario, accepted before the refusal, went with the
    // rollback.
    EXPECT_EQ(second()->scalar(QStringLiteral("Select Count(*) From TOperatori")), Value(2LL));
}

TEST_F(PgTest, CopyIsADumpThatRestoresIntoANewDatabase)
{
    db_->catalog().createTable(
        QStringLiteral("TClienti"), {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50)});
    db_->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Rossi')"));
    test::TempInstall install;
    const QString file = install.path(QStringLiteral("Archivi/Backup/FixoraDB.dump"));
    db_->copyTo(file);
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    // The file is there from the first copy; a second one to the same path must fail and not
    // overwrite it.
    EXPECT_THROW(db_->copyTo(file), DbError);

    const test::OpenedCopy restored(*db_, file);
    Connection& back = restored.db();
    EXPECT_EQ(back.engine(), Engine::PostgreSQL);
    EXPECT_EQ(back.scalar(QStringLiteral("Select NomeCognome From TClienti")), Value("Rossi"));
    EXPECT_EQ(back.catalog().tables(), QStringList{QStringLiteral("TClienti")});
    EXPECT_EQ(back.catalog().columnSize(QStringLiteral("TClienti"), QStringLiteral("NomeCognome")), 50);
    // The identity has to come along with the rows: with ID 1 restored, the next row gets 2 and
    // does not clash with it.
    EXPECT_EQ(back.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Bianchi')")), 2);
}

TEST_F(PgTest, CompactionAndIntegrityCheck)
{
    db_->catalog().createTable(
        QStringLiteral("TClienti"), {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50)});
    db_->catalog().createIndex(
        IndexDef{QStringLiteral("NomeCognome"), QStringLiteral("TClienti"), {QStringLiteral("NomeCognome")}, false});
    for (int i = 0; i < 50; ++i)
        db_->execute(
            QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {Value(QStringLiteral("Cliente %1").arg(i))});
    // Leaves 10 of the 50 rows, so the compaction has space to give back and the count afterwards
    // can show that no live row was lost.
    db_->execute(QStringLiteral("Delete From TClienti Where ID > 10"));
    db_->compact();
    EXPECT_TRUE(db_->integrityCheck());
    // With amcheck the indexes are checked against their tables too.
    db_->runScript(QStringLiteral("CREATE EXTENSION amcheck"));
    EXPECT_TRUE(db_->integrityCheck());
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TClienti")), Value(10LL));
    // Compaction inside a transaction must be refused as Busy, before it touches the open work;
    // the rollback below then ends the transaction as usual.
    db_->beginTrans();
    try {
        db_->compact();
        FAIL() << "compaction inside a transaction";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Busy);
    }
    db_->rollbackTrans();
}

TEST_F(PgTest, MissingOrExistingDatabaseIsAnError)
{
    try {
        PgConnection missing(serverWith(QStringLiteral("fx_does_not_exist")));
        FAIL() << "opened a missing database";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::FileNotFound);
    }
    // cs_ names the database this test is running in, so creating it again must be refused.
    EXPECT_THROW(PgConnection::createDatabase(cs_), DbError);
    db_->close();
    EXPECT_FALSE(db_->isOpen());
    try {
        // A connection its owner has closed stays closed. The renewal of a session is for those
        // lost along the way, so here the statement must end in the Closed error and not open a
        // new session.
        db_->execute(QStringLiteral("Select 1"));
        FAIL() << "a closed connection ran a statement";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Closed);
    }
}

// A session the server ended inside a transaction: the statement that meets it fails as a
// closed connection, and the connection then says it is closed, so that its owner opens a new
// one. (Outside a transaction the next statement runs on a new session: SessionPool_test.)
TEST_F(PgTest, ASessionTheServerEndedIsNoLongerOpen)
{
    const auto ended = second();
    const Value pid = ended->scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // The transaction is what rules out a silent renewal: its earlier work would be gone without
    // the caller knowing, so the loss has to be reported.
    ended->beginTrans();
    db_->run(QStringLiteral("SELECT pg_terminate_backend($1, 30000)"), {pid});
    try {
        ended->execute(QStringLiteral("Select 1"));
        FAIL() << "a statement ran on an ended session";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Closed);
    }
    EXPECT_FALSE(ended->isOpen());
    // Closing a connection whose session is already lost must be harmless and leave it closed.
    ended->close();
    EXPECT_FALSE(ended->isOpen());
}

TEST_F(PgTest, ValReadsTheLeadingNumber)
{
    db_->catalog().createTable(
        QStringLiteral("TPezziCarichi"), {col("ID", ColumnKind::AutoIncrement), col("NumDoc", ColumnKind::Text, 30)});
    // Val reads digits from the start, skips spaces and stops at the first other character: 12,
    // then 34 from " 3 4abc", 0 from x9 and 7.5.
    for (const char* n : {"12", " 3 4abc", "x9", "7.5"})
        db_->execute(QStringLiteral("Insert Into TPezziCarichi (NumDoc) Values (?)"), {Value(n)});
    db_->execute(QStringLiteral("Insert Into TPezziCarichi (NumDoc) Values (Null)"));
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Max(Val(NumDoc)) as MaxNumDoc From TPezziCarichi")).toInt(), 34);
    // The sum is 53.5. The Null row adds nothing, because Val of Null is Null, as the last line
    // checks, and Sum leaves it out.
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Sum(Val(NumDoc)) From TPezziCarichi")).toDouble(), 12 + 34 + 0 + 7.5);
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Val(NumDoc) From TPezziCarichi Where NumDoc Is Null")), Value::null());
}

// Jet's Val is a function of the database, installed by the first connection and only looked
// for by the next ones: a session creates nothing of its own, and a read-only one finds it too.
TEST_F(PgTest, DialectFunctionsAreInstalledOnceAndOnlyLookedForBySessions)
{
    // A function rewritten by a session would show a new row version (xmin).
    const auto versioni = [this] {
        QStringList v;
        for (auto rs = db_->openRecordset(
                 QStringLiteral("SELECT CAST(p.xmin AS text) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname = 'fixora_funzioni' AND p.proname = 'fx_val' ORDER BY p.oid"));
             !rs->eof(); rs->moveNext())
            v << rs->value(0).toString();
        return v;
    };
    const QStringList installate = versioni();
    // Two functions share the name fx_val. The check also keeps the later comparison from passing
    // on two empty lists.
    ASSERT_EQ(installate.size(), 2) << installate.join(u',').toStdString();
    ConnectionString solaLettura = cs_;
    solaLettura.readOnly = true;
    // Connects once as usual and once read-only, where a session that tried to create the
    // functions would be refused.
    for (const ConnectionString& cs : {cs_, solaLettura}) {
        PgConnection altra(cs);
        EXPECT_EQ(altra.scalar(QStringLiteral("Select Val(' 4 2x')")).toInt(), 42);
        EXPECT_EQ(
            altra.scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE pronamespace = pg_my_temp_schema()")).toInt(), 0);
    }
    EXPECT_EQ(versioni(), installate);
}

// A database that lost them, or holds those of another version, gets them again at the next
// connection.
TEST_F(PgTest, MissingOrOlderDialectFunctionsAreInstalledAgain)
{
    // The first pass drops the functions, the second leaves them but changes the mark that tells
    // their version. The order of work matters: the second command needs the schema that the
    // connection of the first pass has put back.
    for (const char* guasto :
        {"DROP SCHEMA fixora_funzioni CASCADE", "COMMENT ON SCHEMA fixora_funzioni IS 'Fixora, funzioni 0'"}) {
        db_->runScript(QString::fromLatin1(guasto));
        PgConnection altra(cs_);
        EXPECT_EQ(altra.scalar(QStringLiteral("Select Val('17 pezzi')")).toInt(), 17) << guasto;
        // Besides a working Val, the mark must be the current one again, or each later connection
        // would find the functions outdated and install them once more.
        EXPECT_EQ(altra.scalar(QStringLiteral(
                      "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'fixora_funzioni'")),
            Value(PgDialect::databaseFunctionsMark()))
            << guasto;
    }
}
