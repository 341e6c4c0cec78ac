// Imports at a shop's size, on every engine: a file of a hundred thousand lines into a
// database of a quarter of a million cards and their customers, a small one after it, and two
// files at once. Each run's statements are megabytes: nothing of a run may be refused or lost.
#include "card_import/Importazione.h"
#include "testsupport/SchemaTest.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::cardimport;

namespace {

constexpr int SchedeNegozio = 250000;
constexpr int ClientiNegozio = SchedeNegozio / 5;
const QDate Oggi(2026, 3, 10);

const std::vector<RigaMappatura> Mappatura = {
    {"Rif", "RifDocRic"},
    {"Comm", "Cod_Committente"},
    {"Cliente", "ID_Cliente"},
    {"Modello", "Modello"},
    {"Seriale", "SerialNumber"},
};

// `righe` lines with references from `prefisso`; every third customer is new ("Nuovo …"),
// the others are the shop's own ("Cliente N").
QStringList fileDi(int righe, const QString& prefisso)
{
    QStringList r{QStringLiteral("Rif;Comm;Cliente;Modello;Seriale")};
    r.reserve(righe + 1);
    for (int i = 0; i < righe; ++i) {
        const QString cliente = i % 3 == 0 ? QStringLiteral("Nuovo %1 %2").arg(prefisso).arg(i % 20000)
                                           : QStringLiteral("Cliente %1").arg(i % ClientiNegozio + 1);
        r << QStringLiteral("%1%2;Acme;%3;Galaxy S3;3569%4").arg(prefisso).arg(i).arg(cliente).arg(i, 8, 10, QChar(u'0'));
    }
    return r;
}

class ImportazioneGrande : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')");
    }
    std::unique_ptr<test::TestDatabase> nuovoDatabase(db::Engine engine) override
    {
        return std::make_unique<test::TestDatabase>(engine, test::modelloStorico(engine, SchedeNegozio, ClientiNegozio));
    }

    long long conta(const QString& sql) { return database().openAnother()->scalar(sql).toInt(); }

    // Every card's number once, the numbers one after another from the first.
    void numeriUnaVolta(long long schede)
    {
        EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi")), schede);
        EXPECT_EQ(conta(QStringLiteral("Select Count(Distinct NumeroScheda) From TApparecchi")), schede);
        EXPECT_EQ(conta(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")), schede);
    }
};

TEST_P(ImportazioneGrande, AHundredThousandLinesGoInWholeAndASmallFileAfterThem)
{
    QString stato;
    const auto scrivi = [&stato](const QString& s) { stato += s; };
    EsitoImportazione e = importaPratiche(db(), fileDi(100000, QStringLiteral("A")), Mappatura, Oggi, scrivi);
    EXPECT_EQ(e.inserite, 100000);
    e = importaPratiche(db(), fileDi(2000, QStringLiteral("B")), Mappatura, Oggi, scrivi);
    EXPECT_EQ(e.inserite, 2000);
    numeriUnaVolta(SchedeNegozio + 102000);
    // The new customers once each (20,000 names from the first file, 667 from the second),
    // the shop's own taken as they were.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TClienti")), ClientiNegozio + 20000 + 667);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi t1 Inner Join TClienti t2 On t1.ID_Cliente = t2.ID "
                                   "Where t1.RifDocRic Like 'A%' And t2.NomeCognome Like 'Cliente %'")),
        100000 - 33334);
    EXPECT_TRUE(stato.endsWith(QStringLiteral("Totale righe importate: 2000\r\n"))) << stato.right(200).toStdString();
}

// Two workstations at once: each run whole, as if one had come after the other.
TEST_P(ImportazioneGrande, TwoFilesImportedAtOnceGoInWhole)
{
    constexpr int Righe = 20000;
    EsitoImportazione altra;
    std::thread accanto([&] {
        const auto cn = database().openAnother();
        altra = importaPratiche(*cn, fileDi(Righe, QStringLiteral("B")), Mappatura, Oggi, [](const QString&) {});
    });
    const EsitoImportazione e = importaPratiche(db(), fileDi(Righe, QStringLiteral("A")), Mappatura, Oggi, [](const QString&) {});
    accanto.join();
    EXPECT_EQ(e.inserite, Righe);
    EXPECT_EQ(altra.inserite, Righe);
    numeriUnaVolta(SchedeNegozio + 2 * Righe);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TClienti")), ClientiNegozio + 2 * 6667);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportazioneGrande, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
