// The Jet dialect's DML: translation for SQLite, the one-table selects.
#include "platform/db/JetTranslate.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

class SchemaInfoDiProva : public SchemaInfo {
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
    const SchemaInfoDiProva schema;
    struct Case { const char* jet; const char* sqlite; };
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
    EXPECT_FALSE(translateJet("Select Nome + 'x' From TIgnota", d, &schema).cacheable);
    EXPECT_TRUE(translateJet("Select Nome + 'x' From TClienti", d, &schema).cacheable);
}

// Statement text cut anywhere or with an operand missing is a syntax error, never a crash
// (inputs the fuzz target once crashed on among them).
TEST(JetTranslation, BrokenStatementsAreSyntaxErrors)
{
    const SqliteDialect d;
    const SchemaInfoDiProva schema;
    for (const char* jet : {"Update TClienti Set Nome = Nome + ' (' +", "Select Nome + From TClienti",
             "Select + Nome From TClienti Where Nome = 'a' +", "SeleCli WhUpdate  Set Note =0N ?C+ ' (' +"}) {
        try {
            const QString sql = translateJet(QString::fromUtf8(jet), d, &schema).sql;
            ADD_FAILURE() << jet << " -> " << sql.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::SyntaxError) << jet;
        }
    }
    // Nesting: the statements of the suite go a few levels deep; hostile text is bounded.
    const auto annidata = [](int livelli) {
        return QStringLiteral("Select ") + QString(livelli, u'(') + QStringLiteral("ID + 1") + QString(livelli, u')')
            + QStringLiteral(" From TClienti");
    };
    EXPECT_NO_THROW(translateJet(annidata(100), d, &schema));
    for (int livelli : {101, 20000}) {
        try {
            translateJet(annidata(livelli), d, &schema);
            ADD_FAILURE() << livelli;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::SyntaxError) << livelli;
            EXPECT_TRUE(e.description().contains(QStringLiteral("annidate"))) << e.description().toStdString();
        }
    }
}

TEST(JetOneTableSelect, WhatAnUpdatableRecordsetAccepts)
{
    const auto s = parseOneTableSelect("Select ID, Nome as N From TClienti t Where t.ID = 5 Order By Nome");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, "TClienti");
    EXPECT_EQ(s->alias, "t");
    EXPECT_EQ(s->selectList, "ID, Nome as N");
    EXPECT_EQ(s->tail, "Where t.ID = 5 Order By Nome");
    EXPECT_EQ(parseOneTableSelect("[TImpostazioni]")->table, "TImpostazioni");
    for (const char* no : {"Select * From A Left Join B ON A.ID = B.ID", "Select Distinct X From A", "Select * From A, B",
                           "Select X, Count(*) From A Group By X", "Delete From A"})
        EXPECT_FALSE(parseOneTableSelect(QString::fromLatin1(no))) << no;
}

} // namespace
