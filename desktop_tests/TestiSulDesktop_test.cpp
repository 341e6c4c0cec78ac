// Windows and texts on a real X server with a window manager, at the size and place the
// window takes there: a message box paints its whole text beside its title, a window taller
// than the screen keeps its frame, the manager's own, on the screen.
#include "main/frame/Contesto.h"
#include "main/jobcard/modGestioneRicambi.h"
#include "main/settings/OpzioniDiProva.h"
#include "main/settings/frmOpzioni.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/Modale.h"
#include "testsupport/ServerX.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace x = fx::test::x;

namespace {

// Whether the label shows its whole text at the size it has: a wrapped text's lines in its
// height, an unwrapped one's line in its width.
::testing::AssertionResult testoIntero(const QLabel* l)
{
    const QSize serve = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
    if (serve.width() <= l->width() && serve.height() <= l->height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "il testo chiede " << serve.width() << "x" << serve.height() << " px, ne ha "
                                         << l->width() << "x" << l->height();
}

// Once the manager has framed the window at the size the program gave it.
bool incorniciata(const QWidget* w)
{
    const x::Finestra f = x::finestraDi(w);
    return x::attendiEventi(f, [&] {
        return x::gestita(f) && !x::bordi(f).isNull() && x::cornice(f).marginsRemoved(x::bordi(f)).size() == w->size();
    }) && x::sincronizzaManager(f);
}

} // namespace

// The longest refusals a shop meets, over the window that opens them.
TEST(TestiSulDesktop, AMessageBoxPaintsItsWholeText)
{
    QWidget apre;
    apre.setObjectName(QStringLiteral("apre"));
    apre.setWindowTitle(QStringLiteral("Ricambi"));
    apre.resize(900, 600);
    apre.show();
    ASSERT_TRUE(x::attendiAttiva(&apre));
    const struct {
        QString testo;
        QString titolo;
        int stile;
    } casi[] = {
        {QStringLiteral("Impossibile compattare il database: è aperto da un'altra connessione. Il file non è stato "
                        "modificato.\r\nErrore grave durante la compattazione. Chiudere questi programmi di Fixora su "
                        "questo computer, poi riprovare: Ricambi, Elenco Schede."),
            QString(), fx::ui::OkOnly | fx::ui::Exclamation},
        {*fx::jobcard::quantitaRifiutata(1, QStringLiteral("1e10")), QStringLiteral("Attenzione"), fx::ui::Exclamation},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        bool vista = false;
        fx::test::QuandoSiApre<QMessageBox>([&](QMessageBox* m) {
            vista = true;
            EXPECT_TRUE(incorniciata(m));
            auto* l = m->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            EXPECT_TRUE(l && testoIntero(l)) << m->width() << "x" << m->height();
            m->accept();
        });
        fx::ui::MsgBox(c.testo, c.stile, c.titolo);
        EXPECT_TRUE(vista);
    }
}

// Opened with no active window (no opener), the window's frame is a guess until the manager
// has framed it: a window as tall as the screen's room with a title bar's height of guess stays
// on the screen with the manager's frame. Beside another framed window (the main program's,
// not active) it takes that frame at once, and opens at its right size.
TEST(TestiSulDesktop, AWindowTallerThanTheScreenKeepsTheManagersFrameOnIt)
{
    for (const bool accanto : {false, true}) {
        SCOPED_TRACE(accanto ? "beside a main window" : "alone");
        QWidget principale;
        principale.setObjectName(QStringLiteral("principale"));
        principale.setWindowTitle(QStringLiteral("Fixora"));
        principale.resize(500, 300);
        if (accanto) {
            principale.show();
            ASSERT_TRUE(x::attendiAttiva(&principale));
            ASSERT_TRUE(x::attendiEventi(
                x::finestraDi(&principale), [&] { return principale.frameGeometry() != principale.geometry(); }));
            QApplication::setActiveWindow(nullptr);
        }
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        QWidget alta;
        alta.setObjectName(QStringLiteral("alta"));
        alta.setWindowTitle(QStringLiteral("Opzioni"));
        alta.setMinimumSize(400, 300);
        const QRect stanza = QApplication::primaryScreen()->availableGeometry();
        alta.resize(700, stanza.height() - alta.style()->pixelMetric(QStyle::PM_TitleBarHeight));
        alta.show();
        if (accanto) {
            const int cornici = principale.frameGeometry().height() - principale.geometry().height();
            EXPECT_LE(alta.height() + cornici, stanza.height());
        }
        const x::Finestra f = x::finestraDi(&alta);
        // Once the manager has framed it, the window has been exposed (where a guessed frame is
        // fitted again) and the server holds it where and as large as the program last asked (a
        // fitting of the frame is a move and a resize it answers).
        ASSERT_TRUE(x::attendiEventi(f, [&] {
            const QRect c = x::cornice(f);
            return x::gestita(f) && !x::bordi(f).isNull() && alta.windowHandle() && alta.windowHandle()->isExposed()
                && alta.frameGeometry() != alta.geometry() && c.marginsRemoved(x::bordi(f)).size() == alta.size()
                && c.topLeft() == alta.frameGeometry().topLeft();
        }));
        const QRect cornice = x::cornice(f);
        EXPECT_TRUE(stanza.contains(cornice)) << "cornice " << cornice.x() << "," << cornice.y() << " " << cornice.width() << "x"
                                              << cornice.height() << " su " << stanza.width() << "x" << stanza.height();
    }
}

namespace {

class OpzioniSulDesktop : public fx::test::OpzioniDiProva {
protected:
    void TearDown() override
    {
        delete fx::settings::frmOpzioni::Aperta();
        OpzioniDiProva::TearDown();
    }
};

} // namespace

// The settings window, the tallest the main program opens, with its frame on the screen.
TEST_P(OpzioniSulDesktop, TheSettingsWindowsFrameStandsOnTheScreen)
{
    fx::frame::Contesto contesto;
    contesto.CartellaProgramma = cartella;
    contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
    fx::settings::ServiziOpzioni servizi;
    servizi.fileChiave = segreti->keyFile();
    servizi.stampanti = QStringList{QStringLiteral("HP LaserJet")};
    servizi.sitoProdotto = QStringLiteral("https://www.fixora.example");
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    fx::settings::frmOpzioni* f = fx::settings::frmOpzioni::mostra(contesto, servizi);
    ASSERT_TRUE(f);
    const x::Finestra w = x::finestraDi(f);
    ASSERT_TRUE(x::attendiEventi(w, [&] {
        const QRect c = x::cornice(w);
        return x::gestita(w) && !x::bordi(w).isNull() && f->windowHandle() && f->windowHandle()->isExposed()
            && f->frameGeometry() != f->geometry() && c.marginsRemoved(x::bordi(w)).size() == f->size()
            && c.topLeft() == f->frameGeometry().topLeft();
    }));
    const QRect stanza = f->screen()->availableGeometry();
    const QRect cornice = x::cornice(w);
    EXPECT_TRUE(stanza.contains(cornice)) << "cornice " << cornice.x() << "," << cornice.y() << " " << cornice.width() << "x"
                                          << cornice.height() << " su " << stanza.width() << "x" << stanza.height()
                                          << ", altezza minima " << f->minimumSizeHint().height();
}

INSTANTIATE_TEST_SUITE_P(Motori, OpzioniSulDesktop, ::testing::Values(fx::db::Engine::SQLite), fx::test::EngineParamName());
