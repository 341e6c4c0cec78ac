#include "shared/programma/AvvioSP.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/DialogScript.h"
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/AttesaFile.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/DatabaseSorvegliato.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/ServerMutoDiProva.h"
#include "testsupport/TempInstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fx::frame;

namespace {

TEST(AvvioSP, FieldsComeFromTheCedillaAndThePasswordIsDropped)
{
    const auto r = leggiRigaAvvio(fx::test::rigaAvvio(QStringLiteral("/opt/Fixora/SP/Committenti"),
        {QStringLiteral("Provider=PostgreSQL;Host=/run/pg;Password=segreta;Database=negozio"), QStringLiteral("ID_Committente=5"),
            QStringLiteral("in più")}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->strConn, QStringLiteral("Provider=PostgreSQL;Host=/run/pg;Database=negozio"));
    EXPECT_EQ(r->campo(1), r->strConn);
    EXPECT_EQ(r->campo(2), QStringLiteral("ID_Committente=5"));
    EXPECT_EQ(r->campo(3), QStringLiteral("in più"));
    EXPECT_EQ(r->campo(4), QString());
    EXPECT_EQ(r->cartellaPropria, QStringLiteral("/opt/Fixora/SP"));
    EXPECT_EQ(r->cartellaPrincipale, QStringLiteral("/opt/Fixora"));
}

TEST(AvvioSP, LinesWithoutEnoughFieldsAreRefused)
{
    struct Caso {
        QStringList argomenti;
        int minimi;
        bool accettata;
    };
    const Caso casi[] = {
        {{QStringLiteral("p")}, 2, false},
        {{QStringLiteral("p"), QStringLiteral("Provider=SQLite;Data Source=x.db")}, 2, false},
        {fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("Provider=SQLite;Data Source=x.db"), {}}), 2, true},
        {fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b")}), 3, false},
        {fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), {}}), 3, true},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(bool(leggiRigaAvvio(c.argomenti, c.minimi)), c.accettata) << c.argomenti.join(u'|').toStdString();
}

// The separator is found whatever its case.
TEST(AvvioSP, AnUpperCaseCedillaSeparatesTheFieldsToo)
{
    const QString grande = QString(QChar(0x00C7));
    const auto r = leggiRigaAvvio(
        {QStringLiteral("p"), QStringLiteral("a b") + grande + fx::test::campiAvvio({QStringLiteral("2"), QStringLiteral("3")})});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campi, (QStringList{"a b", "2", "3"}));
    EXPECT_FALSE(leggiRigaAvvio({QStringLiteral("p"), QStringLiteral("a") + grande}, 3));
}

// A program whose fields may hold "Ç" splits on "ç" alone: a line with only "Ç" has no field.
TEST(AvvioSP, ACaseSensitiveSeparatorLeavesTheUpperCaseCedillaInItsField)
{
    RegoleAvvio regole;
    regole.separatore = Qt::CaseSensitive;
    const QString grande = QString(QChar(0x00C7));
    const auto r = leggiRigaAvvio(
        fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a b"), QStringLiteral("A") + grande + QStringLiteral("1")}),
        regole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campi, (QStringList{QStringLiteral("a b"), QStringLiteral("A") + grande + QStringLiteral("1")}));
    for (const QString& riga : {grande, QStringLiteral("a b") + grande + QStringLiteral("2")})
        EXPECT_FALSE(leggiRigaAvvio({QStringLiteral("p"), riga}, regole)) << riga.toStdString();
}

// A program that starts without a separator gets every field empty; any other is refused.
TEST(AvvioSP, AnOptionalSeparatorLeavesTheFieldsEmpty)
{
    RegoleAvvio regole;
    regole.separatoreFacoltativo = true;
    const auto r = leggiRigaAvvio(
        {QStringLiteral("/opt/Fixora/SP/BolleViaggio"), QStringLiteral("Provider=SQLite;Data Source=x.db")}, regole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->strConn, QString());
    EXPECT_EQ(r->campo(1), QString());
    EXPECT_EQ(r->campo(2), QString());
    EXPECT_EQ(r->cartellaPrincipale, QStringLiteral("/opt/Fixora"));
    // With a separator the fields still count.
    regole.campiMinimi = 3;
    EXPECT_FALSE(leggiRigaAvvio(fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), {}}), regole));
    EXPECT_FALSE(leggiRigaAvvio({QStringLiteral("p"), QStringLiteral("a")}, RegoleAvvio()));
}

struct Esecuzione {
    int codice = -1;
    bool finita = false;
};

Esecuzione esegui(const QStringList& argomenti, const QString& lingua)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), lingua);
    env.insert(QStringLiteral("LANG"), lingua);
    p.setProcessEnvironment(env);
    p.start(fx::test::buildPath(AVVIO_SP_CHILD), argomenti);
    Esecuzione e;
    e.finita = p.waitForFinished(60000);
    e.codice = p.exitCode();
    return e;
}

TEST(AvvioSP, TheProgramRunsItalianWithItsFoldersWhateverTheMachine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    const Esecuzione e = esegui({fx::test::campiAvvio({QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db;Pwd=x"), uscita})},
        QStringLiteral("en_US.UTF-8"));
    ASSERT_TRUE(e.finita);
    EXPECT_EQ(e.codice, 0);
    ASSERT_TRUE(fx::test::AttendiFile(uscita));
    QFile f(uscita);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n');
    ASSERT_EQ(righe.size(), 5);
    EXPECT_EQ(righe[0], QStringLiteral("Provider=SQLite;Data Source=/tmp/a b.db"));
    const QDir propria = QFileInfo(fx::test::buildPath(AVVIO_SP_CHILD)).absoluteDir();
    EXPECT_EQ(righe[1], propria.absolutePath());
    QDir su = propria;
    su.cdUp();
    EXPECT_EQ(righe[2], su.absolutePath());
    EXPECT_EQ(righe[3], QStringLiteral("it_IT"));
    EXPECT_EQ(righe[4], QStringLiteral("1.234,50"));
}

TEST(AvvioSP, AMalformedLineEndsAtOnceWithoutRunningTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    // The connection string and the file name, but no separator between them.
    const Esecuzione e = esegui({QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db"), uscita}, QStringLiteral("C"));
    ASSERT_TRUE(e.finita);
    EXPECT_EQ(e.codice, 0);
    EXPECT_FALSE(QFile::exists(uscita));
}

// A field the program refuses ends it before anything opens the database (a real file);
// an accepted line does open it, which the watched file shows.
TEST(AvvioSP, ARefusedFieldEndsTheProgramBeforeTheDatabaseOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fx::test::DatabaseSorvegliato db(dir.filePath(QStringLiteral("FixoraDB.db")));
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    const Esecuzione rifiutata
        = esegui({fx::test::campiAvvio({db.connessione(), uscita, QStringLiteral("rifiuta")})}, QStringLiteral("C"));
    ASSERT_TRUE(rifiutata.finita);
    EXPECT_EQ(rifiutata.codice, 0);
    EXPECT_FALSE(QFile::exists(uscita));
    EXPECT_TRUE(db.intatto());

    const Esecuzione accettata
        = esegui({fx::test::campiAvvio({db.connessione(), uscita, QStringLiteral("va bene")})}, QStringLiteral("C"));
    ASSERT_TRUE(accettata.finita);
    EXPECT_EQ(accettata.codice, 0);
    EXPECT_TRUE(fx::test::AttendiFile(uscita));
    EXPECT_FALSE(db.intatto());
}

QByteArray contenuto(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failure that a handler let reach the event loop: the last trap shows it in Italian with
// the engine's words after, writes it to the command log, and the program goes on to its own
// end instead of aborting.
TEST(AvvioSP, AFailureThatEscapesAHandlerIsShownLoggedAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    const Esecuzione e = esegui(
        {fx::test::campiAvvio({QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("FixoraDB.db")),
            uscita, QStringLiteral("sfugge")})},
        QStringLiteral("C"));
    ASSERT_TRUE(e.finita);
    EXPECT_EQ(e.codice, 0);
    ASSERT_TRUE(fx::test::AttendiFile(uscita));
    const QString box = QString::fromUtf8(contenuto(uscita));
    EXPECT_TRUE(box.startsWith(QStringLiteral("3704 Errore imprevisto"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("La connessione al server del database si è interrotta"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("(no connection to the server)"))) << box.toStdString();
    // The command log is written in the shop's single-byte code page.
    const QString log = QString::fromLatin1(contenuto(dir.filePath(QStringLiteral("logcmd.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Errore imprevisto 3704 La connessione al server del database si è interrotta")))
        << log.toStdString();
}

// A server that never answers is tried once, as the main program does, and said: the
// program's own start does not try it again (another time-out before the box).
TEST(AvvioSP, ASilentServerIsTriedOnceAndSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fx::test::ServerMutoDiProva muto;
    const QString cs
        = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=fixora;User ID=negozio;Connect Timeout=2")
              .arg(muto.port());
    const QString uscita = dir.filePath(QStringLiteral("uscita.txt"));
    const Esecuzione e = esegui({fx::test::campiAvvio({cs, uscita, QStringLiteral("apri")})}, QStringLiteral("C"));
    ASSERT_TRUE(e.finita);
    EXPECT_EQ(e.codice, 1);
    EXPECT_EQ(muto.connessioni(), 1);
    EXPECT_FALSE(QFile::exists(uscita));
    QFile messaggi(uscita + QStringLiteral(".messaggi"));
    ASSERT_TRUE(messaggi.open(QIODevice::ReadOnly));
    const QStringList detti = QString::fromUtf8(messaggi.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(detti.size(), 1) << detti.join(u'\n').toStdString();
    EXPECT_TRUE(detti[0].contains(QStringLiteral("non risponde entro 2 secondi"))) << detti[0].toStdString();
}

} // namespace

// While a save waits for another workstation's write, the notice is on screen; it goes
// when the save has the database.
TEST(AvvioSP, AWaitForTheDatabaseShowsTheNotice)
{
    fx::test::TempInstall install;
    const QString cs = fx::db::ConnectionString::sqlite(install.databasePath());
    fx::db::Connection::create(cs)->execute(QStringLiteral("Create Table T (ID INTEGER)"));
    auto altra = fx::db::Connection::open(cs);
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Insert Into T (ID) Values (1)"));
    InstallaAttesaDatabase();
    struct Ripristina {
        ~Ripristina() { fx::db::setLockWaitHook({}); }
    } ripristina;
    const auto avviso = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmAttesaDatabase"))
                return qobject_cast<QLabel*>(w);
        return static_cast<QLabel*>(nullptr);
    };
    bool vistoDurante = false;
    // Runs inside the wait, once the notice has been painted; the other workstation then commits.
    QTimer::singleShot(0, [&] {
        QLabel* a = avviso();
        vistoDurante = a && a->isVisible() && a->text().contains(QStringLiteral("in uso da un'altra postazione"));
        altra->commitTrans();
    });
    auto questa = fx::db::Connection::open(cs);
    questa->writeTransaction([&] { questa->execute(QStringLiteral("Insert Into T (ID) Values (2)")); });
    EXPECT_TRUE(vistoDurante);
    EXPECT_EQ(avviso(), nullptr); // gone once the save has the database
    EXPECT_EQ(questa->scalar(QStringLiteral("Select Count(*) From T")).toInt(), 2);
}

// A server silent for the limit: the question names it, Sì waits on and No gives up.
TEST(AvvioSP, ASilentServerAsksWhetherToWaitOn)
{
    InstallaAttesaDatabase();
    struct Ripristina {
        ~Ripristina()
        {
            fx::db::setLockWaitHook({});
            fx::db::setServerSilenceHook({});
        }
    } ripristina;
    for (const auto& [risposta, attende] :
        {std::pair{fx::ui::MsgBoxResult::Yes, true}, std::pair{fx::ui::MsgBoxResult::No, false}}) {
        fx::ui::DialogScript dialoghi;
        dialoghi.answer(risposta);
        EXPECT_EQ(fx::db::keepWaitingForTheServer(60), attende);
        ASSERT_EQ(dialoghi.messages().size(), 1u);
        EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("il server non risponde da 60 secondi")));
    }
}
