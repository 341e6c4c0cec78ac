// The Jet dialect's DML: translation for SQLite, the one-table selects.
#include "platform/db/DbError.h"
#include "platform/db/JetTranslate.h"
#include "platform/db/PgDialect.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// A fixed schema that knows one table, so each expected translation depends on the statement and
// on the column names alone. A new case that needs another column kind needs its name added here.
class SchemaInfoDiProva : public SchemaInfo {
public:
    // Jet names are matched without regard to case. Any other table name is unknown, which is what
    // the cacheable checks below rely on.
    bool knowsTable(const QString& t) const override { return t.compare(QLatin1String("TClienti"), Qt::CaseInsensitive) == 0; }
    // The table name is ignored and a kind is given for whatever column is asked, never nullopt.
    // An unknown table therefore shows only through knowsTable.
    std::optional<ColumnKind> columnKind(const QString&, const QString& c) const override
    {
        // Makes text beside this column a date: '2024-01-05' becomes '2024-01-05 00:00:00', while
        // the same literal beside Nome stays as written.
        if (c.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
            return ColumnKind::DateTime;
        // A text operand turns "+" into a concatenation: Nome + ID becomes Nome || ID, while ID +
        // 1 stays a sum.
        if (c.compare(QLatin1String("Nome"), Qt::CaseInsensitive) == 0)
            return ColumnKind::Text;
        // Covers Attivo too, so its IN (-1, 1) test in the cases below is not owed to a yes/no
        // kind reported by the schema.
        return ColumnKind::Integer;
    }
};

// Whole output strings are compared, so the cases also pin down that spacing and keyword case of
// the untouched parts are kept as typed.
TEST(JetTranslation, SqliteText)
{
    const SqliteDialect d;
    const SchemaInfoDiProva schema;
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // Some rewrites depend on position. Top 3 leaves the head of the select and returns as LIMIT 3
    // after the Order By. True is a test against -1 and 1 in a Where but the single value -1 in a
    // Set. In the Insert the second value belongs to Data, so '05/03/2024' is read day first and
    // becomes 2024-03-05, while the first goes to Nome and stays text. An Update over a join moves
    // the second table to FROM and joins the ON and Where conditions with AND, each in its own
    // parentheses so that an Or inside one cannot spill into the other.
    const Case cases[] = {
        {"Select Top 3 * From TClienti Order By ID", "Select * From TClienti Order By ID LIMIT 3"},
        {"Select Distinct Top 1 ID From TClienti", "Select Distinct ID From TClienti LIMIT 1"},
        {"Select * From TClienti Where Attivo = True and X <> True",
            "Select * From TClienti Where Attivo IN (-1, 1) and X NOT IN (-1, 1)"},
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
    // The Jet text is printed on a mismatch, since the cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(translateJet(QString::fromUtf8(c.jet), d, &schema).sql.toStdString(), c.sqlite) << c.jet;
    // The meaning of "+" depends on column kinds, and this table is unknown. Keeping the result
    // would fix a choice made without the schema, even after the table has come to exist.
    EXPECT_FALSE(translateJet("Select Nome + 'x' From TIgnota", d, &schema).cacheable);
    // The same statement over a known table: the difference comes from the table, not from the
    // "+".
    EXPECT_TRUE(translateJet("Select Nome + 'x' From TClienti", d, &schema).cacheable);
}

// On PostgreSQL a Like's pattern takes the escape clause that turns the backslash into a plain
// character: right after the pattern's operand, whatever follows it; beside In, Like or
// Between the Like goes in parentheses, as Jet reads comparisons from left to right.
TEST(JetTranslation, PostgresLikeEndsWhereItsPatternDoes)
{
    const PgDialect d;
    const SchemaInfoDiProva schema;
    struct Case {
        const char* jet;
        const char* pg;
    };
    // Parentheses appear only where In follows the Like; before "=", Is Not Null or Limit the
    // clause is simply inserted. A Like that brings its own ESCAPE keeps it and gets no second
    // one. In the last case the "&" chain yields NULL only when every operand is null: with the
    // two '%' literals num_nonnulls is at least 2, so a null parameter gives '%%'.
    const Case cases[] = {
        {"Select Nome Like 'a%' As M From TClienti", "Select Nome Like 'a%' ESCAPE '' As M From TClienti"},
        {"Select ID From TClienti Where Nome Like 'a%' Is Not Null",
            "Select ID From TClienti Where Nome Like 'a%' ESCAPE '' Is Not Null"},
        {"Select ID From TClienti Where Nome Like 'a%' In (ID > 0)",
            "Select ID From TClienti Where (Nome Like 'a%' ESCAPE '') In (ID > 0)"},
        {"Select ID From TClienti Where Nome Not Like ? ESCAPE '!' In (ID > 0)",
            "Select ID From TClienti Where (Nome Not Like $1 ESCAPE '!') In (ID > 0)"},
        {"Select ID From TClienti Where Nome Like 'a%' = (ID > 0)",
            "Select ID From TClienti Where Nome Like 'a%' ESCAPE '' = (ID > 0)"},
        {"Select ID From TClienti Where Nome Like 'a%' Limit 2",
            "Select ID From TClienti Where Nome Like 'a%' ESCAPE '' Limit 2"},
        {"Select ID From TClienti Where Nome Like '%' & UCase(?) & '%' Order By ID",
            "Select ID From TClienti Where Nome Like CAST(CASE WHEN num_nonnulls('%', upper($1), '%') = 0 THEN NULL ELSE "
            "concat('%', upper($1), '%') END AS citext) ESCAPE '' Order By ID NULLS FIRST"},
    };
    for (const Case& c : cases) EXPECT_EQ(translateJet(QString::fromUtf8(c.jet), d, &schema).sql.toStdString(), c.pg) << c.jet;
}

// A Like, a comparison, Not, And or Or is Jet's -1 / 0 and the engine's own truth value once
// translated (1 / 0, a boolean): True and False beside one are the engine's TRUE and FALSE.
// A yes/no column, stored as -1 or 1 for true, keeps its test; so do a call and a subquery.
TEST(JetTranslation, TrueAndFalseBesideATruthValue)
{
    const SqliteDialect sqlite;
    const PgDialect pg;
    const SchemaInfoDiProva schema;
    // One Jet text with an expected result for each engine, as the two differ in placeholders,
    // function names and the ESCAPE clause.
    struct Case {
        const char* jet;
        const char* sqlite;
        const char* pg;
    };
    // Why -1 will not do here: SQLite gives 1 for a true comparison, so 1 = -1 would be false, and
    // PostgreSQL does not compare a boolean with an integer. Parentheses of any depth leave a
    // truth value what it is, and the constant may stand on either side or in an In list. What
    // counts is the outermost expression: Abs(ID = 1) holds a comparison but is a call, so it
    // keeps IN (-1, 1). Likewise a Case used as a Like's pattern leaves the Like a truth value,
    // while a Case compared by itself is none.
    const Case cases[] = {
        {"Select ID From TClienti Where Nome Like 'a%' = True", "Select ID From TClienti Where Nome Like 'a%' = TRUE",
            "Select ID From TClienti Where Nome Like 'a%' ESCAPE '' = TRUE"},
        {"Select ID From TClienti Where Nome Like 'a%' = False", "Select ID From TClienti Where Nome Like 'a%' = FALSE",
            "Select ID From TClienti Where Nome Like 'a%' ESCAPE '' = FALSE"},
        {"Select ID From TClienti Where Nome Like ? ESCAPE '!' <> True And ID > 1",
            "Select ID From TClienti Where Nome Like ?1 ESCAPE '!' <> TRUE And ID > 1",
            "Select ID From TClienti Where Nome Like $1 ESCAPE '!' <> TRUE And ID > 1"},
        {"Select ID From TClienti Where Nome Not Like UCase(?) != False",
            "Select ID From TClienti Where Nome Not Like fx_ucase(?1) <> FALSE",
            "Select ID From TClienti Where Nome Not Like upper($1) ESCAPE '' <> FALSE"},
        {"Select ID From TClienti Where Nome Like 'a%' In (True)", "Select ID From TClienti Where Nome Like 'a%' In (TRUE)",
            "Select ID From TClienti Where (Nome Like 'a%' ESCAPE '') In (TRUE)"},
        {"Select ID From TClienti Where Nome Like ? ESCAPE '!' Not In (False, True)",
            "Select ID From TClienti Where Nome Like ?1 ESCAPE '!' Not In (FALSE, TRUE)",
            "Select ID From TClienti Where (Nome Like $1 ESCAPE '!') Not In (FALSE, TRUE)"},
        {"Select ID From TClienti Where Not (Nome Like 'a%') = True", "Select ID From TClienti Where Not (Nome Like 'a%') = TRUE",
            "Select ID From TClienti Where Not (Nome Like 'a%' ESCAPE '') = TRUE"},
        {"Select ID From TClienti Where (ID = 1) = False Or ((Not ID > 2)) <> True",
            "Select ID From TClienti Where (ID = 1) = FALSE Or ((Not ID > 2)) <> TRUE",
            "Select ID From TClienti Where (ID = 1) = FALSE Or ((Not ID > 2)) <> TRUE"},
        {"Select (ID > 1 And Nome Is Null) = True As X From TClienti",
            "Select (ID > 1 And Nome Is Null) = TRUE As X From TClienti",
            "Select (ID > 1 And Nome Is Null) = TRUE As X From TClienti"},
        {"Select ID From TClienti Where True = (ID In (1, 2)) And False <> (Exists (Select ID From TClienti))",
            "Select ID From TClienti Where TRUE = (ID In (1, 2)) And FALSE <> (Exists (Select ID From TClienti))",
            "Select ID From TClienti Where TRUE = (ID In (1, 2)) And FALSE <> (Exists (Select ID From TClienti))"},
        // Not truth values.
        {"Select ID From TClienti Where (Attivo) = True And Attivo In (True) And Nome Like 'a%' And Attivo = False",
            "Select ID From TClienti Where (Attivo) IN (-1, 1) And Attivo In (-1) And Nome Like 'a%' And Attivo = 0",
            "Select ID From TClienti Where (Attivo) IN (-1, 1) And Attivo In (-1) And Nome Like 'a%' ESCAPE '' And Attivo = 0"},
        {"Select ID From TClienti Where Abs(ID = 1) = True And (Select Count(*) From TClienti Where ID = 1) = True",
            "Select ID From TClienti Where Abs(ID = 1) IN (-1, 1) And (Select Count(*) From TClienti Where ID = 1) IN (-1, 1)",
            "Select ID From TClienti Where Abs(ID = 1) IN (-1, 1) And (Select Count(*) From TClienti Where ID = 1) IN (-1, 1)"},
        {"Select ID From TClienti Where Nome Like Case When ID = 1 Then 'a' Else 'b' End = True And (Case When ID = 1 Then 1 "
         "End) = True",
            "Select ID From TClienti Where Nome Like Case When ID = 1 Then 'a' Else 'b' End = TRUE And (Case When ID = 1 Then 1 "
            "End) IN (-1, 1)",
            "Select ID From TClienti Where Nome Like Case When ID = 1 Then 'a' Else 'b' End ESCAPE '' = TRUE And (Case When ID = "
            "1 Then 1 End) IN (-1, 1)"},
        {"Delete From TClienti Where (ID = 1) = True Or Nome Like 'a%' = False",
            "Delete From TClienti Where (ID = 1) = TRUE Or Nome Like 'a%' = FALSE",
            "Delete From TClienti Where (ID = 1) = TRUE Or Nome Like 'a%' ESCAPE '' = FALSE"},
    };
    for (const Case& c : cases) {
        const QString jet = QString::fromUtf8(c.jet);
        EXPECT_EQ(translateJet(jet, sqlite, &schema).sql.toStdString(), c.sqlite) << c.jet;
        EXPECT_EQ(translateJet(jet, pg, &schema).sql.toStdString(), c.pg) << c.jet;
    }
}

// Where a Like's pattern ends, in tokens: the operand and nothing after it.
TEST(JetTokens, ALikesPatternIsTheOperandAfterIt)
{
    struct Case {
        const char* sql;
        const char* pattern;
    };
    // Arithmetic and concatenation carry the pattern on; a comparison, a logical word, a clause
    // keyword or a second operand with no operator between ends it. Parentheses and Case ... End
    // are taken whole, so the Then and Else inside do not end it. The last case has no operand at
    // all.
    const Case cases[] = {
        {"x Like 'a%' As y", "'a%'"},
        {"x Like ? Is Not Null", "?"},
        {"x Like 'a' & [b].c & '%' In (1)", "'a' & [b].c & '%'"},
        {"x Like UCase(y) = True", "UCase(y)"},
        {"x Like Left(y, 2) + '*' Limit 3", "Left(y, 2) + '*'"},
        {"x Like (Select n From t) Escape '!'", "(Select n From t)"},
        {"x Like Case When a Then 'b' Else 'c' End Or z", "Case When a Then 'b' Else 'c' End"},
        {"x Like -1 * 2 And z", "-1 * 2"},
        {"x Like 'a' y", "'a'"},
        {"x Like Order By", ""},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const auto t = tokenizeJet(sql);
        // Every case starts with "x Like", tokens 0 and 1, so the pattern begins at token 2. The
        // result is the index just past its last token.
        const int end = likePatternEnd(t, 2, int(t.size()));
        // Token offsets cut the pattern out of the source text, keeping its inner spacing. For "x
        // Like 'a%' As y" end is 3, and the cut runs from offset 7 to 11, the four characters
        // 'a%'. An end of 2 means no operand, hence the empty string.
        const QString pattern = end > 2 ? sql.mid(t[2].pos, t[std::size_t(end) - 1].end - t[2].pos) : QString();
        EXPECT_EQ(pattern.toStdString(), c.pattern) << c.sql;
    }
}

// Statement text cut anywhere or with an operand missing is a syntax error, never a crash
// (inputs the fuzz target once crashed on among them).
TEST(JetTranslation, BrokenStatementsAreSyntaxErrors)
{
    const SqliteDialect d;
    const SchemaInfoDiProva schema;
    // A "+" lacks an operand at the end of the text, before From, or at the head of the list; the
    // last input is plain noise.
    for (const char* jet : {"Update TClienti Set Nome = Nome + ' (' +", "Select Nome + From TClienti",
             "Select + Nome From TClienti Where Nome = 'a' +", "SeleCli WhUpdate  Set Note =0N ?C+ ' (' +"}) {
        try {
            const QString sql = translateJet(QString::fromUtf8(jet), d, &schema).sql;
            // Reached only when the broken text was translated; the SQL is printed to show what
            // was made of it.
            ADD_FAILURE() << jet << " -> " << sql.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::SyntaxError) << jet;
        }
    }
    // Nesting: the statements of the suite go a few levels deep; hostile text is bounded.
    const auto annidata = [](int livelli) {
        // annidata(2) gives "Select ((ID + 1)) From TClienti": the statement is valid at any
        // depth, so only the nesting can get it refused.
        return QStringLiteral("Select ") + QString(livelli, u'(') + QStringLiteral("ID + 1") + QString(livelli, u')')
            + QStringLiteral(" From TClienti");
    };
    EXPECT_NO_THROW(translateJet(annidata(100), d, &schema));
    // 101 is the first depth refused, right after the 100 accepted above. 20000 shows that the
    // bound stops the descent itself, since unbounded recursion could exhaust the stack and end
    // the whole test program.
    for (int livelli : {101, 20000}) {
        try {
            translateJet(annidata(livelli), d, &schema);
            ADD_FAILURE() << livelli;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::SyntaxError) << livelli;
            // The number is the same for every syntax error, so the message's wording is what
            // tells this refusal from another. Rewording it means changing this check.
            EXPECT_TRUE(e.description().contains(QStringLiteral("annidate"))) << e.description().toStdString();
        }
    }
}

// The parts come back as Jet text, cut but not translated, so the checks compare them with the
// input as typed.
TEST(JetOneTableSelect, WhatAnUpdatableRecordsetAccepts)
{
    // Has every optional part at once: a column alias, which must stay in the list, and a table
    // alias written without As.
    const auto s = parseOneTableSelect("Select ID, Nome as N From TClienti t Where t.ID = 5 Order By Nome");
    // Asserted, not merely expected, because the lines below read through the optional.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, "TClienti");
    EXPECT_EQ(s->alias, "t");
    EXPECT_EQ(s->selectList, "ID, Nome as N");
    // The tail starts with the keyword itself and holds the Order By as well, so it can follow a
    // table name unchanged.
    EXPECT_EQ(s->tail, "Where t.ID = 5 Order By Nome");
    // A bare name is accepted without a Select, and its brackets are removed.
    EXPECT_EQ(parseOneTableSelect("[TImpostazioni]")->table, "TImpostazioni");
    // In the selects a result row does not stand for exactly one row of one table: joins and lists
    // of tables combine rows, Distinct and Group By merge them. The Delete returns no rows. The
    // refusal is an empty optional, and an exception would fail the test.
    for (const char* no : {"Select * From A Left Join B ON A.ID = B.ID", "Select Distinct X From A", "Select * From A, B",
             "Select X, Count(*) From A Group By X", "Delete From A"})
        EXPECT_FALSE(parseOneTableSelect(QString::fromLatin1(no))) << no;
}

} // namespace
