/*
 * Runs the program's start, Main, on a temporary installation and checks the result it returns,
 * the windows on screen, the recorded message boxes and what the database and the backup folder
 * hold afterwards. The fixture supplies the installation, a fixed clock and the dialog script; a
 * test first brings files and database to the state it needs. Main leaves jobs such as the
 * periodic copy running beside the windows, so AttendiLavoriDiAvvio has to come before a look at
 * their outcome, and processEvents before a look for a failure they report. A login is answered by
 * a timer that must be set going before Main is called.
 */
#include "main/frame/Avvio.h"
#include "main/frame/Finestre.h"
#include "main/frame/Inizio.h"
#include "main/frame/MainForm.h"
#include "main/frame/Operatori.h"
#include "main/frame/frmLogin.h"

#include "main/frame/FrameDiProva.h"
#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/schema/Creazione.h"
#include "platform/ui/DialogScript.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>

using namespace fx::frame;

namespace {

// Answers the login window that Main will open. Main does not return while that window waits, so
// the answer is armed beforehand: every 10 ms the timer looks for a visible frmLogin, and at the
// first one it fills in both fields and clicks once. One call answers one login.
void AlLogin(const QString& nome, const QString& pwd)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // This runs after AlLogin has returned, so it holds copies of the strings and of the pointer,
    // not references to them.
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<frmLogin*>(w); d && d->isVisible()) {
                // Stopped before the click, so that no later tick answers again; deleteLater,
                // because the timer is still emitting its own signal here.
                timer->stop();
                timer->deleteLater();
                d->txtNomeUtente->setText(nome);
                d->txtPwdUtente->setText(pwd);
                d->cmdLogin->click();
                return;
            }
        }
    });
    timer->start();
}

class AvvioTest : public ::testing::Test {
protected:
    ~AvvioTest() override
    {
        // This body runs before the members are destroyed, so the jobs end while the installation
        // folder and the dialog script they may use still exist.
        AttendiLavoriDiAvvio();
        ChiudiFinestrePrincipali();
    }
    // Deleting a main window closes others with it: the list is taken first, and guarded.
    static void ChiudiFinestrePrincipali()
    {
        std::vector<QPointer<MainForm>> principali;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MainForm*>(w))
                principali.emplace_back(m);
        // A window already deleted along with an earlier one reads as null here, and deleting null
        // does nothing.
        for (const auto& m : principali) delete m.data();
    }
    // Counts visible main windows only; a test that must rule out hidden ones too has to search
    // the top-level widgets itself.
    static bool FinestraPrincipaleAperta()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MainForm*>(w) && w->isVisible())
                return true;
        return false;
    }
    // Prepares a database of the current version with one operator, "admin" with password "Capo",
    // and operator management switched on, so that the next Main asks for a login.
    void databaseConOperatori()
    {
        fx::test::ReporterDiProva r;
        const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
        auto cn = fx::db::Connection::open(s);
        ModificheOperatori m;
        m.nomi[0] = QStringLiteral("admin");
        m.passwordDigitate[0] = QStringLiteral("Capo");
        SalvaOperatori(*cn, CaricaOperatori(*cn), m);
        // The last copy is dated 14 December, the day before the clock of opzioni(). 14 + 5 = 19
        // and the 15th is not past that, so a start on this database owes no copy unless the test
        // moves the date back.
        cn->execute(
            QStringLiteral("Update TImpostazioni Set GestioneOperatori = True, DataUltimoBackup = ?"), {QDate(2026, 12, 14)});
    }
    OpzioniAvvio opzioni() const
    {
        // The clock stands still at 8:00:01 on 15 December 2026, which makes the name of a copy
        // predictable: it ends in _2026_12_15_8_0_1, without leading zeros.
        return {install.root(), [] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1)); }};
    }

    fx::test::TempInstall install;
    fx::ui::DialogScript dialoghi;
};

} // namespace

TEST_F(AvvioTest, FreshInstallationStarts)
{
    // No database exists yet: this start has to create it as well as open it.
    ASSERT_FALSE(QFile::exists(install.databasePath()));
    MainForm* f = nullptr;
    // The second argument receives the main window. When the result is wrong, the first recorded
    // message box is printed as the reason.
    ASSERT_EQ(Main(opzioni(), &f), EsitoAvvio::Avviato)
        << (dialoghi.messages().empty() ? "" : dialoghi.messages()[0].toStdString());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Fixora 2016 - Prog. ver: ") + fx::schema::VersioneCorrente);
    EXPECT_TRUE(oUtilFunctions());
    EXPECT_EQ(QDir::currentPath(), QDir(install.root()).absolutePath());
    // Without operator management nobody logs in: the operator's name stays empty and the user
    // counts as administrator.
    EXPECT_TRUE(ContestoProgramma().NomeOperatoreCorrente.isEmpty());
    EXPECT_TRUE(UtenteAmministratore());
    EXPECT_EQ(ContestoProgramma().StrConnessioneCorrente, ContestoProgramma().StrConnessioneDB);
    auto cn = fx::db::Connection::open(ContestoProgramma().StrConnessioneDB);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), fx::schema::VersioneCorrente);
    // The first start finds the copy due since 2000.
    AttendiLavoriDiAvvio();
    // The copy is made by a background job, so the folder is read only after the wait above.
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files),
        QStringList({QStringLiteral("FixoraDB.db_2026_12_15_8_0_1")}));
    EXPECT_TRUE(dialoghi.messages().empty());
}

TEST_F(AvvioTest, LoginWhenOperatorsAreManaged)
{
    databaseConOperatori();
    // Empty fields, a wrong password and an unknown name with a valid password. AlLogin clicks
    // only once, so Main returning at all shows that one refused login ends the start instead of
    // leaving the window open.
    for (const auto& [nome, pwd] : {std::pair{"", ""}, std::pair{"admin", "sbagliata"}, std::pair{"ignoto", "Capo"}}) {
        AlLogin(QString::fromUtf8(nome), QString::fromUtf8(pwd));
        EXPECT_EQ(Main(opzioni()), EsitoAvvio::NessunOperatore) << nome;
        EXPECT_FALSE(FinestraPrincipaleAperta());
    }
    EXPECT_TRUE(dialoghi.messages().empty());

    // The name is matched without regard to case: "admin" was saved, "ADMIN" is typed, and the
    // context keeps the spelling that was typed.
    AlLogin(QStringLiteral("ADMIN"), QStringLiteral("Capo"));
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    EXPECT_TRUE(FinestraPrincipaleAperta());
    EXPECT_EQ(ContestoProgramma().NomeOperatoreCorrente, QStringLiteral("ADMIN"));
    // Being called "admin" gives no administrator rights to an operator who logged in.
    EXPECT_FALSE(UtenteAmministratore());
    EXPECT_TRUE(ContestoProgramma().blnGestioneOperatori);
    EXPECT_TRUE(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files).isEmpty());
}

TEST_F(AvvioTest, StartUpErrorBox)
{
    // A provider the start does not accept makes it fail at its configuration; the message must
    // name the value so that the user can find it.
    install.writeFile(QStringLiteral("database.conf"), "Provider=Access\n");
    EXPECT_EQ(Main(opzioni()), EsitoAvvio::Errore);
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.messages()[0].endsWith(QStringLiteral(" Line = 0"))) << dialoghi.messages()[0].toStdString();
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("Access")));
    // The style combines several flags, so only the bits of Critical are compared.
    EXPECT_EQ(dialoghi.last().style & fx::ui::Critical, fx::ui::Critical);
    EXPECT_FALSE(FinestraPrincipaleAperta());
}

// The main window is made while the database opens: a database the start then refuses (here a
// schema newer than this program) leaves no window behind, shown or hidden.
TEST_F(AvvioTest, RefusedDatabaseLeavesNoWindowBehind)
{
    const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
    {
        // The inner block ends the reporter's life before the database is changed and started on.
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
    }
    fx::db::Connection::open(s)->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = '9.9.9'"));
    EXPECT_EQ(Main(opzioni()), EsitoAvvio::Errore);
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("più recente di questo programma")))
        << dialoghi.messages()[0].toStdString();
    // Hidden windows count here too, so FinestraPrincipaleAperta, which sees only visible ones,
    // would not be enough.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<MainForm*>(w)) << (w->isVisible() ? "mostrata" : "nascosta");
    // The refused database keeps its version: the start must not write its own over a newer one.
    EXPECT_EQ(fx::db::Connection::open(s)->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(),
        QStringLiteral("9.9.9"));
}

TEST_F(AvvioTest, JobListFollowsTheSetting)
{
    const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
    {
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
    }
    // One entry for each opening of the job list, telling whether a main window was visible at
    // that moment. With the setting off no entry is expected, with it on exactly one, and it must
    // be true.
    std::vector<bool> principaleAllaApertura;
    Finestre::registra(Finestra::ElencoSchede, [&] { principaleAllaApertura.push_back(FinestraPrincipaleAperta()); });
    for (bool mostra : {false, true}) {
        // Each round counts only its own openings.
        principaleAllaApertura.clear();
        fx::db::Connection::open(s)->execute(QStringLiteral("Update TImpostazioni Set MostraElencoSchede = ?"), {mostra});
        ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
        EXPECT_EQ(principaleAllaApertura, mostra ? std::vector<bool>{true} : std::vector<bool>{}) << mostra;
    }
    // The registered function refers to locals of this test, so the registration must not outlast
    // them.
    Finestre::azzera();
}

// A backup place that cannot be written is said, and the program starts all the same.
TEST_F(AvvioTest, CopyThatCannotBeTakenIsSaidAndTheStartGoesOn)
{
    const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
    {
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
    }
    // A plain file takes the place of the folder. The folder's path then exists but is not a
    // directory, which is the case CopiaDatabaseInBackup turns into a DbError.
    QDir(install.path(QStringLiteral("Archivi/Backup"))).removeRecursively();
    install.writeFile(QStringLiteral("Archivi/Backup"), "non una cartella");
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    EXPECT_TRUE(FinestraPrincipaleAperta());
    AttendiLavoriDiAvvio();
    // Waiting for the job does not show its failure: the report is still queued for this thread
    // until events are processed.
    EXPECT_TRUE(dialoghi.messages().empty());
    // The failure is told by the window's loop.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("la copia di sicurezza non è stata eseguita: ")))
        << dialoghi.messages()[0].toStdString();
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("Archivi/Backup")));
    // The date is still the 1 January 2000 of a new database, so the copy stays due and the next
    // start tries again.
    EXPECT_EQ(
        fx::db::Connection::open(s)->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(),
        QDate(2000, 1, 1));
}

// A database file of zero length is refused with what to do, and left as it is.
TEST_F(AvvioTest, EmptyDatabaseFileIsRefused)
{
    // SQLite opens a file of zero length as a valid database without tables, so the start has to
    // notice this case by itself.
    install.writeFile(QStringLiteral("Archivi/FixoraDB.db"), "");
    EXPECT_EQ(Main(opzioni()), EsitoAvvio::Errore);
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("è vuoto"))) << dialoghi.messages()[0].toStdString();
    EXPECT_FALSE(FinestraPrincipaleAperta());
    // Still zero bytes: no schema was written into the file.
    EXPECT_EQ(QFileInfo(install.databasePath()).size(), 0);
}

// An installation used once, whose Archivi folder is gone before any command was logged (a share
// that did not mount), is refused with the restore message: no empty database in its place.
TEST_F(AvvioTest, ArchiviGoneAfterTheFirstStartIsRefused)
{
    // The first start creates the database and leaves the signs of use that the later ones must
    // recognise.
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    AttendiLavoriDiAvvio();
    ChiudiFinestrePrincipali();
    // Without the command log, the start has to tell from something else that the installation was
    // used.
    QFile::remove(install.path(QStringLiteral("logcmd.txt")));
    // A share that is not mounted can show as a missing folder or as an empty mount point; both
    // must be refused.
    for (const bool cartellaVuota : {false, true}) {
        SCOPED_TRACE(cartellaVuota ? "Archivi vuota" : "Archivi assente");
        // In the second round the folder is normally gone already, which removeRecursively counts
        // as success.
        ASSERT_TRUE(QDir(install.archivi()).removeRecursively());
        if (cartellaVuota) {
            ASSERT_TRUE(QDir().mkpath(install.archivi()));
        }
        // Cleared in each round, so that the count of one message below is that round's own.
        dialoghi.clear();
        EXPECT_EQ(Main(opzioni()), EsitoAvvio::Errore);
        ASSERT_EQ(dialoghi.messages().size(), 1u);
        EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("è già stata usata"))) << dialoghi.messages()[0].toStdString();
        EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("Archivi/Backup"))) << dialoghi.messages()[0].toStdString();
        // A new empty database here would hide the loss of the real one.
        EXPECT_FALSE(QFileInfo::exists(install.databasePath()));
        EXPECT_FALSE(FinestraPrincipaleAperta());
    }
}

// The copy of a big database must not hold the windows back: they are on screen while the copy
// waits, here on a clock that answers only when the test lets it.
TEST_F(AvvioTest, WindowsAreShownBeforeThePeriodicCopyIsTaken)
{
    const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
    {
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
    }
    // The job list is switched on so that the test covers it as well as the main window.
    fx::db::Connection::open(s)->execute(QStringLiteral("Update TImpostazioni Set MostraElencoSchede = True"));
    bool elencoMostrato = false;
    Finestre::registra(Finestra::ElencoSchede, [&] { elencoMostrato = true; });
    // Shared, because the clock is called by a job outside this function: its copy of the pointer
    // keeps the semaphore alive for as long as it is needed.
    auto via = std::make_shared<QSemaphore>();
    // A test that stops half-way must not leave the copy waiting for ever.
    const auto rilascia = qScopeGuard([via] { via->release(); });
    OpzioniAvvio o = opzioni();
    // ControllaBackupPeriodico reads the clock after the cleaning and before the copy, so a clock
    // that blocks holds the job just short of writing. One permit lets one reading through.
    o.orologio = [via] {
        via->acquire();
        return QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1));
    };
    ASSERT_EQ(Main(o), EsitoAvvio::Avviato);
    EXPECT_TRUE(FinestraPrincipaleAperta());
    EXPECT_TRUE(elencoMostrato);
    const QString backup = install.path(QStringLiteral("Archivi/Backup"));
    // Hidden files are listed too: a copy begun under its temporary name would show up here.
    EXPECT_TRUE(QDir(backup).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // From here the job can go on; the wait below would never end without this permit.
    via->release();
    AttendiLavoriDiAvvio();
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("FixoraDB.db_2026_12_15_8_0_1")}));
    // The date moved to the day of the clock, so the copy was recorded as well as taken.
    EXPECT_EQ(
        fx::db::Connection::open(s)->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(),
        QDate(2026, 12, 15));
    EXPECT_TRUE(dialoghi.messages().empty());
    Finestre::azzera();
}

// With operators managed the copy runs beside the login window; a program ended at the login
// still waits for a whole copy.
TEST_F(AvvioTest, CopyRunsBesideTheLoginAndIsWholeWhenNobodyLogsIn)
{
    databaseConOperatori();
    // databaseConOperatori leaves a date with no copy due. From 1 December the limit is the 6th,
    // and the 15th is past it.
    fx::db::Connection::open(fx::db::ConnectionString::sqlite(install.databasePath()))
        ->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {QDate(2026, 12, 1)});
    auto via = std::make_shared<QSemaphore>();
    // A test that stops half-way must not leave the copy waiting for ever.
    const auto rilascia = qScopeGuard([via] { via->release(); });
    OpzioniAvvio o = opzioni();
    // Holds the copy back until the login window has been seen.
    o.orologio = [via] {
        via->acquire();
        return QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1));
    };
    bool loginSenzaCopia = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The locals are captured by reference, which holds because Main runs the login inside this
    // function. AlLogin is not used here, since the folder must be looked at while the window is
    // open.
    QObject::connect(timer, &QTimer::timeout, [&, via, timer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<frmLogin*>(w); d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                // Looked at before the permit is given, otherwise the copy could already be there
                // and the result would depend on timing.
                loginSenzaCopia = QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files).isEmpty();
                // The copy is let go only now, just before the exit, so the program ends its login
                // with the copy probably still being written.
                via->release();
                d->cmdEsci->click();
                return;
            }
        }
    });
    timer->start();
    EXPECT_EQ(Main(o), EsitoAvvio::NessunOperatore);
    EXPECT_TRUE(loginSenzaCopia);
    // Main has returned without an operator, yet the job goes on: the copy is complete under its
    // final name only after this wait.
    AttendiLavoriDiAvvio();
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files),
        QStringList({QStringLiteral("FixoraDB.db_2026_12_15_8_0_1")}));
}

// The start on SQLite needs none of the server clients, the HTTP client, the phone link, the
// barcodes or the workbooks: none of them is loaded by it (each comes at its first use).
TEST_F(AvvioTest, TheStartLoadsNoLibraryOnlyLaterCommandsNeed)
{
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    AttendiLavoriDiAvvio();
    // On Linux this lists the files mapped into the process, shared libraries included.
    QFile mappe(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(mappe.open(QIODevice::ReadOnly));
    const QByteArray caricati = mappe.readAll();
    // A check on the method itself: the SQLite library is in use, so if its name were not found
    // the absences below would prove nothing.
    ASSERT_TRUE(caricati.contains("libsqlite3.so"));
    // The leading slash ties the match to the start of a file name. "/libcurl" has no ".so", so
    // that variants with a longer name are found too.
    for (const char* libreria : {"/libpq.so", "/libmariadb.so", "/libcurl", "/libgnokii.so", "/libzint.so", "/libxlsxwriter.so"})
        EXPECT_FALSE(caricati.contains(libreria)) << libreria;
}

// The PIN an older version left in clear on a card is sealed at the start, beside the windows.
TEST_F(AvvioTest, ClearSecretsAreSealedBesideTheFirstWindow)
{
    const QString s = fx::db::ConnectionString::sqlite(install.databasePath());
    {
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(s, fx::schema::VersioneCorrente, r);
    }
    // The PIN goes in by plain SQL, so it is stored as readable text.
    fx::db::Connection::open(s)->execute(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore, CodicePIN) Values (1, 'admin', '1234')"));
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    AttendiLavoriDiAvvio();
    const QString pin = fx::db::Connection::open(s)->scalar(QStringLiteral("Select CodicePIN From TApparecchi")).toString();
    EXPECT_TRUE(fx::os::SecretStore::isSealed(pin)) << pin.toStdString();
    // Sealing must not lose the value: the installation's own store gives the same PIN back.
    EXPECT_EQ(fx::os::SecretStore::forInstallation().open(pin), QStringLiteral("1234"));
    // Lets a failure queued by the background jobs reach the dialog script before the script is
    // checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialoghi.messages().empty());
}

// While another workstation holds the write lock the start reads what it needs and goes on:
// no statement of it waits for that workstation (a wait would show the notice).
TEST_F(AvvioTest, TheStartDoesNotWaitForAnotherWorkstationsWrite)
{
    // A first start creates the database and takes the copy that is due, so the second one, under
    // the lock, has none of that left to write.
    ASSERT_EQ(Main(opzioni()), EsitoAvvio::Avviato);
    AttendiLavoriDiAvvio();
    ChiudiFinestrePrincipali();
    auto altra = fx::db::Connection::open(fx::db::ConnectionString::sqlite(install.databasePath()));
    altra->beginWriteTrans();
    // The value does not change, but the statement is a write and keeps the lock with this
    // connection until the rollback.
    altra->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = VersioneSW"));
    // Counts how often the window named frmAttesaDatabase is shown, as an event filter on the
    // whole application. It returns false, so each event still reaches its receiver.
    struct Avvisi : QObject {
        int mostrati = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            mostrati += e->type() == QEvent::Show && o->objectName() == QLatin1String("frmAttesaDatabase");
            return false;
        }
    } avvisi;
    qApp->installEventFilter(&avvisi);
    // Declared after avvisi and so run before its destruction, on an early exit too.
    const auto togli = qScopeGuard([&] { qApp->removeEventFilter(&avvisi); });
    EXPECT_EQ(Main(opzioni()), EsitoAvvio::Avviato) << (dialoghi.messages().empty() ? "" : dialoghi.messages()[0].toStdString());
    EXPECT_TRUE(FinestraPrincipaleAperta());
    EXPECT_EQ(avvisi.mostrati, 0);
    // Frees the database before the fixture waits for the second start's jobs.
    altra->rollbackTrans();
}
