#include "TabelleTemporanee.h"

#include "DatabaseDiProva.h"

#include <DialogScript.h>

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
    return numero && n >= 1 && n <= 2000 && QString::number(n) == nome.mid(4);
}

} // namespace

class TempTablesTest : public test::DatabaseDiProva {};

TEST_P(TempTablesTest, TwoConnectionsGetDistinctUsableTablesAtOnce)
{
    auto altra = apriAltra();
    const QString prima = CreaTabellaTemporanea(*cn);
    const QString seconda = CreaTabellaTemporanea(*altra);
    ASSERT_TRUE(nomeValido(prima)) << prima.toStdString();
    ASSERT_TRUE(nomeValido(seconda)) << seconda.toStdString();

    cn->execute(QStringLiteral("Alter Table ") + prima + QStringLiteral(" Add Column ID_Documento INTEGER DEFAULT 0"));
    altra->execute(QStringLiteral("Alter Table ") + seconda + QStringLiteral(" Add Column ID_Documento INTEGER DEFAULT 0"));
    for (int id : {1, 2, 3})
        cn->execute(QStringLiteral("Insert Into ") + prima + QStringLiteral(" (ID_Documento) Values (") +
                    QString::number(id) + u')');
    altra->execute(QStringLiteral("Insert Into ") + seconda + QStringLiteral(" (ID_Documento) Values (40)"));

    EXPECT_EQ(cn->scalar(QStringLiteral("Select Sum(ID_Documento) From ") + prima).toInt(), 6);
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Sum(ID_Documento) From ") + seconda).toInt(), 40);
    // Neither is part of the shared schema.
    EXPECT_FALSE(altra->catalog().tables().contains(prima));
    EXPECT_FALSE(cn->catalog().tables().contains(seconda));

    cn->execute(QStringLiteral("Drop Table ") + prima);
    EXPECT_THROW(cn->scalar(QStringLiteral("Select Count(*) From ") + prima), db::DbError);
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Count(*) From ") + seconda).toInt(), 1);
}

TEST_P(TempTablesTest, ATakenNameMakesItDrawAnotherAndNamesStayInRange)
{
    std::set<QString> nomi;
    for (int i = 0; i < 150; ++i) {
        const QString nome = CreaTabellaTemporanea(*cn);
        ASSERT_TRUE(nomeValido(nome)) << nome.toStdString();
        EXPECT_TRUE(nomi.insert(nome).second) << nome.toStdString();
    }
}

TEST_P(TempTablesTest, AfterFiveHundredFailedTriesItSaysSoAndGivesEmptyText)
{
    ui::DialogScript script;
    cn->close();
    EXPECT_EQ(CreaTabellaTemporanea(*cn), QString());
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt, QStringLiteral("Impossibile creare tabella temporanea."));
    EXPECT_EQ(script.last().style, int(ui::OkOnly));
}

TEST_P(TempTablesTest, TheCleanUpDropsOnlyTablesBeginningWithTempInThatCase)
{
    const std::vector<db::ColumnDef> colonne = {{QStringLiteral("ID_Documento"), db::ColumnKind::Integer}};
    for (const char* nome : {"Temp17", "TempX", "TabTemp", "tempo1", "TConfig"})
        cn->catalog().createTable(QString::fromLatin1(nome), colonne);
    CancellaTabelleTemporanee(cn->connectionString());
    QStringList rimaste = apriAltra()->catalog().tables();
    rimaste.sort();
    EXPECT_EQ(rimaste, (QStringList{QStringLiteral("TConfig"), QStringLiteral("TabTemp"), QStringLiteral("tempo1")}));

    cn->catalog().createTable(QStringLiteral("TEMP17"), colonne);
    CancellaTabelleTemporanee(cn->connectionString());
    EXPECT_TRUE(apriAltra()->catalog().tableExists(QStringLiteral("TEMP17")));
}

FIXORA_SU_OGNI_MOTORE(TempTablesTest);
