// The turn of the imports on a server, where a run holds it on a session of its own and its block
// of numbers on the session that writes: a run killed while it wrote leaves the two to end apart.
#include "card_import/Turno.h"

#include "card_import/FileCsv.h"
#include "platform/db/LockWait.h"
#include "shared/NumeroScheda.h"
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/UmaskDiProva.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fx::cardimport {
namespace {

const std::vector<RigaMappatura> Mappatura = {{"Rif", "RifDocRic"}, {"Comm", "Cod_Committente"}};

class TurnoSulServer : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')");
        database().exec("Update TImpostazioni Set ID_StatoRipPredefinito = 2");
    }

    void TearDown() override
    {
        db::setLockWaitHook({});
        impostaAttesaTurno(AttesaTurnoMs);
        test::SchemaTest::TearDown();
    }

    // Ends a session as the server does when its client is gone, and waits until it has ended.
    void termina(long long pid)
    {
        ASSERT_TRUE(db().scalar(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(pid)).toBool()) << pid;
    }

    // The one session of the database in a transaction with nothing running: the turn held.
    long long sessioneDelTurno()
    {
        const auto righe = database().rows("Select pid From pg_stat_activity Where datname = current_database() "
                                           "And state = 'idle in transaction'");
        EXPECT_EQ(righe.size(), 1u);
        return righe.empty() ? 0 : righe[0][0].toInt();
    }

    // Each card as "number|reference", by number.
    QStringList schede()
    {
        QStringList s;
        for (const auto& r : database().rows("Select NumeroScheda, RifDocRic From TApparecchi Order By NumeroScheda"))
            s << r[0].toString() + u'|' + r[1].toString();
        return s;
    }
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TurnoSulServer);
INSTANTIATE_TEST_SUITE_P(Engines, TurnoSulServer, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

// The killed run's turn ends first, while its write still holds its block (its session busy with
// a statement, which the server ends before it finds the client gone): the next run waits for the
// block to go, told as a wait for the other import, then numbers from the first free number.
TEST_P(TurnoSulServer, AKilledRunsBlockIsFreedBeforeTheNextRunNumbersFromTheFirstFree)
{
    impostaAttesaTurno(1);
    db::TurnLock turno(database().connectionString(), TurnoImportazioni);
    ASSERT_TRUE(turno.take());
    auto scrittura = database().openAnother();
    const long long scrive = scrittura->scalar("Select pg_backend_pid()").toInt();
    scrittura->beginTrans();
    scrittura->numberReservations()->reserve(shared::ContatoreSchede, 1, 100);
    scrittura->commitTrans();
    termina(sessioneDelTurno());
    ASSERT_EQ(db().numberReservations()->lastReserved(shared::ContatoreSchede), 100);

    int avvisi = 0;
    db::setLockWaitHook([&](bool inAttesa) { avvisi += inAttesa ? 1 : 0; });
    QString stato;
    int attese = 0;
    const EsitoImportazione e = importaPratiche(
        db(), righeCsv("Rif;Comm\r\nR1;Acme\r\nR2;Acme\r\n"), Mappatura, QDate(2026, 3, 10),
        [&](const QString& s) { stato += s; },
        [&](qsizetype fatte, qsizetype) {
            if (fatte == 0 && ++attese == 2)
                termina(scrive);
            return true;
        });
    db::setLockWaitHook({});
    EXPECT_EQ(attese, 2);
    EXPECT_FALSE(e.annullata);
    EXPECT_EQ(e.inserite, 2);
    EXPECT_EQ(schede(), (QStringList{"1|R1", "2|R2"}));
    EXPECT_EQ(stato.toStdString(), (AttesaImportazione + "\r\nTotale righe importate: 2\r\n").toStdString());
    EXPECT_EQ(avvisi, 0);
    EXPECT_EQ(shared::AnteprimaNumeroScheda(db()), 3);
}

// SQLite: the turn's file beside the database takes its permissions whatever the umask, so that
// every account that may write the database may wait its turn; one an earlier release made for
// its owner alone is widened by its owner.
TEST(TurnoSuSqlite, TheTurnsFileTakesTheDatabasesPermissions)
{
    QTemporaryDir cartella;
    const test::UmaskDiProva umask(077);
    const struct {
        const char* nome;
        mode_t database;
        mode_t filePrima; // 0: none yet
    } casi[] = {
        {"a database the group writes", 0664, 0},
        {"a database of its owner alone", 0600, 0},
        {"an earlier release's file", 0664, 0600},
    };
    int n = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = cartella.filePath(QStringLiteral("Turno%1.db").arg(++n));
        const QByteArray percorso = QFile::encodeName(file);
        const QByteArray turno = percorso + "-importazioni";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chmod(percorso.constData(), c.database), 0);
        if (c.filePrima) {
            QFile vecchio(QFile::decodeName(turno));
            ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
            vecchio.close();
            ASSERT_EQ(::chmod(turno.constData(), c.filePrima), 0);
        }
        {
            db::TurnLock blocco(db::ConnectionString::sqlite(file), TurnoImportazioni);
            EXPECT_TRUE(blocco.take());
            blocco.leave();
        }
        struct stat st { };
        ASSERT_EQ(::stat(turno.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.database) << std::oct << (st.st_mode & 07777);
    }
}

class AttesaDietroImportazione : public test::SchemaTest {
protected:
    void TearDown() override
    {
        db::setLockWaitHook({});
        test::SchemaTest::TearDown();
    }
    // The notice's texts of the waits a write on a connection of its own meets (a short wait).
    QStringList avvisiDiUnSalvataggio()
    {
        QStringList avvisi;
        db::setLockWaitHook([&](bool inAttesa) {
            frame::AttesaDatabase(inAttesa);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (inAttesa && w->objectName() == QLatin1String("frmAttesaDatabase") && w->isVisible())
                    avvisi << qobject_cast<QLabel*>(w)->text();
        });
        auto salva = db::Connection::open(database().connectionString() + QStringLiteral(";Timeout=200"));
        EXPECT_THROW(salva->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = Null")), db::DbError);
        db::setLockWaitHook({});
        return avvisi;
    }
};

INSTANTIATE_TEST_SUITE_P(Motori, AttesaDietroImportazione, testing::Values(db::Engine::SQLite), test::EngineParamName());

// A save that waits while an import of this computer writes says it waits for the import; once
// the import is over, a wait behind another writer is another workstation's save again.
TEST_P(AttesaDietroImportazione, ASavesWaitBehindThisComputersImportSaysSo)
{
    {
        auto importa = database().openAnother();
        const ScriviStato stato = [](const QString&) {};
        const Avanzamento avanti = [](qsizetype, qsizetype) { return true; };
        importazione::Turno turno(*importa, stato, avanti, 1);
        ASSERT_TRUE(turno.perLeggere());
        ASSERT_TRUE(turno.perScrivere());
        EXPECT_EQ(avvisiDiUnSalvataggio(), QStringList{frame::AttesaImportazioneSchede});
    }
    auto altra = database().openAnother();
    altra->beginWriteTrans();
    EXPECT_EQ(avvisiDiUnSalvataggio(), QStringList{frame::AttesaSalvataggio});
    altra->rollbackTrans();
}

} // namespace
} // namespace fx::cardimport
