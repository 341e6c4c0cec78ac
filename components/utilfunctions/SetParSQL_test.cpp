// The placeholder builder: each placeholder a bound value of its type, run on a real
// database, and its two messages.
#include "components/utilfunctions/SetParSQL.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace fx {
namespace {

// Fixture for the placeholder builder outside Like patterns. SetUp routes the builder's messages
// through boxes to a dialog hook that collects their prompts, then fills a two-row table; the
// tests pass statements through ids() or call the builder directly and compare rows, bound values
// or prompts.
class Placeholders : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before db() is used below.
        EngineTest::SetUp();
        // Only a pointer to the member is registered, so TearDown has to clear it before the
        // fixture is destroyed.
        SetUtilFunctionsUi(&boxes);
        // The hook captures this and answers every dialog at once with a default answer, so a
        // message is recorded without waiting for a user.
        ui::setDialogHook([this](const ui::DialogRequest& r) {
            messages << r.prompt;
            return ui::DialogAnswer{};
        });
        // The expected lists count on the automatic IDs: the first row inserted is 1, the second
        // 2.
        db().execute(QStringLiteral("Create Table TVoci (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Nome TEXT(40), "
                                    "Prezzo DOUBLE, Quando DATETIME, Attivo BIT)"));
        // The doubled quote stores O'Brien. The time of 09:07:02 lets the cases tell a date alone
        // from a date with its time.
        db().execute(QStringLiteral("Insert Into TVoci (Nome, Prezzo, Quando, Attivo) Values ('O''Brien', 2.5, "
                                    "#2024-03-05 09:07:02#, True)"));
        // Midnight of 6 March lies exactly on the upper bound of the date range case, which
        // excludes it.
        db().execute(QStringLiteral("Insert Into TVoci (Nome, Prezzo, Quando, Attivo) Values ('Rossi', 1, "
                                    "#2024-03-06#, False)"));
    }
    void TearDown() override
    {
        // Both registrations point into this fixture; left in place, a later message would reach a
        // destroyed object.
        SetUtilFunctionsUi(nullptr);
        ui::setDialogHook(nullptr);
    }
    // The IDs the statement selects once filled.
    std::vector<long long> ids(QString sql, const std::vector<Value>& values)
    {
        // The builder rewrites sql in place, which is why ids() takes it by value, and appends to
        // bound, which starts empty here.
        Params bound;
        EXPECT_TRUE(util::ApplicaParametriSQL(sql, values, bound)) << sql.toStdString();
        // On success each value has filled exactly one placeholder, so the counts agree; %s%% also
        // binds a single value, with its "%" inside it.
        EXPECT_EQ(bound.size(), values.size());
        EXPECT_FALSE(sql.contains(u'%')) << sql.toStdString();
        std::vector<long long> out;
        for (const auto& row : database().rows(sql, bound)) out.push_back(row[0].toInt());
        return out;
    }

    UtilFunctionsMsgBox boxes;
    QStringList messages;
};

TEST_P(Placeholders, EachKindIsBoundWithItsType)
{
    // Equal to the first row's Quando to the second, as the %t case needs.
    const QDateTime quando(QDate(2024, 3, 5), QTime(9, 7, 2));
    // For %2 the text "2,5" becomes 2.5 and finds row 1. The upper bound given to %$ is noon of 6
    // March, yet only its date is bound: with the time kept, row 2 at midnight would be selected
    // too. In the last case the quotes stay part of the bound text, so no name equals it and the
    // list is empty.
    struct Case {
        const char* sql;
        std::vector<Value> values;
        std::vector<long long> expected;
    } cases[] = {
        {"Select ID From TVoci Where ID = %n", {Value(2)}, {2}},
        {"Select ID From TVoci Where ID = %?", {Value(1)}, {1}},
        {"Select ID From TVoci Where Prezzo = %2", {Value("2,5")}, {1}},
        {"Select ID From TVoci Where Nome = %s", {Value("O'Brien")}, {1}},
        {"Select ID From TVoci Where Nome Like %s%% Order By ID", {Value("Ro")}, {2}},
        {"Select ID From TVoci Where Quando >= %d And Quando < %$",
            {Value(quando), Value(QDateTime(QDate(2024, 3, 6), QTime(12, 0)))}, {1}},
        {"Select ID From TVoci Where Quando = %t", {Value(quando)}, {1}},
        {"Select ID From TVoci Where Attivo = %b", {Value(false)}, {2}},
        {"Select ID From TVoci Where Nome = %s And ID = %n", {Value("x' Or '1'='1"), Value(1)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(QString::fromUtf8(c.sql), c.values), c.expected) << c.sql;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_P(Placeholders, ATimeAloneAndCharacterCodes)
{
    // The digits are read as decimal, so 082 is 82, the letter R. The statement is only compared,
    // not run: it has no column X and its name is unquoted. Having no %s, it is not read by the
    // Jet tokenizer either.
    QString sql = QStringLiteral("Select ID From TVoci Where Nome = \\082ossi And X = %o");
    Params bound;
    ASSERT_TRUE(util::ApplicaParametriSQL(sql, {Value(QDateTime(QDate(2024, 1, 2), QTime(9, 7, 2)))}, bound));
    EXPECT_EQ(sql, QStringLiteral("Select ID From TVoci Where Nome = Rossi And X = ?"));
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].toDateTime().time(), QTime(9, 7, 2));
    // %o keeps 09:07:02 but moves it to 30 December 1899, so the day given must be gone.
    EXPECT_NE(bound[0].toDateTime().date(), QDate(2024, 1, 2));
}

TEST_P(Placeholders, MoreOrFewerValuesThanPlaceholdersAreRefused)
{
    // The first value fills %n; the second finds no "%" after it, which gives the first message
    // and false.
    QString more = QStringLiteral("Select ID From TVoci Where ID = %n");
    Params bound;
    EXPECT_FALSE(util::ApplicaParametriSQL(more, {Value(1), Value(2)}, bound));
    QString fewer = QStringLiteral("Select ID From TVoci Where ID = %n Or ID = %n");
    // The refused call has already appended the value it could place, and the builder appends
    // without clearing.
    bound.clear();
    // One value fills the first %n, and the second is left over as a "%", which gives the other
    // message.
    EXPECT_FALSE(util::ApplicaParametriSQL(fewer, {Value(1)}, bound));
    EXPECT_EQ(messages,
        (QStringList{QStringLiteral("Sono stati forniti più parametri di quelli nella stringa"),
            QStringLiteral("Sono stati forniti meno parametri di quelli nella stringa")}));
}

// Runs on the engines of engines(): the table above is written only in the Jet dialect, with
// AUTOINCREMENT and dates between "#".
INSTANTIATE_TEST_SUITE_P(Engines, Placeholders, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// A text bound into a Like pattern, on every engine (MariaDB reads its own dialect).
class LikePlaceholders : public test::EngineTest {
protected:
    void SetUp() override
    {
        // As in the fixture above: base first, then the message route, then the table.
        EngineTest::SetUp();
        SetUtilFunctionsUi(&boxes);
        ui::setDialogHook([this](const ui::DialogRequest& r) {
            messages << r.prompt;
            return ui::DialogAnswer{};
        });
        // The ID is a plain number in both dialects, so the loop below sets it and the expected
        // lists can rely on it.
        db().execute(maria() ? QStringLiteral("CREATE TABLE TNomi (ID INT PRIMARY KEY, Nome VARCHAR(40))")
                             : QStringLiteral("Create Table TNomi (ID INTEGER, Nome TEXT(40))"));
        // Names in near pairs, numbered from 1, so that a wildcard left acting selects a wrong
        // row: an unescaped "a_c" would also match abc, a!c and a^c, and "50%" also 50%off. The
        // backslash and bracket names show engines that would treat those characters specially.
        const char* nomi[] = {"abc", "a_c", "500", "50%", "50%off", "C:\\dati", "C:dati", "[x]", "x", "a!c", "a^c"};
        for (std::size_t i = 0; i < std::size(nomi); ++i)
            db().execute(QStringLiteral("Insert Into TNomi (ID, Nome) Values (?, ?)"),
                {Value(qint32(i + 1)), Value(QString::fromUtf8(nomi[i]))});
    }
    void TearDown() override
    {
        SetUtilFunctionsUi(nullptr);
        ui::setDialogHook(nullptr);
    }
    bool maria() const { return GetParam() == db::Engine::MariaDB; }
    // Unlike the other fixture's ids(), this does not require the statement to be free of "%": a
    // wildcard written as \037 stays in its text.
    std::vector<long long> ids(QString sql, const std::vector<Value>& values)
    {
        Params bound;
        EXPECT_TRUE(util::ApplicaParametriSQL(sql, values, bound)) << sql.toStdString();
        std::vector<long long> out;
        for (const auto& row : database().rows(sql, bound)) out.push_back(row[0].toInt());
        return out;
    }

    UtilFunctionsMsgBox boxes;
    QStringList messages;
};

TEST_P(LikePlaceholders, ATextInALikePatternMatchesItselfAndTheStatementsWildcardsStillAct)
{
    const QString select = QStringLiteral("Select ID From TNomi Where ");
    // With "50%", %s binds "50!%" and finds only row 4; %s%% binds "50!%%", whose last "%" still
    // acts, and finds 4 and 5 but not 500. "A" finds the names in a, since Like ignores case here.
    // "5_0" becomes "5!_0" and no longer matches 500, so only the equality beside it selects a
    // row.
    struct Case {
        const char* where;
        std::vector<Value> values;
        std::vector<long long> expected;
        const char* mariaWhere = nullptr; // where MariaDB's dialect differs
    } cases[] = {
        {"Nome Like %s Order By ID", {Value("a_c")}, {2}},
        {"Nome Like %s Order By ID", {Value("50%")}, {4}},
        {"Nome Like %s%% Order By ID", {Value("50%")}, {4, 5}},
        {"Nome Like %s%% Order By ID", {Value("a_")}, {2}},
        {"Nome Like %s Order By ID", {Value("C:\\dati")}, {6}},
        {"Nome Like %s Order By ID", {Value("[x]")}, {8}},
        {"Nome Like %s Order By ID", {Value("a!c")}, {10}},
        {"Nome Like %s%% Order By ID", {Value("A")}, {1, 2, 10, 11}},
        {"Nome Not Like %s%% Order By ID", {Value("50")}, {1, 2, 6, 7, 8, 9, 10, 11}},
        // The statement's own "%" on both sides, written by its code, still a wildcard.
        {"Nome Like '\\037' & %s & '\\037' Order By ID", {Value("0%")}, {4, 5},
            "Nome Like CONCAT('\\037', %s, '\\037') Order By ID"},
        {"(Nome Like %s) Order By ID", {Value("_")}, {}},
        // A pattern that holds the first escape character takes the next.
        {"Nome Like %s & '!c' Order By ID", {Value("a")}, {10}, "Nome Like CONCAT(%s, '!c') Order By ID"},
        {"Nome Like %s ESCAPE '^' Order By ID", {Value("a^c")}, {11}},
        {"Nome Like %s ESCAPE '^' Order By ID", {Value("50%")}, {4}},
        // Outside a Like the text is compared as it is.
        {"Nome = %s Order By ID", {Value("a_c")}, {2}},
        {"Nome = %s Or Nome Like %s Order By ID", {Value("50%"), Value("a_c")}, {2, 4}},
        {"Nome Like %s Or Nome = %s Order By ID", {Value("5_0"), Value("a!c")}, {10}},
    };
    for (const Case& c : cases) {
        // Without a mariaWhere the same text serves every engine.
        const char* where = maria() && c.mariaWhere ? c.mariaWhere : c.where;
        EXPECT_EQ(ids(select + QString::fromUtf8(where), c.values), c.expected) << where;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The pattern ends where its operand does, whatever follows it: the escape clause goes right
// after it, before As, Is, In, a comparison or Limit, and the texts stay bound values.
TEST_P(LikePlaceholders, TheEscapeClauseEndsThePatternBeforeTheWordsAfterIt)
{
    // Where Is Not Null follows, both outcomes of Like pass, so the rows alone cannot show a match
    // and the filled text carries the check. For "= False" with "a" and ID < 4, rows 1 and 2 match
    // the pattern and only 3 remains.
    struct Case {
        const char* sql;
        std::vector<Value> values;
        std::vector<long long> expected; // the first column of the rows whose second is true, or of every row
        const char* filled; // the statement as the builder gives it
    } cases[] = {
        {"Select ID, Nome Like %s As Simile From TNomi Order By ID", {Value("a_c")}, {2},
            "Select ID, Nome Like ? ESCAPE '!' As Simile From TNomi Order By ID"},
        {"Select ID From TNomi Where Nome Like %s Is Not Null And ID < %n Order By ID", {Value("a_c"), Value(3)}, {1, 2},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' Is Not Null And ID < ? Order By ID"},
        {"Select ID From TNomi Where Nome Like %s In (True) Order By ID", {Value("50%")}, {4},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' In (True) Order By ID"},
        {"Select ID From TNomi Where Nome Like %s%% = True Order By ID", {Value("a_")}, {2},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' = True Order By ID"},
        {"Select ID From TNomi Where Nome Like %s%% = False And ID < %n Order By ID", {Value("a"), Value(4)}, {3},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' = False And ID < ? Order By ID"},
        {"Select ID From TNomi Where Nome Like %s <> True And ID > %n Order By ID", {Value("x"), Value(7)}, {8, 10, 11},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' <> True And ID > ? Order By ID"},
        {"Select ID From TNomi Where Nome Like %s%% Limit 1", {Value("a_")}, {2},
            "Select ID From TNomi Where Nome Like ? ESCAPE '!' Limit 1"},
        // A concatenation and a call belong to the pattern.
        {"Select ID, Nome Like %s & '\\037' As Simile From TNomi Order By ID", {Value("50%")}, {4, 5},
            "Select ID, Nome Like ? & '%' ESCAPE '!' As Simile From TNomi Order By ID"},
        {"Select ID From TNomi Where Nome Like UCase(%s) Is Not Null And ID = %n", {Value("50%"), Value(4)}, {4},
            "Select ID From TNomi Where Nome Like UCase(?) ESCAPE '!' Is Not Null And ID = ?"},
    };
    for (const Case& c : cases) {
        // The dialect change must come before the builder runs, because it searches for the %s
        // that the builder replaces with "?".
        QString sql = QString::fromUtf8(c.sql);
        // MariaDB reads its own dialect: concatenation and upper case by its functions.
        if (maria())
            sql.replace(QStringLiteral("%s & '\\037'"), QStringLiteral("CONCAT(%s, '\\037')"))
                .replace(QStringLiteral("UCase("), QStringLiteral("UPPER("));
        Params bound;
        ASSERT_TRUE(util::ApplicaParametriSQL(sql, c.values, bound)) << c.sql;
        // On MariaDB the statement may have been rewritten above, so only its rows are compared.
        if (!maria()) {
            EXPECT_EQ(sql, QString::fromUtf8(c.filled)) << c.sql;
        }
        std::vector<long long> got;
        // A single column means the Where already chose the rows; with two, the second is the
        // result of the Like itself.
        for (const auto& row : database().rows(sql, bound))
            if (row.size() < 2 || row[1].toBool())
                got.push_back(row[0].toInt());
        EXPECT_EQ(got, c.expected) << sql.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_P(LikePlaceholders, TheEscapeClauseFollowsThePatternAndTheTextsAreBound)
{
    QString sql = QStringLiteral("Select ID From TNomi Where Nome Like %s%% And ID > %n Order By ID");
    Params bound;
    ASSERT_TRUE(util::ApplicaParametriSQL(sql, {Value("5_%!"), Value(1)}, bound));
    EXPECT_EQ(sql, QStringLiteral("Select ID From TNomi Where Nome Like ? ESCAPE '!' And ID > ? Order By ID"));
    // "5_%!" becomes "5!_!%!!", the escape character being doubled too, and the "%" of %s%% is
    // added after escaping so that it still acts. The number is bound unchanged.
    EXPECT_EQ(bound, (Params{Value("5!_!%!!%"), Value(1)}));
}

// allEngines() here, since this fixture has a MariaDB form for its table and for the statements
// that need one.
INSTANTIATE_TEST_SUITE_P(
    Engines, LikePlaceholders, ::testing::ValuesIn(test::TestDatabase::allEngines()), test::EngineParamName());

} // namespace
} // namespace fx
