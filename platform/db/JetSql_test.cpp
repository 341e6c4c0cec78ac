// The Jet dialect: tokenizer, date forms, translation for SQLite, DDL parse.
#include "platform/db/JetSql.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// Positions are fixed by the statement: the bracketed name is token 1, the two texts are 3 and 5,
// the date is 11 and the parameter comes last. Inside a text, brackets and # are plain content,
// and a doubled quote folds into one.
TEST(JetTokenizer, LiteralsAndNamesKeepTheirContent)
{
    const auto t = tokenizeJet("Select [Listino 1], 'It''s [x] #1#' & \"a\"\"b\" From T Where D = #2024-01-05# And p = ?");
    ASSERT_GE(t.size(), 14u);
    EXPECT_EQ(t[1].kind, TokKind::Ident);
    EXPECT_EQ(t[1].text, "Listino 1");
    EXPECT_EQ(t[3].kind, TokKind::String);
    EXPECT_EQ(t[3].text, "It's [x] #1#");
    EXPECT_EQ(t[5].kind, TokKind::String);
    EXPECT_EQ(t[5].text, "a\"b");
    EXPECT_EQ(t[11].kind, TokKind::Date);
    EXPECT_EQ(t[11].text, "2024-01-05");
    EXPECT_EQ(t.back().kind, TokKind::Param);
    for (const char* bad : {"Select 'open", "Select [open", "Select #2024", "Select (1", "Select 1)"})
        EXPECT_THROW(tokenizeJet(QString::fromLatin1(bad)), DbError) << bad;
}

TEST(JetDates, TheFormsTheHelpersProduce)
{
    // The flag decides one text: 05/03/2024 is 5 March with it and refused without it. Among the
    // other refusals, 30 February is not in the calendar, Mrz is not an English month, hour 25 is
    // no time and oggi has no separators.
    struct Case { const char* text; bool italian; const char* expected; };
    const Case cases[] = {
        {"2024-03-05", false, "2024-03-05 00:00:00"},
        {"2024/3/5", false, "2024-03-05 00:00:00"},
        {"5-Mar-2024", false, "2024-03-05 00:00:00"},
        {"31-dec-2025", false, "2025-12-31 00:00:00"},
        {"5-March-2024", false, "2024-03-05 00:00:00"},
        {"2024-03-05 18:30:15", false, "2024-03-05 18:30:15"},
        {"5-Mar-2024 7:05", false, "2024-03-05 07:05:00"},
        {"05/03/2024", true, "2024-03-05 00:00:00"},
        {"05/03/2024", false, ""},
        {"2024-02-30", false, ""},
        {"5-Mrz-2024", false, ""},
        {"2024-03-05 25:00", false, ""},
        {"oggi", false, ""},
    };
    for (const Case& c : cases) {
        const auto d = parseJetDate(QString::fromLatin1(c.text), c.italian);
        // A refused date becomes a null QString, which Qt compares equal to the empty expected
        // text, so one comparison covers both outcomes.
        EXPECT_EQ(d ? canonicalDateText(*d) : QString(), QString::fromLatin1(c.expected)) << c.text;
    }
}

// A fixed schema that lets the translation cases depend on column kinds: TClienti is the one known
// table, Data is a date, Nome a text and every other column an integer. columnKind ignores the
// table, so a column has the same kind wherever it is asked for.
class NoSchema : public SchemaInfo {
public:
    bool knowsTable(const QString& t) const override { return t.compare(QLatin1String("TClienti"), Qt::CaseInsensitive) == 0; }
    std::optional<ColumnKind> columnKind(const QString&, const QString& c) const override
    {
        if (c.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0) return ColumnKind::DateTime;
        if (c.compare(QLatin1String("Nome"), Qt::CaseInsensitive) == 0) return ColumnKind::Text;
        return ColumnKind::Integer;
    }
};

TEST(JetTranslation, SqliteText)
{
    const SqliteDialect d;
    const NoSchema schema;
    struct Case { const char* jet; const char* sqlite; };
    // Similar Jet text must come out differently by context. Attivo = True becomes IN (-1, 1) in a
    // Where but = -1 in a Set; + becomes || beside the text column Nome but stays + in ID + 1; the
    // literal '2024-01-05' gains a time beside Data and none beside Nome.
    const Case cases[] = {
        {"Select Top 3 * From TClienti Order By ID", "Select * From TClienti Order By ID LIMIT 3"},
        {"Select Distinct Top 1 ID From TClienti", "Select Distinct ID From TClienti LIMIT 1"},
        {"Select * From TClienti Where Attivo = True and X <> True", "Select * From TClienti Where Attivo IN (-1, 1) and X NOT IN (-1, 1)"},
        {"Update TClienti Set Attivo = True Where Y = False", "Update TClienti Set Attivo = -1 Where Y = 0"},
        {"Select Nome & ' ' & Citta From TClienti", "Select fx_cat(Nome, ' ', Citta) From TClienti"},
        {"Select Nome + ID From TClienti", "Select Nome || ID From TClienti"},
        {"Select ID + 1 From TClienti", "Select ID + 1 From TClienti"},
        {"Select * From TClienti Where Data >= '2024-01-05' And Nome = '2024-01-05'",
         "Select * From TClienti Where Data >= '2024-01-05 00:00:00' And Nome = '2024-01-05'"},
        {"Insert Into TClienti (Nome, Data) Values ('05/03/2024', '05/03/2024')",
         "Insert Into TClienti (Nome, Data) Values ('05/03/2024', '2024-03-05 00:00:00')"},
        {"Select Max(Val(NumDoc)), UCase(Nome) From TClienti", "Select Max(fx_val(NumDoc)), fx_ucase(Nome) From TClienti"},
        {"Select [a b].[c] From [a b]", "Select \"a b\".\"c\" From \"a b\""},
        {"Delete * From TClienti Where ID = ?", "Delete From TClienti Where ID = ?1"},
        {"Update A t1 Inner Join B t2 ON t1.K = t2.K Set t1.X = 0 Where t2.Y = 'U'",
         "Update A AS t1 Set X = 0 FROM B AS t2 WHERE (t1.K = t2.K) AND (t2.Y = 'U')"},
        {"Select 1 Mod 2, Left(Nome, 2) From TClienti", "Select 1 % 2, Left(Nome, 2) From TClienti"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateJet(QString::fromUtf8(c.jet), d, &schema).sql.toStdString(), c.sqlite) << c.jet;
    // The two statements differ only in their table: over TIgnota, which the schema does not know,
    // the result must not be marked cacheable, while the same expression over TClienti must be.
    EXPECT_FALSE(translateJet("Select Nome + 'x' From TIgnota", d, &schema).cacheable);
    EXPECT_TRUE(translateJet("Select Nome + 'x' From TClienti", d, &schema).cacheable);
}

TEST(JetDdl, ColumnsConstraintsAndDefaults)
{
    // The constraint shares the name ID with its column, and the second column is called Desc, a
    // word isJetKeyword lists, so the parser has to accept a keyword as a column name.
    const auto c = parseJetDdl("Create Table tmp_X (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,Desc TEXT(30) WITH COMPRESSION DEFAULT \"\", "
                               "Ricavi MONEY DEFAULT 0, Quando DATETIME DEFAULT #2000-01-01#, Si YESNO DEFAULT True, N LONG NOT NULL, M MEMO)");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->op, DdlCommand::Op::CreateTable);
    EXPECT_EQ(c->table, "tmp_X");
    ASSERT_EQ(c->columns.size(), 7u);
    EXPECT_EQ(c->columns[0].kind, ColumnKind::AutoIncrement);
    EXPECT_TRUE(c->columns[0].primaryKey);
    EXPECT_EQ(c->columns[1].size, 30);
    EXPECT_EQ(c->columns[1].defaultValue, Value(QString()));
    EXPECT_EQ(c->columns[2].kind, ColumnKind::Money);
    EXPECT_EQ(c->columns[3].defaultValue.toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(c->columns[4].defaultValue, Value(true));
    EXPECT_TRUE(c->columns[5].notNull);
    EXPECT_EQ(c->columns[6].kind, ColumnKind::Memo);

    // A statement already in SQLite's form: INTEGER PRIMARY KEY AUTOINCREMENT must give the same
    // kind as Jet's AUTOINCREMENT, and a TEXT without a length gets 255.
    const auto native = parseJetDdl("CREATE TABLE IF NOT EXISTS TRicambi (`ID` INTEGER PRIMARY KEY AUTOINCREMENT, `Codice` TEXT, `P` REAL, `M` INT)");
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->ifNotExists);
    EXPECT_EQ(native->columns[0].kind, ColumnKind::AutoIncrement);
    EXPECT_EQ(native->columns[1].size, 255);

    const auto alter = parseJetDdl("ALTER TABLE TClienti Alter Column PIVA Text(15) With Compression default ''");
    ASSERT_TRUE(alter);
    EXPECT_EQ(alter->op, DdlCommand::Op::AlterColumn);
    EXPECT_EQ(alter->columns[0].size, 15);
    const auto drop = parseJetDdl("DROP INDEX NumeroScheda ON TApparecchi");
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->index.table, "TApparecchi");
    // Two outcomes to keep apart: Create View and Select give an empty result, while a table
    // statement with an unknown column type or a Rename throws.
    EXPECT_FALSE(parseJetDdl("Create View V as Select 1"));
    EXPECT_FALSE(parseJetDdl("Select 1"));
    EXPECT_THROW(parseJetDdl("Create Table T (X WHATEVER)"), DbError);
    EXPECT_THROW(parseJetDdl("Alter Table T Rename To U"), DbError);
}

TEST(JetOneTableSelect, WhatAnUpdatableRecordsetAccepts)
{
    // The select list and the tail keep their source text, so the column alias N stays inside the
    // list while the table alias t is reported on its own.
    const auto s = parseOneTableSelect("Select ID, Nome as N From TClienti t Where t.ID = 5 Order By Nome");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, "TClienti");
    EXPECT_EQ(s->alias, "t");
    EXPECT_EQ(s->selectList, "ID, Nome as N");
    EXPECT_EQ(s->tail, "Where t.ID = 5 Order By Nome");
    EXPECT_EQ(parseOneTableSelect("[TImpostazioni]")->table, "TImpostazioni");
    // Joins, Distinct, a second table and grouping are all refused, and so is a statement that is
    // not a select.
    for (const char* no : {"Select * From A Left Join B ON A.ID = B.ID", "Select Distinct X From A", "Select * From A, B",
                           "Select X, Count(*) From A Group By X", "Delete From A"})
        EXPECT_FALSE(parseOneTableSelect(QString::fromLatin1(no))) << no;
}

} // namespace
