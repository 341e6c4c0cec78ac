// The database's maintenance at a shop's size, on every engine: the rebuild, the compaction,
// the manual copy ("Copia di BackUp") and the periodic one of a database of a quarter of a
// million cards keep every card and customer.
#include "main/frame/BackupPeriodico.h"
#include "main/frame/Manutenzione.h"
#include "shared/AvvisiDiProva.h"
#include "shared/Compattazione.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::frame;

namespace {

constexpr int SchedeNegozio = 250000;
constexpr int ClientiNegozio = SchedeNegozio / 5;

class ManutenzioneGrande : public test::SchemaTest {
protected:
    std::unique_ptr<test::TestDatabase> nuovoDatabase(db::Engine engine) override
    {
        return std::make_unique<test::TestDatabase>(engine, test::modelloStorico(engine, SchedeNegozio, ClientiNegozio));
    }

    // The cards and customers as another workstation finds them: their counts, the last
    // card's serial number, the customer of a card in the middle.
    void tuttoCome(db::Connection& c)
    {
        EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), SchedeNegozio);
        EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), ClientiNegozio);
        EXPECT_EQ(
            c.scalar(QStringLiteral("Select SerialNumber From TApparecchi Where NumeroScheda = ?"), {SchedeNegozio}).toString(),
            QStringLiteral("35%1").arg(10000000000000LL + SchedeNegozio));
        EXPECT_EQ(c.scalar(QStringLiteral("Select t2.NomeCognome From TApparecchi t1 Inner Join TClienti t2 On "
                                          "t1.ID_Cliente = t2.ID Where t1.NumeroScheda = 125001"))
                      .toString(),
            QStringLiteral("Cliente %1").arg(125000 % ClientiNegozio + 1));
    }

    const QString& cs() { return database().connectionString(); }
    QString cartella() { return database().install().root(); }
    const QDateTime adesso{QDate(2026, 12, 15), QTime(10, 0, 0)};
};

TEST_P(ManutenzioneGrande, TheRebuildKeepsEveryCardAndCustomer)
{
    const QString temporanea = database().install().path(QStringLiteral("tmp"));
    QDir().mkpath(temporanea);
    db().close(); // the rebuild and the compaction refuse a database another connection holds
    RicostruisciDatabase(cs(), cartella(), temporanea, adesso);
    const auto c = db::Connection::open(cs());
    EXPECT_TRUE(c->integrityCheck());
    tuttoCome(*c);
}

TEST_P(ManutenzioneGrande, TheCompactionKeepsEveryCardAndCustomer)
{
    test::AvvisiDiProva avvisi;
    db().close();
    EXPECT_TRUE(shared::CompattaDatabase(cs(), avvisi));
    for (const auto& m : avvisi.messaggi) ADD_FAILURE() << m.testo.toStdString();
    tuttoCome(*db::Connection::open(cs()));
}

// The manual copy and the periodic one are whole: a copy of the file opens with every card;
// a server's is its dump, which only a restore reads, so there its size is what shows.
TEST_P(ManutenzioneGrande, TheManualAndThePeriodicCopiesAreWhole)
{
    db().execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = Null"));
    const QString manuale = CopiaDatabaseInBackup(db(), cartella(), adesso);
    const QString periodica = ControllaBackupPeriodico(cs(), cartella(), [this] { return adesso.addSecs(60); });
    ASSERT_FALSE(periodica.isEmpty());
    for (const QString& copia : {manuale, periodica}) {
        SCOPED_TRACE(copia.toStdString());
        if (GetParam() == db::Engine::SQLite)
            tuttoCome(*db::Connection::open(db::ConnectionString::sqlite(copia)));
        else
            EXPECT_GT(QFileInfo(copia).size(), 4 * 1024 * 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ManutenzioneGrande, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
