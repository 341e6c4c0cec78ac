/*
 * Tests the work tables on each database engine, with messages going through the window adapter.
 * Two connections use their tables side by side, many tables are created on one connection to
 * force repeated draws, and a closed connection makes every draw fail. The clean-up is judged from
 * a new connection, by the tables that remain.
 */
#include "shared/TabelleTemporanee.h"

#include "testsupport/TestDatabase.h"

#include "platform/ui/DialogScript.h"
#include "shared/SuSchermo.h"

#include <gtest/gtest.h>
#include <set>

using namespace fx;
using namespace fx::shared;

namespace {

bool nomeValido(const QString& nome)
{
    if (!nome.startsWith(QStringLiteral("Temp")))
        return false;
    bool numero = false;
    const int n = nome.mid(4).toInt(&numero);
    // Comparing with the number's own text refuses forms that convert but are never drawn, such as
    // "Temp007".
    return numero && n >= 1 && n <= 2000 && QString::number(n) == nome.mid(4);
}

} // namespace

class TempTablesTest : public test::EngineTest {
protected:
    AvvisiFinestra finestra;
};

TEST_P(TempTablesTest, TwoConnectionsGetDistinctUsableTablesAtOnce)
{
    auto altra = database().openAnother();
    const QString prima = CreaTabellaTemporanea(db(), finestra);
    const QString seconda = CreaTabellaTemporanea(*altra, finestra);
    ASSERT_TRUE(nomeValido(prima)) << prima.toStdString();
    ASSERT_TRUE(nomeValido(seconda)) << seconda.toStdString();

    // The table comes without columns, so one has to be added before any row can go in.
    db().execute(QStringLiteral("Alter Table ") + prima + QStringLiteral(" Add Column ID_Documento INTEGER DEFAULT 0"));
    altra->execute(QStringLiteral("Alter Table ") + seconda + QStringLiteral(" Add Column ID_Documento INTEGER DEFAULT 0"));
    for (int id : {1, 2, 3})
        db().execute(
            QStringLiteral("Insert Into ") + prima + QStringLiteral(" (ID_Documento) Values (") + QString::number(id) + u')');
    altra->execute(QStringLiteral("Insert Into ") + seconda + QStringLiteral(" (ID_Documento) Values (40)"));

    // 1 + 2 + 3 gives 6 here and the single row gives 40 there: neither connection sees the
    // other's rows.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sum(ID_Documento) From ") + prima).toInt(), 6);
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Sum(ID_Documento) From ") + seconda).toInt(), 40);
    // Neither is part of the shared schema.
    EXPECT_FALSE(altra->catalog().tables().contains(prima));
    EXPECT_FALSE(db().catalog().tables().contains(seconda));

    db().execute(QStringLiteral("Drop Table ") + prima);
    EXPECT_THROW(db().scalar(QStringLiteral("Select Count(*) From ") + prima), fx::db::DbError);
    // Dropping the first table leaves the second one and its row in place.
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Count(*) From ") + seconda).toInt(), 1);
}

TEST_P(TempTablesTest, ATakenNameMakesItDrawAnotherAndNamesStayInRange)
{
    std::set<QString> nomi;
    // The tables are not dropped, so names run into each other: 150 draws out of 2000 make about
    // 150 * 149 / 2 / 2000, between 5 and 6 pairs, and the retry is almost certain to be used.
    for (int i = 0; i < 150; ++i) {
        const QString nome = CreaTabellaTemporanea(db(), finestra);
        ASSERT_TRUE(nomeValido(nome)) << nome.toStdString();
        EXPECT_TRUE(nomi.insert(nome).second) << nome.toStdString();
    }
}

TEST_P(TempTablesTest, AfterFiveHundredFailedTriesItSaysSoAndGivesEmptyText)
{
    // Set up before the call, so that the message box is recorded and can be checked below.
    ui::DialogScript script;
    // On a closed connection no table can be created, so all 500 attempts are used up.
    db().close();
    EXPECT_EQ(CreaTabellaTemporanea(db(), finestra), QString());
    // One message in all, given after the last attempt and not at each failure.
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Impossibile creare tabella temporanea."));
    EXPECT_EQ(script.last().style, int(ui::OkOnly));
}

TEST_P(TempTablesTest, TheCleanUpDropsOnlyTablesBeginningWithTempInThatCase)
{
    // The names differ in one point each: a number or a letter after "Temp", "Temp" at the end, a
    // small first letter, and no "Temp" at all.
    for (const char* nome : {"Temp17", "TempX", "TabTemp", "tempo1", "TConfig"})
        db().execute(QStringLiteral("Create Table %1 (ID_Documento INTEGER)").arg(QLatin1String(nome)));
    CancellaTabelleTemporanee(db().connectionString());
    QStringList rimaste = database().openAnother()->catalog().tables();
    rimaste.sort();
    // The sort goes by character code, capitals before small letters, which puts "TConfig" ahead
    // of "TabTemp".
    EXPECT_EQ(rimaste, (QStringList{QStringLiteral("TConfig"), QStringLiteral("TabTemp"), QStringLiteral("tempo1")}));

    db().execute(QStringLiteral("Create Table TEMP17 (ID_Documento INTEGER)"));
    CancellaTabelleTemporanee(db().connectionString());
    // Capitals throughout do not match "Temp", so this table survives the clean-up.
    EXPECT_TRUE(database().openAnother()->catalog().tableExists(QStringLiteral("TEMP17")));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, TempTablesTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
