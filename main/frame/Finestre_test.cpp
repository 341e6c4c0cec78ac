/*
 * Exercises the main program's windows by clicking their real widgets against a temporary
 * installation and its database. The fixture seeds two operators, replaces the starter of external
 * programs with a recorder and scripts the message and input boxes. A test then triggers buttons
 * or menu actions and checks what was asked, what was started and what reached the database. The
 * starter, the registered windows and the news window are process-wide, so the fixture's
 * destructor clears them for the next test. Tests of compaction, copy and rebuild close the
 * fixture's connection first, because a connection left open makes the maintenance refuse.
 */
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FrameDiProva.h"
#include "main/frame/Inizio.h"
#include "main/frame/MainForm.h"
#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"
#include "main/frame/Satelliti.h"
#include "main/frame/SysRoutines.h"
#include "main/frame/frmBackup.h"
#include "main/frame/frmInputBox.h"
#include "main/frame/frmLogin.h"
#include "main/frame/frmNovita.h"
#include "main/frame/frmOperatori.h"
#include "main/frame/frmRicostruzioneDatabase.h"
#include "main/frame/winHelp.h"
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/AttesaFile.h"

#include "platform/db/EngineConnection.h"
#include "platform/db/LockWait.h"
#include "platform/os/Desktop.h"
#include "platform/os/Files.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/SingleInstance.h"
#include "testsupport/RigaAvvio.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace fx::frame;
using fx::test::FrameDiProva;

namespace {

// Runs `azione` on the first visible top-level window of type D, once the modal loop shows it.
template <class D> void QuandoAperta(std::function<void(D*)> azione)
{
    // The call returns before the dialog exists, so the timer lives on the heap and does its work
    // from inside the dialog's own modal loop. That is why this must be called before the blocking
    // function that opens the dialog; called after it, the action would come too late.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                // Stopping comes before the action: the action may click something that runs
                // events again, and a timer still ticking would run it a second time. The deletion
                // is deferred because this code is running inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                azione(d);
                return;
            }
        }
    });
    timer->start();
}

// Common ground for the tests below. The connection `cn`, its string `strConn` and the folder tree
// `install` come from the base class; this class adds the operators, the recorded starts and the
// scripted dialogs.
class FinestreTest : public FrameDiProva {
protected:
    FinestreTest()
    {
        contestoDellInstallazione();
        ModificheOperatori m;
        // Slots count from 0 while the table's Codice counts from 1, so mario in slot 2 is the
        // operator with Codice 3. Slot 1 stays empty, which leaves a gap between the two names.
        m.nomi[0] = QStringLiteral("admin");
        m.passwordDigitate[0] = QStringLiteral("Capo");
        m.nomi[2] = QStringLiteral("mario");
        m.passwordDigitate[2] = QStringLiteral("m1");
        SalvaOperatori(*cn, CaricaOperatori(*cn), m);
        // Records each start instead of running anything, and returns true so that the caller
        // takes the program as started. The function holds `this`, so it must be removed before
        // the fixture goes away.
        Finestre::impostaAvviatore([this](const QString& p, const QStringList& campi, QString*) {
            avvii.push_back({p, campi});
            return true;
        });
    }
    ~FinestreTest() override
    {
        // An empty function puts the real starter back, as the test of a real start relies on too.
        Finestre::impostaAvviatore({});
        Finestre::azzera();
        // These windows outlive the test body that opened them. Left alive, they would be found by
        // `aperta` in the next test; when none was opened the pointer is null and the delete does
        // nothing.
        delete aperta<frmOperatori>();
        delete aperta<frmBackup>();
        fx::ui::SingleInstance<frmNovita>::release();
    }
    // The top-level window of the kind the main window opened; null when none is open.
    template <class W> static W* aperta()
    {
        // Unlike `QuandoAperta`, hidden windows count here as well, so a test that needs the
        // window on screen checks isVisible itself.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<W*>(w))
                return f;
        return nullptr;
    }
    void programmaInSP(const QString& nome)
    {
        // The script does nothing: with the recorder in place it is not run. It has to exist
        // because a command whose program is not in SP shows a message and does not reach the
        // starter.
        const QString p = install.writeFile(QStringLiteral("SP/") + nome, "#!/bin/sh\n");
        // Adds the owner's execute bit to the permissions the file already has.
        QFile::setPermissions(p, QFile::permissions(p) | QFile::ExeOwner);
    }

    // One entry for each recorded start, in order: the program's full path and the fields passed
    // to it. Tests clear it between commands so that a size of 1 means this command alone.
    std::vector<std::pair<QString, QStringList>> avvii;
    // Answers are queued before the code that asks. With nothing queued a request counts as
    // cancelled. requests() also holds the prompts and file pickers, while messages() holds the
    // message texts, so a prompt alone leaves messages() empty.
    fx::ui::DialogScript dialoghi;
};

} // namespace

TEST_F(FinestreTest, LoginWindow)
{
    struct Caso {
        const char* nome;
        const char* pwd;
        const char* atteso;
    };
    // The name matches whatever its case and comes back as typed, so ADMIN gives ADMIN; the
    // password is compared exactly, so capo fails where Capo passes. Empty and unknown names both
    // give an empty result.
    for (const Caso& c : {Caso{"admin", "Capo", "admin"}, Caso{"ADMIN", "Capo", "ADMIN"}, Caso{"admin", "capo", ""},
             Caso{"", "", ""}, Caso{"ignoto", "m1", ""}}) {
        frmLogin f(ContestoProgramma());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Login"));
        f.findChild<QLineEdit*>(QStringLiteral("txtNomeUtente"))->setText(QString::fromUtf8(c.nome));
        auto* pwd = f.findChild<QLineEdit*>(QStringLiteral("txtPwdUtente"));
        EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
        pwd->setText(QString::fromUtf8(c.pwd));
        f.findChild<QPushButton*>(QStringLiteral("cmdLogin"))->click();
        EXPECT_EQ(f.NomeUtenteLoggato, QString::fromUtf8(c.atteso)) << c.nome;
        // The dialog is accepted even when the login fails. A caller must look at
        // NomeUtenteLoggato, where empty means refused, and not at the dialog's result.
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    // Right name and password, but leaving by the exit button: the name must stay empty, because
    // the credentials are checked on the login button and not while typing.
    frmLogin esci(ContestoProgramma());
    esci.txtNomeUtente->setText(QStringLiteral("admin"));
    esci.txtPwdUtente->setText(QStringLiteral("Capo"));
    esci.findChild<QPushButton*>(QStringLiteral("cmdEsci"))->click();
    EXPECT_TRUE(esci.NomeUtenteLoggato.isEmpty());
    EXPECT_TRUE(dialoghi.requests().empty()); // no message for a wrong name or password
}

TEST_F(FinestreTest, RecognitionDialog)
{
    // Starting from admin makes the switch to mario visible below.
    ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("admin");
    // The action is armed first, since RiconoscimentoUtente blocks until its dialog closes. The
    // password alone identifies the operator: m1 belongs to mario, and no name is typed.
    QuandoAperta<frmInputBox>([](frmInputBox* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Riconoscimento Utente"));
        EXPECT_EQ(d->lblDescrizioneInput->text(), QStringLiteral("Codice Identificativo (Password)"));
        d->cmdOK->click(); // empty box: stays open
        EXPECT_TRUE(d->isVisible());
        d->txtInputString->setText(QStringLiteral("m1"));
        d->cmdOK->click();
    });
    EXPECT_EQ(RiconoscimentoUtente(strConn), QStringLiteral("mario"));
    EXPECT_EQ(ContestoProgramma().NomeOperatoreCorrente, QStringLiteral("mario"));

    QuandoAperta<frmInputBox>([](frmInputBox* d) {
        EXPECT_TRUE(d->txtInputString->text().isEmpty()); // a fresh dialog
        d->txtInputString->setText(QStringLiteral("Capo"));
        // A valid password is in the box on purpose: closing the dialog must ignore it, return -1
        // and leave mario as the current operator.
        d->cmdChiudi->click();
    });
    EXPECT_EQ(RiconoscimentoUtente(strConn), QStringLiteral("-1"));
    EXPECT_EQ(ContestoProgramma().NomeOperatoreCorrente, QStringLiteral("mario"));

    // An unknown password gives the same -1 as closing the dialog, so the return value does not
    // tell the two apart.
    QuandoAperta<frmInputBox>([](frmInputBox* d) {
        d->txtInputString->setText(QStringLiteral("nessuna"));
        d->cmdOK->click();
    });
    EXPECT_EQ(RiconoscimentoUtente(strConn), QStringLiteral("-1"));
}

TEST_F(FinestreTest, MasterPasswordPrompt)
{
    ImpostaPasswordMaster(*cn, QStringLiteral("Chiave"));
    // The right answer must produce the masked prompt and nothing else, hence exactly one request.
    dialoghi.answerText(QStringLiteral("Chiave"));
    EXPECT_TRUE(ChiediPasswordMaster());
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_TRUE(dialoghi.last().masked);
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Area protetta"));
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Inserire la password Master"));

    // clear() drops the requests seen so far, so that the checks after each attempt concern that
    // attempt alone.
    dialoghi.clear();
    dialoghi.cancel();
    EXPECT_FALSE(ChiediPasswordMaster());
    dialoghi.clear();
    // Differs from the stored password by the case of one letter, which is enough to be refused.
    // The error message is then the last request, after the prompt.
    dialoghi.answerText(QStringLiteral("chiave"));
    EXPECT_FALSE(ChiediPasswordMaster());
    EXPECT_EQ(dialoghi.messages(), std::vector<QString>{QStringLiteral("La password digitata non è corretta")});
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Errore"));
}

TEST_F(FinestreTest, MasterPasswordCancelRefusesEvenWhenNoneIsSet)
{
    // With no master password set, an empty answer passes. Cancelling must still refuse, so the
    // code has to tell a cancelled prompt from an empty text, and it does so without an error
    // message.
    ImpostaPasswordMaster(*cn, QString());
    dialoghi.cancel();
    EXPECT_FALSE(ChiediPasswordMaster());
    EXPECT_TRUE(dialoghi.messages().empty());
    dialoghi.clear();
    dialoghi.answerText(QString());
    EXPECT_TRUE(ChiediPasswordMaster());
}

TEST_F(FinestreTest, OperatorsEditor)
{
    frmOperatori f(ContestoProgramma());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Gestione Operatori"));
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("txtNomeUtente_2"))->text(), QStringLiteral("mario"));
    // The stored password is a hash and cannot be shown, so the box starts empty even for an
    // operator who has one. Empty for an existing operator therefore means unchanged, which the
    // last check of this test confirms.
    EXPECT_TRUE(f.findChild<QLineEdit*>(QStringLiteral("txtPwd_2"))->text().isEmpty());
    // A new name without a password is refused: one warning, and no row for luca in the table.
    f.findChild<QLineEdit*>(QStringLiteral("txtNomeUtente_5"))->setText(QStringLiteral("luca"));
    f.cmdSalva->click();
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TOperatori Where NomeOperatore = 'luca'")).toInt(), 0);

    f.findChild<QLineEdit*>(QStringLiteral("txtPwd_5"))->setText(QStringLiteral("lu"));
    f.findChild<QCheckBox*>(QStringLiteral("chkSoloProprie"))->setChecked(true);
    f.findChild<QPushButton*>(QStringLiteral("cmdSalva"))->click();
    // Slot 5 is Codice 6, one more than the index in the widget's name.
    const QString pwd = cn->scalar(QStringLiteral("Select PwdOperatore From TOperatori Where Codice = 6")).toString();
    EXPECT_TRUE(isPasswordHash(pwd));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("lu"), pwd).corretta);
    EXPECT_TRUE(cn->scalar(QStringLiteral("Select OperatoreSoloProprie From TImpostazioni")).toBool());
    // mario was saved with his password box empty and must still log in with m1: saving must not
    // overwrite his hash with an empty password.
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("mario"), QStringLiteral("m1")), QStringLiteral("mario"));
}

TEST_F(FinestreTest, MainWindowMenusAndButtons)
{
    MainForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Fixora 2016 - Prog. ver: ") + fx::schema::VersioneCorrente);
    const std::pair<const char*, const char*> voci[] = {{"mnuImpostazioni", "Opzioni"}, {"mnuBackup", "Copia Dati"},
        {"mnuRicostruzioneDatabase", "Ricostruzione Database e Indici"}, {"mnuEsci", "&Esci"},
        {"mnuTipiApparecchi", "Categorie Apparecchiature"}, {"mnuRicambiMovim", "Carico e Scarico Ricambi"},
        {"mnuUpdateDatabase", "Aggiorna Database"}, {"mnuTransitiCellulari", "Registro Movimentazione Apparecchiature"},
        {"mnuNovitaVersione", "Novità 2016 - Versione 3.3"}, {"mnuImportaSchedeDaCSV", "Import/Export Schede da CSV"}};
    // Widgets are looked up by object name, so renaming one breaks this test even if its text
    // stays the same.
    for (const auto& [nome, testo] : voci) {
        auto* a = f.findChild<QAction*>(QString::fromLatin1(nome));
        ASSERT_TRUE(a) << nome;
        EXPECT_EQ(a->text(), QString::fromUtf8(testo));
    }
    QStringList menu;
    for (QAction* a : f.menuBar()->actions()) menu << a->text();
    EXPECT_EQ(menu,
        QStringList({"&File", "&Gestione", "Magazzino Ricambi", "&SMS", "F&ixora OnLine", "&DDT",
            QStringLiteral("Novità 2016 - Versione 3.3")}));
    // The search starts from Picture1 and not from the window: the buttons must sit inside that
    // panel, which is what the window moves when it is resized.
    for (const char* b : {"cmdElencoSchede", "cmdClienti", "cmdDDT", "cmdArchivioSms", "cmdWebDatabase", "cmdCopiaDati",
             "cmdImpostazioni", "cmdUtenti", "cmdStatistiche", "cmdRicambi", "cmdMovimentiRicambi", "cmdUscita"})
        EXPECT_TRUE(f.Picture1->findChild<QPushButton*>(QString::fromLatin1(b))) << b;

    f.show();
    f.resize(1000, 800);
    // Lets the resize reach the layout before positions are read.
    QApplication::processEvents();
    const QWidget* area = f.centralWidget();
    // The panel is centred across, but down the page it leaves one sixth of the free height above
    // it. With an area 760 high and a panel 400 high, y is 360 / 6 = 60. The width uses
    // whole-number division, the height is rounded to the nearest pixel.
    EXPECT_EQ(f.Picture1->x(), (area->width() - f.Picture1->width()) / 2);
    EXPECT_EQ(f.Picture1->y(), int(std::lround((area->height() - f.Picture1->height()) / 6.0)));
}

TEST_F(FinestreTest, EverySatelliteStartsWithItsFields)
{
    MainForm f;
    // All the programs are put in place before the first command, since a missing one would give a
    // message instead of a start.
    for (const Satellite& s : Satelliti()) programmaInSP(s.programma);
    for (const Satellite& s : Satelliti()) {
        avvii.clear();
        f.azione(s.comando)->trigger();
        if (s.comando == Comando::TipiApparecchi)
            continue; // behind the master password, below
        ASSERT_EQ(avvii.size(), 1u) << s.programma.toStdString();
        EXPECT_EQ(avvii[0].first, install.path(QStringLiteral("SP/") + s.programma));
        // Two fields are passed in each case. The second is the installation folder for
        // UpdateDatabase and an empty string for the others, so the number of fields does not
        // change.
        EXPECT_EQ(avvii[0].second, QStringList({strConn, s.comando == Comando::UpdateDatabase ? install.root() : QString()}));
    }
    // The two ways to the web synchronisation start the same command line.
    avvii.clear();
    f.Picture1->findChild<QPushButton*>(QStringLiteral("cmdWebDatabase"))->click();
    f.azione(Comando::UpdateDatabase)->trigger();
    ASSERT_EQ(avvii.size(), 2u);
    EXPECT_EQ(avvii[0], avvii[1]);
    avvii.clear();
    f.mnuSchedeMaterialiRicambi_Click();
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].first, install.path(QStringLiteral("SP/PezziSchedario")));

    avvii.clear();
    // The loop above also triggered TipiApparecchi, which asked for the password without an answer
    // queued. That request is dropped here before the real attempt.
    dialoghi.clear();
    dialoghi.answerText(QString()); // no master password set: the empty answer passes
    f.azione(Comando::TipiApparecchi)->trigger();
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].first, install.path(QStringLiteral("SP/FamiglieDispositivi")));
    EXPECT_TRUE(dialoghi.messages().empty());
}

TEST_F(FinestreTest, RealStartOfASatellite)
{
    // Removes the recorder, so this test launches a real process.
    Finestre::impostaAvviatore({});
    const QString esito = install.path(QStringLiteral("campi.txt"));
    // The script writes its first argument with no newline added, so the file holds exactly the
    // bytes received. Writing to a .tmp name in the same folder and then renaming keeps a reader
    // from seeing half a file.
    install.writeFile(QStringLiteral("SP/Vettori"),
        "#!/bin/sh\nprintf '%s' \"$1\" > '" + esito.toUtf8() + ".tmp' && mv '" + esito.toUtf8() + ".tmp' '" + esito.toUtf8()
            + "'\n");
    // Sets the whole permission set this time. Read is needed along with execute, because the
    // shell has to read the script to run it.
    QFile::setPermissions(install.path(QStringLiteral("SP/Vettori")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Spaces, quotes and a command substitution in the string: it must arrive unchanged as part of
    // one argument. If the start went through a shell, the text would be split or expanded and the
    // comparison below would fail.
    ContestoProgramma().StrConnessioneDB = QStringLiteral("Provider=SQLite;Data Source=/a b/$(rm -rf x);'q'");
    MainForm f;
    f.azione(Comando::Vettori)->trigger();
    // The stand-in renames its output into place: once the file is there it is whole.
    ASSERT_TRUE(fx::test::AttendiFile(esito));
    QFile file(esito);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), fx::test::campiAvvio({ContestoProgramma().StrConnessioneDB, {}}));
}

TEST_F(FinestreTest, MissingProgramShowsAMessageAndNothingCloses)
{
    MainForm f;
    f.show();
    // SP is left empty. The message names the program's file, BolleViaggio, and the start stops
    // before the recorder is reached.
    f.azione(Comando::DocumentiTrasporto)->trigger();
    EXPECT_TRUE(avvii.empty());
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_EQ(dialoghi.messages()[0], QStringLiteral("Programma non trovato: BolleViaggio"));
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Errore"));
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FinestreTest, WindowsOfOtherSubsystems)
{
    MainForm f;
    // Nothing is registered for these two windows yet, so each command gives the same notice that
    // the function is not available.
    f.azione(Comando::ClientiElenco)->trigger();
    f.azione(Comando::Marchi)->trigger();
    EXPECT_EQ(dialoghi.messages(), std::vector<QString>(2, kFunzioneNonDisponibile));

    int clienti = 0;
    std::vector<ParametriDescrizioni> descrizioni;
    // Both functions refer to this test's local variables. The fixture's destructor clears the
    // registrations, so no later test can call them.
    Finestre::registra(Finestra::ClientiElenco, [&] { ++clienti; });
    Finestre::registraDescrizioni([&](const ParametriDescrizioni& p) {
        descrizioni.push_back(p);
        return true;
    });
    dialoghi.clear();
    f.Picture1->findChild<QPushButton*>(QStringLiteral("cmdClienti"))->click();
    // Three commands share one description window and differ in the parameters they pass. The
    // entries recorded follow the order of the triggers: brands, locations, jobs.
    f.azione(Comando::Marchi)->trigger();
    f.azione(Comando::ArchivioUbicazioni)->trigger();
    f.azione(Comando::Lavorazioni)->trigger();
    EXPECT_EQ(clienti, 1);
    ASSERT_EQ(descrizioni.size(), 3u);
    EXPECT_EQ(descrizioni[0].pblTitoloFinestra, QStringLiteral("Gestione Marchi degli apparecchi"));
    EXPECT_EQ(descrizioni[0].pblNomeCampoDescrizione, QStringLiteral("Marca"));
    EXPECT_EQ(descrizioni[1].pblTitoloFrame, QStringLiteral("Elenco Ubicazioni delle Apparecchiature"));
    EXPECT_EQ(descrizioni[2].pblNomeTabella, QStringLiteral("TLavorazioni"));
    EXPECT_EQ(descrizioni[2].pblNomeCampoCodice, QStringLiteral("Codice"));
    EXPECT_TRUE(dialoghi.messages().empty());
}

TEST_F(FinestreTest, CopyAndCompactionAreTheAdministrators)
{
    int chiusure = 0;
    // Each window is registered with an opener that does nothing and a closer that counts, so
    // `chiusure` shows how many open windows a command tried to close.
    for (Finestra w : {Finestra::ArchivioSms, Finestra::Scheda, Finestra::ElencoSchede})
        Finestre::registra(
            w, [] {}, [&] { ++chiusure; });
    ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("mario");
    MainForm f;
    f.Picture1->findChild<QPushButton*>(QStringLiteral("cmdCopiaDati"))->click();
    f.azione(Comando::CompattaDatabase)->trigger();
    f.azione(Comando::RicostruzioneDatabase)->trigger();
    // This fourth command adds no message to the three expected below, and it starts nothing.
    f.azione(Comando::ParametriPosta)->trigger();
    EXPECT_EQ(dialoghi.messages(),
        (std::vector<QString>{QStringLiteral("Solo l'Amministratore può Copiare il Database."),
            QStringLiteral("Solo l'amministratore può compattare il database."),
            MessaggioRifiuto(Comando::RicostruzioneDatabase)}));
    // The refusal must come before any window is closed; otherwise a refused operator would still
    // lose the windows open at that moment.
    EXPECT_EQ(chiusure, 0);
    EXPECT_EQ(aperta<frmBackup>(), nullptr);
    EXPECT_TRUE(avvii.empty());

    // The same main window is used after changing the operator, so the right must be checked at
    // each command and not once when the window is built.
    ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("admin");
    dialoghi.clear();
    f.azione(Comando::Backup)->trigger();
    // The copy closes all three registered windows before its own opens.
    EXPECT_EQ(chiusure, 3);
    EXPECT_TRUE(dialoghi.messages()[0].startsWith(QStringLiteral("Prima di eseguire la copia dei dati")));
    ASSERT_NE(aperta<frmBackup>(), nullptr);
    EXPECT_TRUE(aperta<frmBackup>()->isVisible());
}

TEST_F(FinestreTest, CompactionCommand)
{
    // Compaction needs the file to itself. With `cn` still open it would be refused, as the test
    // on maintenance waits shows.
    cn.reset();
    MainForm f;
    f.azione(Comando::CompattaDatabase)->trigger();
    EXPECT_EQ(dialoghi.messages(), std::vector<QString>{QStringLiteral("Compattazione eseguita")});
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Fine"));
    // Compaction leaves one file in the backup folder, and exactly one.
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files).size(), 1);
}

TEST_F(FinestreTest, ManualCopyWindow)
{
    const QString cartella = install.path(QStringLiteral("copie"));
    QDir().mkpath(cartella);
    cn.reset();
    frmBackup f(ContestoProgramma());
    // A fixed clock makes the name of the copy predictable. Month, day, hour and minute are
    // written without leading zeros, so 05:07 becomes _5_7, and the seconds are not used.
    f.orologio = [] { return QDateTime(QDate(2026, 12, 14), QTime(5, 7, 9)); };
    f.txtCartellaBackup->setText(cartella);
    f.findChild<QPushButton*>(QStringLiteral("cmdSfoglia"))->click(); // cancelled: the folder stays
    EXPECT_EQ(f.txtCartellaBackup->text(), cartella);
    EXPECT_EQ(dialoghi.last().kind, fx::ui::DialogRequest::Kind::Folder);
    dialoghi.clear();
    f.findChild<QPushButton*>(QStringLiteral("cmdEsegui"))->click();
    EXPECT_TRUE(QFile::exists(cartella + QStringLiteral("/FixoraDB.db2026_12_14_5_7")));
    EXPECT_EQ(f.lblMessaggioAttesa->text(), QStringLiteral("Copia Completata"));
    EXPECT_EQ(dialoghi.messages(), std::vector<QString>{QStringLiteral("Copia e compattazione eseguita!")});
    // `cn` was closed for the copy, so the date is read through a new connection. It must come
    // from the window's clock and not from the system's.
    auto c = fx::db::Connection::open(strConn);
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(), QDate(2026, 12, 14));
}

// The copy proposes a folder that exists, and a destination it cannot write is named as
// such: nothing is copied, compacted or dated.
TEST_F(FinestreTest, ManualCopyProposesAnExistingFolderAndNamesOneItCannotWrite)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // Sets an environment variable and puts the earlier value back when the scope ends, even when
    // an ASSERT leaves the test early. HOME and the configuration folder both move, because a
    // user's own settings there may name another desktop folder.
    struct Ambiente {
        const char* nome;
        QByteArray prima;
        // The earlier value is read in the initialiser list, before the body overwrites the
        // variable.
        explicit Ambiente(const char* n, const QString& valore) : nome(n), prima(qgetenv(n)) { qputenv(n, valore.toUtf8()); }
        ~Ambiente()
        {
            // A null value means that the variable was not set at all, which is different from set
            // but empty, so it is unset again.
            if (prima.isNull())
                qunsetenv(nome);
            else
                qputenv(nome, prima);
        }
    } home("HOME", casa.path()), config("XDG_CONFIG_HOME", casa.filePath(QStringLiteral(".config")));
    EXPECT_EQ(CartellaCopiaProposta(), casa.path()); // no desktop folder
    QDir(casa.path()).mkdir(QStringLiteral("Desktop"));
    EXPECT_EQ(CartellaCopiaProposta(), casa.filePath(QStringLiteral("Desktop")));

    // The date before the attempts, to be compared at the end: a copy that failed must not count
    // as the latest one.
    const QVariant datata = cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime();
    cn.reset();
    frmBackup f(ContestoProgramma());
    EXPECT_EQ(f.txtCartellaBackup->text(), casa.filePath(QStringLiteral("Desktop")));
    install.writeFile(QStringLiteral("un-file"), "x");
    // Two ways a destination can be unusable: a folder that is missing and a plain file where a
    // folder is expected. Both must give one error that names the path.
    for (const QString& cartella : {install.path(QStringLiteral("non-esiste")), install.path(QStringLiteral("un-file"))}) {
        dialoghi.clear();
        f.txtCartellaBackup->setText(cartella);
        f.cmdEsegui->click();
        ASSERT_EQ(dialoghi.messages().size(), 1u) << cartella.toStdString();
        EXPECT_TRUE(dialoghi.messages()[0].startsWith(QStringLiteral("Impossibile scrivere nella cartella ") + cartella + ':'))
            << dialoghi.messages()[0].toStdString();
        EXPECT_EQ(dialoghi.last().title, QStringLiteral("Errore"));
        EXPECT_TRUE(f.lblMessaggioAttesa->isHidden());
    }
    // The failed attempt must not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(install.path(QStringLiteral("non-esiste"))));
    auto c = fx::db::Connection::open(strConn);
    EXPECT_EQ(QVariant(c->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime()), datata);
}

TEST_F(FinestreTest, RebuildWindow)
{
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (12, 'Rossi')"));
    // Another program's text holding the NUL character: kept without it, and told.
    dynamic_cast<fx::db::EngineConnection&>(*cn).executeEngine(
        QStringLiteral("INSERT INTO TClienti (ID, NomeCognome) VALUES (13, 'Ve' || char(0) || 'rdi')"), {}, nullptr);
    // A temporary folder of its own: the rebuild's work files must all be gone from it after.
    QTemporaryDir temporanea;
    ASSERT_TRUE(temporanea.isValid());
    const QByteArray tmpdirPrima = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
    // Runs on every way out, including a failed ASSERT. It is declared after the temporary folder,
    // so TMPDIR is put back before that folder is removed.
    const auto ripristina = qScopeGuard([&] {
        if (tmpdirPrima.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirPrima);
    });
    // The live file's bytes, its log written into it first.
    const auto fileVivo = [&] {
        QFile file(install.databasePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // SQLite may keep recent changes in a separate log file. The checkpoint moves them into the
    // main file and empties the log; without it the byte comparison would depend on what happened
    // to be written back already.
    cn->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray prima = fileVivo();
    frmRicostruzioneDatabase f(ContestoProgramma());
    f.show();
    QApplication::processEvents();
    f.cmdEsegui->click(); // cn still open: refused, nothing changed
    EXPECT_EQ(dialoghi.messages().size(), 1u);
    // The live file is the same, untouched: both buttons are back for a try once the other
    // connection is closed.
    cn->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Compared with == inside EXPECT_TRUE, so a failure does not print the whole database.
    EXPECT_TRUE(fileVivo() == prima);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = 12")).toString(), QStringLiteral("Rossi"));
    EXPECT_TRUE(f.cmdEsegui->isEnabled());
    EXPECT_TRUE(f.cmdChiudi->isEnabled());
    EXPECT_TRUE(f.LabelAttendere->isHidden());
    // With the last connection closed, the same window is used again: a refusal must leave it
    // ready for a second attempt.
    cn.reset();
    dialoghi.clear();
    f.cmdEsegui->click();
    EXPECT_TRUE(dialoghi.messages().empty()) << (dialoghi.messages().empty() ? "" : dialoghi.messages()[0].toStdString());
    EXPECT_EQ(f.LabelAttendere->text(),
        QStringLiteral("Ricostruzione dati completata.\n\nValori corretti per conservare le righe:\nTabella TClienti, la riga "
                       "con ID 13: dal campo NomeCognome è stato tolto il carattere NUL, che un testo non può contenere."));
    // The window grew for the line below its explanation, which stays whole.
    QApplication::processEvents();
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // smaller label would cut the explanation.
    EXPECT_GE(f.LabelScopoProgramma->height(), f.LabelScopoProgramma->heightForWidth(f.LabelScopoProgramma->width()));
    EXPECT_GE(f.LabelAttendere->height(), f.LabelAttendere->sizeHint().height());
    EXPECT_TRUE(f.rect().contains(f.LabelAttendere->geometry()));
    // bottom() is the last row inside a rectangle: a label at y 10 and 40 high ends at 49, and the
    // first free row is 50.
    EXPECT_GE(f.LabelAttendere->y(), f.LabelScopoProgramma->geometry().bottom());
    // After a successful rebuild it cannot be run again from this window; closing it is what
    // remains.
    EXPECT_FALSE(f.cmdEsegui->isEnabled());
    EXPECT_TRUE(f.cmdChiudi->isEnabled());
    auto c = fx::db::Connection::open(strConn);
    EXPECT_EQ(c->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = 12")).toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = 13")).toString(), QStringLiteral("Verdi"));
    // Hidden entries are listed too, so a leftover file whose name starts with a dot is also
    // caught.
    const QStringList lasciati = QDir(fx::os::privateTempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_TRUE(lasciati.isEmpty()) << lasciati.join(u' ').toStdString();
}

// The compaction and the rebuild wait for the file alone: their notice says they wait for the
// suite's other programs, and the refusal where the file is held elsewhere and what to close.
TEST_F(FinestreTest, TheMaintenanceWaitsSayTheyWaitForTheOtherPrograms)
{
    Contesto& contesto = ContestoProgramma();
    // The file is held on purpose: a short wait for it.
    contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = strConn + QStringLiteral(";Timeout=200");
    ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("admin");
    // `cn` stays open through both cases: it is the other connection that the compaction and the
    // rebuild run up against.
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), 0);
    QStringList avvisi;
    // Called with true when a wait begins and with false when it ends. AttesaDatabase runs first
    // so that its notice is already on screen when the text is read.
    fx::db::setLockWaitHook([&](bool inAttesa) {
        AttesaDatabase(inAttesa);
        if (!inAttesa)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmAttesaDatabase") && w->isVisible())
                avvisi << qobject_cast<QLabel*>(w)->text();
    });
    // The hook refers to `avvisi`. This guard is declared after it, so it runs first and removes
    // the hook while the list still exists.
    const auto togli = qScopeGuard([] { fx::db::setLockWaitHook({}); });
    // The same advice is part of both refusals: the compaction puts it at the end of its message,
    // the rebuild at the start.
    const QString qui = QStringLiteral("Il database è aperto su un'altra postazione, o in un'altra finestra di questo "
                                       "programma: chiudere Fixora sulle altre postazioni e le altre finestre di questo "
                                       "programma, poi riprovare.");
    const struct {
        const char* caso;
        std::function<void()> esegui;
        QString rifiuto;
    } casi[] = {
        {"compaction",
            [] {
                MainForm f;
                f.azione(Comando::CompattaDatabase)->trigger();
            },
            QStringLiteral("Impossibile compattare il database: è aperto da un'altra connessione. Il file non è stato "
                           "modificato.\r\nErrore grave durante la compattazione. ")
                + qui},
        {"rebuild",
            [] {
                frmRicostruzioneDatabase f(ContestoProgramma());
                f.cmdEsegui->click();
            },
            qui + QStringLiteral(" Il database non è stato modificato.")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        avvisi.clear();
        dialoghi.clear();
        c.esegui();
        // Joining checks the number as well as the text: no notice gives an empty string and two
        // give the text twice with a bar between, and both fail.
        EXPECT_EQ(avvisi.join(u'|').toStdString(), AttesaAltriProgrammi.toStdString());
        ASSERT_FALSE(dialoghi.messages().empty());
        EXPECT_TRUE(dialoghi.messages()[0].contains(c.rifiuto)) << dialoghi.messages()[0].toStdString();
    }
    // Any other wait is another workstation's save again.
    avvisi.clear();
    {
        // One connection holds the write transaction while the other tries to write, waits its
        // short time and throws. After two maintenance runs the notice must be the ordinary one,
        // so neither run may leave its own text behind.
        auto altra = fx::db::Connection::open(strConn);
        altra->beginWriteTrans();
        auto scrittura = fx::db::Connection::open(contesto.StrConnessioneDB);
        EXPECT_THROW(scrittura->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = Null")), fx::db::DbError);
        altra->rollbackTrans();
    }
    EXPECT_EQ(avvisi.join(u'|').toStdString(), AttesaSalvataggio.toStdString());
}

TEST_F(FinestreTest, HelpAndNews)
{
    winHelp h;
    h.SetHelpText(QStringLiteral("primo"));
    h.SetHelpText(QStringLiteral("secondo"));
    EXPECT_EQ(h.findChild<QPlainTextEdit*>(QStringLiteral("TextHelp"))->toPlainText(), QStringLiteral("secondo"));
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Aiuto"));

    const QString testo = frmNovita::TestoNovita();
    const QStringList righe = testo.split(QStringLiteral("\r\n\r\n"));
    // The text ends with the separator, so splitting gives 11 paragraphs and an empty last piece.
    // Pieces 0, 2 and 3 open with a date, the other eight with a dash.
    ASSERT_EQ(righe.size(), 12);
    EXPECT_TRUE(righe.last().isEmpty());
    EXPECT_EQ(righe[0], QStringLiteral("09-11-2016 - Gestione di Stampe Ricevute Personalizzate"));
    EXPECT_TRUE(righe[2].startsWith(QStringLiteral("20-10-2016 - ")));
    EXPECT_TRUE(righe[3].startsWith(QStringLiteral("20-09-2016 - ")));
    for (int i : {1, 4, 5, 6, 7, 8, 9, 10}) EXPECT_TRUE(righe[i].startsWith(QStringLiteral("- "))) << i;

    MainForm f;
    // The second round shows that closing really freed the single instance, so the menu can create
    // it again.
    for (int volta = 0; volta < 2; ++volta) {
        f.azione(Comando::NovitaVersione)->trigger();
        ASSERT_TRUE(fx::ui::SingleInstance<frmNovita>::exists());
        frmNovita* n = fx::ui::SingleInstance<frmNovita>::get();
        EXPECT_EQ(n->windowTitle(), QStringLiteral("Novità"));
        // The text box gives its line ends back as \n, while the source text uses \r\n.
        EXPECT_TRUE(n->txtNovita->toPlainText().startsWith(righe[0] + QStringLiteral("\n\n")));
        n->cmdChiudi->click();
        QApplication::processEvents();
        // processEvents does not carry out deferred deletions, so they are sent explicitly;
        // without this the window would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(fx::ui::SingleInstance<frmNovita>::exists());
    }
}

// The small windows the main window opens (news, operators) open centred on it, wherever it is.
TEST_F(FinestreTest, TheMainWindowsSmallWindowsOpenCentredOnIt)
{
    MainForm f;
    // This rectangle has its centre at about 409, 289.
    f.setGeometry(60, 40, 700, 500); // its centre away from the screen's
    f.show();
    f.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &f);
    f.azione(Comando::NovitaVersione)->trigger();
    QWidget* novita = fx::ui::SingleInstance<frmNovita>::get();
    // The distance adds both axes, so 2 allows one pixel of rounding in each.
    EXPECT_LE((novita->frameGeometry().center() - f.frameGeometry().center()).manhattanLength(), 2);
    fx::ui::SingleInstance<frmNovita>::release();
}

// The news window belongs to the main window for the window system, which keeps it above it,
// without being its child, which would close with it; Esc closes it as Chiudi does.
TEST_F(FinestreTest, TheNewsWindowStaysAboveTheMainWindowAndEscClosesIt)
{
    MainForm f;
    f.show();
    f.activateWindow();
    QApplication::processEvents();
    f.azione(Comando::NovitaVersione)->trigger();
    // The pointer becomes null by itself when the window is destroyed, which is how the check
    // after Esc can be made without touching freed memory.
    QPointer<frmNovita> novita = fx::ui::SingleInstance<frmNovita>::get();
    QApplication::processEvents();
    EXPECT_EQ(novita->parentWidget(), nullptr);
    EXPECT_TRUE(novita->isWindow());
    EXPECT_FALSE(novita->isModal());
    ASSERT_TRUE(novita->windowHandle());
    EXPECT_EQ(novita->windowHandle()->transientParent(), f.windowHandle());
    // The key goes to the text box, which normally has the focus, so Esc must also work from there
    // and not just on the window itself.
    QTest::keyClick(novita->txtNovita, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(novita.isNull());
    EXPECT_FALSE(fx::ui::SingleInstance<frmNovita>::exists());
    EXPECT_TRUE(f.isVisible());
}

// Behind the main window after a click on it, the news window opened again from the menu comes
// forward with the focus, so Esc closes it.
TEST_F(FinestreTest, TheNewsWindowOpenedAgainFromTheMenuTakesTheFocus)
{
    MainForm f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.azione(Comando::NovitaVersione)->trigger();
    QPointer<frmNovita> novita = fx::ui::SingleInstance<frmNovita>::find();
    ASSERT_TRUE(novita);
    // A window transient for the active one counts as active itself: the application's
    // active window tells which of the two has the keys.
    const auto attiva = [](QWidget* w) { return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }); };
    ASSERT_TRUE(attiva(novita));
    f.windowHandle()->requestActivate(); // the click on the main window
    ASSERT_TRUE(attiva(&f));

    f.azione(Comando::NovitaVersione)->trigger();
    // Opening it again must bring back the same window and not build a second one.
    EXPECT_EQ(fx::ui::SingleInstance<frmNovita>::find(), novita.data());
    EXPECT_TRUE(attiva(novita));
    // The key is sent to whatever widget has the focus, as a real keystroke would be. Sending it
    // straight to the news window would pass even if the focus had stayed behind.
    QWidget* fuoco = QApplication::focusWidget();
    ASSERT_TRUE(fuoco);
    EXPECT_EQ(fuoco->window(), novita.data());
    QTest::keyClick(fuoco, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(novita.isNull());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FinestreTest, DocumentOpener)
{
    std::vector<QUrl> aperti;
    bool risposta = true;
    // Takes the place of the desktop's opener and reads `risposta` at each call, so the test can
    // change the outcome later. It refers to local variables and is therefore removed at the end
    // of the test.
    fx::os::setDesktopOpener([&](const QUrl& u) {
        aperti.push_back(u);
        return risposta;
    });
    // The space in the name checks that the path survives being turned into a URL and back.
    const QString file = install.writeFile(QStringLiteral("Archivi/Allegati/foto 1.jpg"), "x");
    ApriDocumento(QStringLiteral("Open"), file, QString(), QString(), 3);
    ASSERT_EQ(aperti.size(), 1u);
    EXPECT_EQ(aperti[0].toLocalFile(), file);
    EXPECT_TRUE(dialoghi.requests().empty());

    // From here on the opener reports failure, which must lead to a file picker and not to an
    // error message.
    risposta = false; // no program for the file: the operator is asked for one
    ApriDocumento(QStringLiteral("Open"), file, QString(), QString(), 3);
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(dialoghi.last().kind, fx::ui::DialogRequest::Kind::OpenFile);
    fx::os::setDesktopOpener({});
}
