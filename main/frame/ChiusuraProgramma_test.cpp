// Closing the main window closes the job list; each window opened not modal from it stays
// open, and the program's event loop runs on until that window closes too.
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FrameDiProva.h"
#include "main/frame/MainForm.h"
#include "main/joblist/frmSchede.h"
#include "main/joblist/frmStatCostiRicavi.h"
#include "main/notices/sms/FinestreSms.h"
#include "main/settings/frmOpzioni.h"

#include "platform/ui/DialogScript.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace fx::frame;

namespace {

// One case of the suite: comando is triggered on the main window, then nome is looked for among
// the visible top-level windows, so it must match the objectName exactly. It also names the test
// instance, for which GoogleTest accepts only letters, digits and underscores, each name once.
struct FinestraNonModale {
    const char* nome; // the window's objectName
    Comando comando; // the main window's command that opens it
};

std::ostream& operator<<(std::ostream& os, const FinestraNonModale& f)
{
    return os << f.nome;
}

class ChiusuraProgramma : public fx::test::FrameDiProva, public ::testing::WithParamInterface<FinestraNonModale> {
protected:
    ChiusuraProgramma()
    {
        contestoDellInstallazione();
        // The windows as the program registers them.
        fx::joblist::RegistraElencoSchede();
        fx::sms::RegistraFinestreSms();
        Finestre::registra(Finestra::Opzioni, fx::settings::frmOpzioni::Mostra, fx::settings::frmOpzioni::Chiudi);
        Finestre::registra(
            Finestra::StatCostiRicavi, fx::joblist::frmStatCostiRicavi::Mostra, fx::joblist::frmStatCostiRicavi::Chiudi);
        // Among the suite's commands, StatCostiRicavi is the one that RequisitoComando ties to the
        // master password.
        dialoghi.answerText(QString()); // the master password, none set
    }
    ~ChiusuraProgramma() override
    {
        // What a failed case left open.
        std::vector<QPointer<QWidget>> aperte;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isWindow() && !w->parentWidget())
                aperte.emplace_back(w);
        // Deleting one window can destroy others in the list; their QPointer is then null and the
        // delete does nothing.
        for (const auto& w : aperte) delete w.data();
        Finestre::azzera();
    }
    static QWidget* visibile(const QString& nome)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome && w->isVisible())
                return w;
        return nullptr;
    }
    // A window without an objectName still adds an empty string, so an empty list really means no
    // visible window.
    static QStringList finestreVisibili()
    {
        QStringList nomi;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                nomi << w->objectName();
        return nomi;
    }

    fx::ui::DialogScript dialoghi;
};

} // namespace

TEST_P(ChiusuraProgramma, TheWindowOutlivesTheMainWindowAndTheProgramEndsWhenItCloses)
{
    // lastWindowClosed fires when no visible window is left, so one left over from another case
    // would spoil the count below.
    ASSERT_TRUE(finestreVisibili().isEmpty()) << finestreVisibili().join(u' ').toStdString();
    QPointer<MainForm> principale = new MainForm; // deleted on close, as in the program
    principale->show();
    principale->activateWindow();
    principale->azione(Comando::ElencoSchede)->trigger();
    const QPointer<QWidget> elenco = visibile(QStringLiteral("frmSchede"));
    ASSERT_TRUE(elenco);
    principale->azione(GetParam().comando)->trigger();
    const QPointer<QWidget> finestra = visibile(QString::fromLatin1(GetParam().nome));
    ASSERT_TRUE(finestra) << finestreVisibili().join(u' ').toStdString();

    int ultimaChiusa = 0;
    const QMetaObject::Connection conta
        = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [&] { ++ultimaChiusa; });
    bool continua = false;
    // A zero timer fires once exec() has the loop running. The inner one is queued after the
    // close, so if the close ends the loop first, continua stays false and the test can tell the
    // two endings apart.
    QTimer::singleShot(0, qApp, [&] {
        principale->close(); // its close box, "Esci" and "Uscita" alike
        QTimer::singleShot(0, qApp, [&] {
            continua = true;
            EXPECT_TRUE(elenco.isNull() || !elenco->isVisible());
            EXPECT_EQ(ultimaChiusa, 0);
            // A failed ASSERT leaves just this lambda, not the test; exec() then goes on until
            // something else ends it, at the latest the guard.
            ASSERT_TRUE(finestra);
            EXPECT_TRUE(finestra->isVisible());
            finestra->findChild<QPushButton*>(QStringLiteral("cmdChiudi"))->click();
        });
    });
    // Breaks a loop that the last window's close does not end.
    QTimer guardia;
    guardia.setSingleShot(true);
    // Exit code 99 makes the check on exec() fail, where a normal end gives 0; the limit is 20000
    // ms, so 20 seconds.
    QObject::connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guardia.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    // qApp outlives this test, so without the disconnect a later signal would write to
    // ultimaChiusa after it is gone.
    QObject::disconnect(conta);
    EXPECT_TRUE(continua) << "the program ended with the main window";
    EXPECT_EQ(ultimaChiusa, 1);
    EXPECT_TRUE(principale.isNull());
    EXPECT_TRUE(finestra.isNull() || !finestra->isVisible());
    // An error box answered by the script would otherwise pass unseen.
    for (const fx::ui::DialogRequest& r : dialoghi.requests())
        EXPECT_NE(r.title, QStringLiteral("Errore")) << r.prompt.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Finestre, ChiusuraProgramma,
    ::testing::Values(FinestraNonModale{"frmArchivioSms", Comando::ArchivioSms},
        FinestraNonModale{"frmStatCostiRicavi", Comando::StatCostiRicavi}, FinestraNonModale{"frmOpzioni", Comando::Impostazioni},
        FinestraNonModale{"frmOperatori", Comando::GestioneOperatori}, FinestraNonModale{"frmBackup", Comando::Backup},
        FinestraNonModale{"frmNovita", Comando::NovitaVersione}),
    [](const ::testing::TestParamInfo<FinestraNonModale>& i) { return std::string(i.param.nome); });
