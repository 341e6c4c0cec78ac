// Every Jet construct the suite's statements use, one row each, run on every engine.
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

// One row of the table: statements that prepare the data, the query under test and the rows it has
// to give. The table fills these fields by position, so reordering them here means rewriting each
// entry.
struct Construct {
    const char* name;
    // Executed in list order and without bound values. Later statements may build on earlier ones:
    // Temp17 is created, given its two columns, and then filled by the last statement.
    QStringList setup; // run first, inside the row's transaction
    // Held as UTF-8 and decoded with fromUtf8 when run, so that accented literals such as 'ÉLODIE
    // BIANCHI' reach the engine intact.
    const char* query;
    // Values for the ? marks of the query, in the order the marks appear. For "ID = ? And Citta =
    // ?" they are 1 and "roma". They are not passed to the setup statements.
    Params params;
    // The order of the rows counts in the comparison, so a query that gives several of them needs
    // an Order By. An empty list means the query must find nothing.
    QStringList expected; // one text per row, values joined by "|", Null as <null>
};

// Gives a cell the text that the expected rows are written in. Null needs a mark of its own,
// because an empty text renders as nothing: "2||1|0|0" holds an empty second cell, while
// "102|<null>|luca verdi" holds a Null one.
QString render(const Value& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    // The expected texts depend on this formatting: a date shows its time even at midnight
    // (2024-03-01 00:00:00), a yes/no column shows -1 or 0, and amounts drop trailing zeros
    // (10.5).
    return v.toString();
}

// Builds three small related tables whose contents the expected rows are worked out from. The
// suite has a single parameterized test, so SetUp runs once per engine and the whole table of
// constructs then shares this data.
class JetConstructs : public EngineTest {
protected:
    // Changing a seeded value here changes results far down the table. The amounts 12.34, 0.1 and
    // 100, for instance, make the 112.44 of the aggregates row, and the numbers 100 to 102 make
    // its average of 101.
    void SetUp() override
    {
        // The base fixture goes first, before db() is used for the catalog and the seed.
        EngineTest::SetUp();
        Catalog& c = db().catalog();
        // Shortens the column lists below. The size matters for the Text columns and stays 0 for
        // the others, and the names go through fromLatin1, so they must keep to Latin-1
        // characters.
        auto col = [](const char* name, ColumnKind kind, int size = 0) {
            ColumnDef d;
            d.name = QString::fromLatin1(name);
            d.kind = kind;
            d.size = size;
            // The key follows from the kind: the one AutoIncrement column of each table, ID,
            // becomes its primary key without being marked in the lists.
            d.primaryKey = kind == ColumnKind::AutoIncrement;
            return d;
        };
        // No column is marked as not null, since the rows about & and + and about sorting need
        // Null in Citta, Cap and Prov. Prov starts at 2 characters, and the Alter Column row
        // redefines it as Text(15).
        c.createTable("TClienti",
            {col("ID", ColumnKind::AutoIncrement), col("NomeCognome", ColumnKind::Text, 50), col("Citta", ColumnKind::Text, 30),
                col("Cap", ColumnKind::Text, 5), col("Prov", ColumnKind::Text, 2)});
        // Codice is kept apart from ID on purpose of the joins: the brands have IDs 1 and 2 but
        // codes 10 and 20, so a join on the wrong column finds no match.
        c.createTable("TMarche",
            {col("ID", ColumnKind::AutoIncrement), col("Codice", ColumnKind::Integer), col("Marca", ColumnKind::Text, 50)});
        // The order of these columns is part of a result: the "t1.*" row expects
        // 2|101|2|20|2024-01-31 18:00:00|0|0.1|___|9a|<null>, followed by the brand. A column
        // added or moved here changes that text.
        c.createTable("TApparecchi",
            {col("ID", ColumnKind::AutoIncrement), col("NumeroScheda", ColumnKind::Integer),
                col("ID_Cliente", ColumnKind::Integer), col("Cod_Marca", ColumnKind::Integer),
                col("DataIngresso", ColumnKind::DateTime), col("IsRiparato", ColumnKind::Bit),
                col("CostoAddebitato", ColumnKind::Money), col("NomeOperatore", ColumnKind::Text, 50),
                col("NumDoc", ColumnKind::Text, 10), col("Note", ColumnKind::Memo)});
        // The inserts give no ID, so their order sets it: Mario Rossi is 1 and Anna is 4, and many
        // queries name those numbers. The values are chosen to tell similar rules apart. 'Mario
        // Rossi' and 'mario rossi' differ in case alone, so Distinct leaves 4 names of 5. Anna has
        // an empty Prov where client 5 has Null. The 18:00 on 31 January falls outside a range
        // that ends at that day's midnight.
        const char* seed[] = {
            "Insert Into TClienti (NomeCognome, Citta, Cap, Prov) Values ('Mario Rossi', 'Roma', '00100', 'RM')",
            "Insert Into TClienti (NomeCognome, Citta, Cap, Prov) Values ('Élodie Bianchi', 'Milano', Null, 'MI')",
            "Insert Into TClienti (NomeCognome, Citta, Cap, Prov) Values ('luca verdi', Null, '10100', 'TO')",
            "Insert Into TClienti (NomeCognome, Citta, Cap, Prov) Values ('Anna', Null, Null, '')",
            "Insert Into TClienti (NomeCognome, Citta, Cap, Prov) Values ('mario rossi', 'Ancona', '60100', Null)",
            "Insert Into TMarche (Codice, Marca) Values (10, 'Nokia')",
            "Insert Into TMarche (Codice, Marca) Values (20, 'Samsung')",
            "Insert Into TApparecchi (NumeroScheda, ID_Cliente, Cod_Marca, DataIngresso, IsRiparato, CostoAddebitato, "
            "NomeOperatore, NumDoc) "
            "Values (100, 1, 10, #2024-01-05 09:30:00#, True, 12.34, 'admin', '12')",
            "Insert Into TApparecchi (NumeroScheda, ID_Cliente, Cod_Marca, DataIngresso, IsRiparato, CostoAddebitato, "
            "NomeOperatore, NumDoc) "
            "Values (101, 2, 20, #2024-01-31 18:00:00#, False, 0.1, '___', '9a')",
        };
        // Runs outside the transactions that the test opens per construct, so the seed is still
        // there after each rollback. The literals hold an accented É, hence fromUtf8.
        for (const char* s : seed) db().execute(QString::fromUtf8(s));
        // A true stored as 1 (written by another program) still counts as True.
        db().execute("Insert Into TApparecchi (NumeroScheda, ID_Cliente, Cod_Marca, DataIngresso, IsRiparato, CostoAddebitato) "
                     "Values (102, 3, 99, #2024-02-01#, ?, 100)",
            {Value(1)});
    }
};

// Returns one table shared by the runs on the different engines. It has no column for the engine:
// a construct must give the same rows on each of them, whatever SQL it is translated to.
const std::vector<Construct>& constructs()
{
    // Each row starts from the seeded data and cannot count on the setup of another, which is why
    // the rows about backslashes repeat the same Update. A doubled backslash in these C++ literals
    // is a single one in the SQL. To work out a condition, go through the clients: (ID > 2 And
    // Citta Is Null) is true for 3 and 4, so comparing it with False leaves 1, 2 and 5, the last
    // because Ancona is not Null.
    static const std::vector<Construct> table = {
        {"date literal YYYY-MM-DD", {},
            "Select NumeroScheda From TApparecchi Where DataIngresso >= #2024-01-31# Order By NumeroScheda", {}, {"101", "102"}},
        {"date literal YYYY/MM/DD", {}, "Select NumeroScheda From TApparecchi Where DataIngresso < #2024/01/31#", {}, {"100"}},
        {"date literal D-Mmm-YYYY", {},
            "Select NumeroScheda From TApparecchi Where DataIngresso >= #31-Jan-2024# And DataIngresso < #1-Feb-2024#", {},
            {"101"}},
        {"date literal with time", {}, "Select NumeroScheda From TApparecchi Where DataIngresso = #2024-01-05 09:30:00#", {},
            {"100"}},
        {"date between", {},
            "Select NumeroScheda From TApparecchi Where DataIngresso Between #2024-01-01# And #2024-01-31 23:59:59# Order By "
            "NumeroScheda",
            {}, {"100", "101"}},
        {"date compared with text", {},
            "Select NumeroScheda From TApparecchi Where DataIngresso > '2024-01-31' Order By NumeroScheda", {}, {"101", "102"}},
        {"date text written by Update", {"Update TApparecchi Set DataIngresso = '2024-03-01' Where NumeroScheda = 102"},
            "Select DataIngresso From TApparecchi Where NumeroScheda = 102", {}, {"2024-03-01 00:00:00"}},
        {"date text written by Insert", {"Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (201, '2000-01-01')"},
            "Select NumeroScheda From TApparecchi Where DataIngresso = #2000-01-01#", {}, {"201"}},
        {"date from the Update of a # literal",
            {"Update TApparecchi Set DataIngresso = #5-Mar-2024 10:15:00# Where NumeroScheda = 100"},
            "Select DataIngresso From TApparecchi Where NumeroScheda = 100", {}, {"2024-03-05 10:15:00"}},
        {"= True matches -1 and 1", {}, "Select NumeroScheda From TApparecchi Where IsRiparato = True Order By NumeroScheda", {},
            {"100", "102"}},
        {"= False", {}, "Select NumeroScheda From TApparecchi Where IsRiparato = False", {}, {"101"}},
        {"<> True", {}, "Select NumeroScheda From TApparecchi Where IsRiparato <> True", {}, {"101"}},
        {"Where True", {}, "Select Count(*) From TApparecchi Where True", {}, {"3"}},
        {"Set = True stores -1", {"Update TApparecchi Set IsRiparato = True, NomeOperatore = 'x' Where NumeroScheda = 101"},
            "Select IsRiparato, NomeOperatore From TApparecchi Where NumeroScheda = 101", {}, {"-1|x"}},
        {"Top N", {}, "Select Top 2 NumeroScheda From TApparecchi Order By NumeroScheda DESC", {}, {"102", "101"}},
        {"Top N in a subquery", {},
            "Select NumeroScheda From TApparecchi Where ID IN (Select Top 1 ID From TApparecchi Order By ID DESC)", {}, {"102"}},
        {"bracketed names", {}, "Select [NumeroScheda] as [Numero Scheda] From [TApparecchi] Where [ID] = 1", {}, {"100"}},
        {"& with a Null operand", {}, "Select NomeCognome & ' - ' & Citta From TClienti Where ID = 3", {}, {"luca verdi - "}},
        {"& of Nulls only", {}, "Select Cap & Citta From TClienti Where ID = 4", {}, {"<null>"}},
        {"& of a number", {}, "Select 'N. ' & NumeroScheda From TApparecchi Where ID = 1", {}, {"N. 100"}},
        {"string + propagates Null", {}, "Select ID, (Citta + ' ' + Cap + ' ' + Prov) as Luogo From TClienti Order By ID", {},
            {"1|Roma 00100 RM", "2|<null>", "3|<null>", "4|<null>", "5|<null>"}},
        {"+ of text columns", {}, "Select NomeCognome + Prov From TClienti Where ID = 1", {}, {"Mario RossiRM"}},
        {"+ of numbers stays a sum", {}, "Select NumeroScheda + 1, CostoAddebitato * 2 + 1 From TApparecchi Where ID = 1", {},
            {"101|25.68"}},
        {"Val", {}, "Select Max(Val(NumDoc)) as MaxNumDoc From TApparecchi", {}, {"12"}},
        {"UCase and LCase", {}, "Select UCase(NomeCognome), LCase(Citta) From TClienti Where ID = 2", {},
            {"ÉLODIE BIANCHI|milano"}},
        {"aggregates", {},
            "Select Count(*), Sum(CostoAddebitato), Min(NumeroScheda), Max(NumeroScheda), Avg(NumeroScheda) From TApparecchi", {},
            {"3|112.44|100|102|101"}},
        {"Like with %", {}, "Select ID From TClienti Where NomeCognome Like '%ROSS%' Order By ID", {}, {"1", "5"}},
        {"Like with _", {}, "Select ID From TClienti Where NomeCognome Like 'LUC_ verdi'", {}, {"3"}},
        {"Like ignores case of accented letters", {}, "Select ID From TClienti Where NomeCognome Like 'élodie%'", {}, {"2"}},
        {"Like takes a backslash literally", {"Update TClienti Set NomeCognome = 'Back\\slash' Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like '%k\\s%' And ID > 0 Order By ID", {}, {"4"}},
        {"Like over a concatenated pattern", {"Update TClienti Set NomeCognome = 'Back\\slash' Where ID = 4"},
            "Select ID From TClienti Where (NomeCognome Like '%' & 'k\\s' & '%') Order By ID", {}, {"4"}},
        {"Like over a pattern concatenated with a bound text", {"Update TClienti Set NomeCognome = 'Back\\slash' Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like '%' & ? & '%' Order By ID", {Value("k\\s")}, {"4"}},
        {"Like with its own escape takes % and _ literally", {"Update TClienti Set NomeCognome = 'Sconto 50% a_b' Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like '%50\\%%' ESCAPE '\\' And NomeCognome Like '%a\\_b' ESCAPE '\\' "
            "Order By ID",
            {}, {"4"}},
        {"Like with its own escape: the wildcards escaped match nothing else", {},
            "Select ID From TClienti Where NomeCognome Like '%\\%%' ESCAPE '\\' Order By ID", {}, {}},
        // A Like or a comparison is -1 / 0 in Jet, Null when an operand is: True and False compare with it.
        {"Like = True", {}, "Select ID From TClienti Where NomeCognome Like 'mario%' = True Order By ID", {}, {"1", "5"}},
        {"Like over a bound pattern = True", {}, "Select ID From TClienti Where NomeCognome Like ? = True Order By ID",
            {Value("%ROSSI")}, {"1", "5"}},
        {"Like = False leaves a Null out", {"Update TClienti Set NomeCognome = Null Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like 'mario%' = False Order By ID", {}, {"2", "3"}},
        {"Like <> True leaves a Null out", {"Update TClienti Set NomeCognome = Null Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like 'mario%' <> True Order By ID", {}, {"2", "3"}},
        {"Like <> False", {}, "Select ID From TClienti Where NomeCognome Like 'mario%' <> False Order By ID", {}, {"1", "5"}},
        {"Like In (True)", {}, "Select ID From TClienti Where NomeCognome Like 'mario%' In (True) Order By ID", {}, {"1", "5"}},
        {"Not Like In (True, False)", {},
            "Select ID From TClienti Where NomeCognome Not Like 'mario%' In (True, False) Order By ID", {},
            {"1", "2", "3", "4", "5"}},
        {"Like Not In (True)", {"Update TClienti Set NomeCognome = Null Where ID = 4"},
            "Select ID From TClienti Where NomeCognome Like 'mario%' Not In (True) Order By ID", {}, {"2", "3"}},
        {"Not (Like) = True", {}, "Select ID From TClienti Where Not (NomeCognome Like 'mario%') = True Order By ID", {},
            {"2", "3", "4"}},
        {"Not Like = True beside a yes/no column", {},
            "Select NumeroScheda From TApparecchi Where NomeOperatore Not Like 'adm%' = True And IsRiparato = False", {},
            {"101"}},
        {"a comparison = True", {}, "Select ID From TClienti Where (ID = 1) = True", {}, {"1"}},
        {"a condition of And = False", {}, "Select ID From TClienti Where (ID > 2 And Citta Is Null) = False Order By ID", {},
            {"1", "2", "5"}},
        {"True = a comparison", {}, "Select ID From TClienti Where True = (ID < 3) Order By ID", {}, {"1", "2"}},
        {"a yes/no column in parentheses = True", {},
            "Select NumeroScheda From TApparecchi Where (IsRiparato) = True Order By NumeroScheda", {}, {"100", "102"}},
        {"= ignores case of accented letters", {}, "Select ID From TClienti Where NomeCognome = 'ÉLODIE BIANCHI'", {}, {"2"}},
        {"nested Left Joins", {},
            "Select TApparecchi.NumeroScheda, TMarche.Marca, TClienti.NomeCognome "
            "From ((TApparecchi Left Join TMarche ON TMarche.Codice = TApparecchi.Cod_Marca) "
            "Left Join TClienti ON TClienti.ID = TApparecchi.ID_Cliente) Order By TApparecchi.NumeroScheda",
            {}, {"100|Nokia|Mario Rossi", "101|Samsung|Élodie Bianchi", "102|<null>|luca verdi"}},
        {"aliases and t1.*", {},
            "Select t1.*, t2.Marca From TMarche t2 Left Join TApparecchi t1 ON t1.Cod_Marca = t2.Codice Where t2.Codice = 20", {},
            {"2|101|2|20|2024-01-31 18:00:00|0|0.1|___|9a|<null>|Samsung"}},
        {"IN (subquery)", {},
            "Select NomeCognome From TClienti Where ID IN (Select ID_Cliente From TApparecchi Where Cod_Marca = 10)", {},
            {"Mario Rossi"}},
        {"Distinct ignores case", {}, "Select Count(*) From (Select Distinct NomeCognome From TClienti) t", {}, {"4"}},
        {"Group By Having", {},
            "Select Cod_Marca, Count(*) as N From TApparecchi Group By Cod_Marca Having Sum(CostoAddebitato) > 1 Order By "
            "Cod_Marca",
            {}, {"10|1", "99|1"}},
        {"upper-cased statement", {},
            "SELECT NUMEROSCHEDA FROM TAPPARECCHI WHERE ISRIPARATO = TRUE AND DATAINGRESSO < #2024-02-01# ORDER BY NUMEROSCHEDA",
            {}, {"100"}},
        {"Null sorts first", {}, "Select Citta From TClienti Order By Citta", {},
            {"<null>", "<null>", "Ancona", "Milano", "Roma"}},
        {"Null is not the empty text", {}, "Select ID From TClienti Where Prov = ''", {}, {"4"}},
        {"Is Null", {}, "Select ID From TClienti Where Citta Is Null Order By ID", {}, {"3", "4"}},
        {"Where 1=1 and a number as a condition", {}, "Select t1.ID From TClienti t1 Where 1=1 and t1.ID and t1.ID < 2", {},
            {"1"}},
        {"Insert with # date, True and an amount",
            {"Insert Into TApparecchi (NumeroScheda, DataIngresso, IsRiparato, CostoAddebitato) Values (200, #5-Mar-2024#, True, "
             "1234.5)"},
            "Select DataIngresso, IsRiparato, CostoAddebitato From TApparecchi Where NumeroScheda = 200", {},
            {"2024-03-05 00:00:00|-1|1234.5"}},
        {"Insert Into ... Select",
            {"Insert Into TMarche (Codice, Marca) Select NumeroScheda, NomeOperatore From TApparecchi Where ID = 1"},
            "Select Marca From TMarche Where Codice = 100", {}, {"admin"}},
        {"Delete", {"Delete From TClienti Where ID = 4"}, "Select Count(*) From TClienti", {}, {"4"}},
        {"Update with Inner Join",
            {"Update TApparecchi t1 Inner Join TMarche t2 ON t1.Cod_Marca = t2.Codice Set t1.NomeOperatore = 'x' Where t2.Marca "
             "= 'Samsung'"},
            "Select NumeroScheda From TApparecchi Where NomeOperatore = 'x'", {}, {"101"}},
        {"temporary print table",
            {"Create Table tmp_StampaStatCostRic (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,TipoApparecchio TEXT(30) WITH "
             "COMPRESSION DEFAULT \"\", "
             "Ricavi MONEY DEFAULT 0, Costi MONEY DEFAULT 0, Utili MONEY DEFAULT 0) ",
                "Insert Into tmp_StampaStatCostRic (TipoApparecchio,Ricavi,Costi,Utili) Values ('Cellulare', 10.5, 2.25, 8.25)",
                "Insert Into tmp_StampaStatCostRic (Ricavi) Values (1)"},
            "Select * From tmp_StampaStatCostRic Order By TipoApparecchio", {}, {"2||1|0|0", "1|Cellulare|10.5|2.25|8.25"}},
        {"table created without columns, then Add Column",
            {"CREATE TABLE Temp17", "Alter Table Temp17 Add Column Nome TEXT(20) WITH COMPRESSION DEFAULT ''",
                "ALTER TABLE Temp17 ADD COLUMN Qta INTEGER", "Insert Into Temp17 (Qta) Values (2)"},
            "Select * From Temp17", {}, {"|2"}},
        {"Alter Column as DDL text", {"ALTER TABLE TClienti Alter Column Prov Text(15) With Compression not null default ''"},
            "Select ID, Prov From TClienti Where ID = 5", {}, {"5|"}},
        {"Create View", {"Create View VistaRiparati as Select NumeroScheda From TApparecchi Where IsRiparato = True"},
            "Select Count(*) From VistaRiparati", {}, {"2"}},
        {"literals are never rewritten", {}, "Select 'It''s #2024-01-01# [x] True & + Top 1' & \"d\"", {},
            {"It's #2024-01-01# [x] True & + Top 1d"}},
        {"bound parameters", {}, "Select NomeCognome From TClienti Where ID = ? And Citta = ?", {Value(1), Value("roma")},
            {"Mario Rossi"}},
        {"LAST_INSERT_ID", {"Insert Into TMarche (Codice, Marca) Values (30, 'Apple')"},
            "Select Marca From TMarche Where ID = LAST_INSERT_ID()", {}, {"Apple"}},
        {"trailing semicolon", {}, "Select Count(*) From TMarche;", {}, {"2"}},
        {"Having without Group By, over an alias", {}, "Select Count(*) as N From TApparecchi t3 Having N >= 3", {}, {"3"}},
        {"engine DDL of the web template",
            {"CREATE TABLE IF NOT EXISTS TRicambi (`ID` INTEGER PRIMARY KEY AUTOINCREMENT, `Codice` TEXT, `PrzList1` REAL, "
             "`ID_Marca` INT)",
                "CREATE TABLE IF NOT EXISTS TRicambi (`ID` INTEGER PRIMARY KEY AUTOINCREMENT)",
                "Insert Into TRicambi (ID, Codice, PrzList1, ID_Marca) Values (7, 'ab', 1.5, 2)"},
            "Select ID, Codice, PrzList1, ID_Marca From TRicambi Where Codice = 'AB'", {}, {"7|ab|1.5|2"}},
    };
    // The table has static storage, so the reference stays valid after the call and the test can
    // loop over it directly.
    return table;
}

// Takes each construct through the same steps: open a transaction, run the setup, read the query's
// rows as text, compare, roll back. The checks are non-fatal, so one construct that fails does not
// keep the following ones from running.
TEST_P(JetConstructs, EachConstructGivesItsRows)
{
    for (const Construct& c : constructs()) {
        // Puts the construct's name into the message of a failure raised in this pass of the loop,
        // from the comparison as well as from the catch block. Without it the message would not
        // tell which row of the table it belongs to.
        SCOPED_TRACE(c.name);
        // Opened before the setup so that its changes belong to the transaction. The Delete row,
        // for example, removes client 4, whom other rows expect to find.
        db().beginTrans();
        // An error from a setup statement or from the query counts against this construct alone:
        // it is caught inside the loop, and control still reaches the rollback.
        try {
            // The setup has to be complete before the recordset is opened, since the query reads
            // what it wrote, or asks for the last inserted ID.
            for (const QString& s : c.setup) db().execute(s);
            QStringList got;
            // One forward pass is enough here. The recordset is declared inside the try block, so
            // it goes out of scope before the transaction is rolled back.
            auto rs = db().openRecordset(QString::fromUtf8(c.query), CursorType::ForwardOnly, c.params);
            // A query without rows is at eof straight away and leaves the result empty, as the row
            // that looks for a literal % in the unchanged names expects.
            for (; !rs->eof(); rs->moveNext()) {
                QStringList cells;
                // Cells are read by position, so expressions without an alias, such as Count(*) or
                // NumeroScheda + 1, need no name.
                for (int i = 0; i < rs->fieldCount(); ++i) cells << render(rs->value(i));
                got << cells.join(u'|');
            }
            // Both sides are joined into one text, so a difference in the number, order or content
            // of the rows shows up in a single message with the two full results. The translated
            // SQL is added to a failure, to show what the statement was turned into.
            EXPECT_EQ(got.join(u'\n').toStdString(), c.expected.join(u'\n').toStdString())
                << db().translate(QString::fromUtf8(c.query)).toStdString();
        } catch (const DbError& e) {
            // Reports the SQL carried by the exception, not c.query, because the statement that
            // failed may be one of the setup.
            ADD_FAILURE() << e.description().toStdString() << " / " << e.sql().toStdString();
        }
        // Reached after a match, a mismatch or a caught DbError alike. Leaving the transaction
        // open would carry one construct's changes over into the next.
        db().rollbackTrans();
    }
}

// Runs the whole table once for each entry of engines(), so an engine added to that list is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(
    Engines, JetConstructs, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
