// Titles whole in the window manager's own title bar, drawn with its theme's font beside its
// buttons: what the layout check's model of the bar (ui::frameWidthForTitle) stands for. The
// title is read from the screen: drawn in a frame wide enough, the title's text is a run of
// columns of pixels; the title is whole at the window's own width when the same run stands in
// its bar there (the manager draws a cut title shorter, with "...").
#include "main/frame/Contesto.h"
#include "main/frame/FrameDiProva.h"
#include "main/frame/frmNovita.h"
#include "parts_documents/frmOpzioniStampa.h"
#include "parts_registry/frmOpzioniStampa.h"
#include "platform/ui/TitleBar.h"
#include "testsupport/ServerX.h"

#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

namespace x = fx::test::x;

namespace {

// The title bar of the window's frame: the rows above the window, the frame's whole width.
QImage barra(x::Finestra f)
{
    const QRect c = x::cornice(f);
    return x::schermo(QRect(c.x(), c.y(), c.width(), x::bordi(f).top()));
}

bool colonneUguali(const QImage& a, int ca, const QImage& b, int cb)
{
    for (int y = 0; y < a.height(); ++y)
        if (a.pixel(ca, y) != b.pixel(cb, y))
            return false;
    return true;
}

// The title's text in a bar drawn wide: the columns in the middle third (where the manager
// centres the text, away from the buttons and from what a narrower frame drew) that differ
// from the background, taken at a quarter of the width. Null while the bar shows no text.
QImage testoIntero(const QImage& larga)
{
    if (larga.isNull())
        return {};
    const int sfondo = larga.width() / 4;
    int primo = -1, ultimo = -1;
    for (int c = larga.width() / 3; c < 2 * larga.width() / 3; ++c) {
        if (!colonneUguali(larga, c, larga, sfondo)) {
            if (primo < 0)
                primo = c;
            ultimo = c;
        }
    }
    return primo < 0 ? QImage() : larga.copy(primo, 0, ultimo - primo + 1, larga.height());
}

bool contiene(const QImage& bar, const QImage& testo)
{
    if (bar.isNull() || bar.height() != testo.height())
        return false;
    for (int o = 0; o + testo.width() <= bar.width(); ++o) {
        int c = 0;
        while (c < testo.width() && colonneUguali(bar, o + c, testo, c)) ++c;
        if (c == testo.width())
            return true;
    }
    return false;
}

// Waits until the manager has framed the window at the frame width given, the whole frame on
// the screen (the server gives no pixels outside it), and has drawn the frame so.
bool attendiLarghezza(x::Finestra f, int larghezza, const QRect& schermo)
{
    return x::attendiEventi(f, [&] {
        const QRect c = x::cornice(f);
        return c.width() == larghezza && schermo.contains(c);
    }) && x::sincronizzaManager(f);
}

class TitoliSulDesktop : public fx::test::FrameDiProva {
protected:
    // Whether the title of w, shown at the width it opens with, stands whole in its bar.
    // larghezzaCornice gets the width of the frame it was checked at. Every wait is for the
    // manager's events, never for a time: the bar is read once the manager has drawn it.
    ::testing::AssertionResult titoloIntero(QWidget* w, int* larghezzaCornice = nullptr)
    {
        w->show();
        if (!x::attendiAttiva(w))
            return ::testing::AssertionFailure() << "il window manager non ha dato il fuoco alla finestra";
        const x::Finestra f = x::finestraDi(w);
        // The frame around the window at the size it opened with, once the server and the
        // program agree on it (a size the window took as it showed may be on its way).
        if (!x::attendiEventi(f, [&] { return x::cornice(f).marginsRemoved(x::bordi(f)).size() == w->size(); }))
            return ::testing::AssertionFailure() << "connessione al server X perduta";
        const QSize propria = w->size();
        const int cornice = x::cornice(f).width();
        if (larghezzaCornice)
            *larghezzaCornice = cornice;
        const int bordi = cornice - propria.width();
        const QRect schermo = w->screen()->geometry();
        const int larga = schermo.width() - 40;
        // At the screen's left, so that the wide frame stands on it whole.
        w->move(schermo.topLeft() + QPoint(20, 60));
        w->resize(larga - bordi, propria.height());
        if (!attendiLarghezza(f, larga, schermo))
            return ::testing::AssertionFailure() << "connessione al server X perduta";
        const QImage testo = testoIntero(barra(f));
        if (testo.isNull()) {
            barra(f).save(QStringLiteral("titolo-%1-largo.png").arg(w->objectName()));
            return ::testing::AssertionFailure() << "nessun titolo nella cornice larga " << larga << " px";
        }
        // The program hears of the wide size in its own time: a resize back before it has would
        // ask for the size it still believes it has, and send nothing.
        if (!x::attendi([&] { return w->width() == larga - bordi; }))
            return ::testing::AssertionFailure() << "la finestra non ha saputo della larghezza " << larga - bordi;
        w->resize(propria);
        if (!attendiLarghezza(f, cornice, schermo))
            return ::testing::AssertionFailure() << "connessione al server X perduta";
        if (!contiene(barra(f), testo)) {
            barra(f).save(QStringLiteral("titolo-%1.png").arg(w->objectName()));
            return ::testing::AssertionFailure()
                << "titolo «" << w->windowTitle().toStdString() << "» tagliato nella cornice larga " << cornice
                << " px (il testo ne occupa " << testo.width() << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

// The windows whose own contents leave the title bar narrowest.
TEST_F(TitoliSulDesktop, TheWindowsTitlesAreWholeAtTheWidthTheyOpenWith)
{
    fx::frame::Contesto& contesto = fx::frame::ContestoProgramma();
    contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = strConn;
    const std::pair<const char*, std::function<QWidget*()>> finestre[] = {
        {"PezziSchedario frmOpzioniStampa", [&] { return new fx::registry::frmOpzioniStampa(strConn); }},
        {"PezziCarichi frmOpzioniStampa", [&] { return new fx::documenti::frmOpzioniStampa(strConn); }},
        {"frmNovita", [] { return new fx::frame::frmNovita; }},
    };
    for (const auto& [nome, crea] : finestre) {
        const std::unique_ptr<QWidget> w(crea());
        int larghezza = 0;
        EXPECT_TRUE(titoloIntero(w.get(), &larghezza)) << nome;
        EXPECT_LE(fx::ui::frameWidthForTitle(w.get()), larghezza) << nome;
    }
}

// A window as wide as the model says its title needs shows it whole, for titles of every
// length; and a window narrower than its title is seen cut, so the reading can fail.
TEST_F(TitoliSulDesktop, TheModelOfTheTitleBarHoldsForTheWindowManager)
{
    const char* titoli[]
        = {"Aiuto", "Novità", "Opzioni di Stampa", "Gestione Marchi degli apparecchi", "Registro Movimentazione Apparecchiature",
            "WWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "Elenco Schede - Prog. ver: 3.3.3: Amministratore"};
    for (const char* titolo : titoli) {
        QWidget w;
        w.setObjectName(QStringLiteral("titolo"));
        w.setWindowTitle(QString::fromUtf8(titolo));
        w.setMinimumWidth(fx::ui::frameWidthForTitle(&w));
        w.resize(w.minimumWidth(), 80);
        EXPECT_TRUE(titoloIntero(&w)) << titolo;
    }
    QWidget stretta;
    stretta.setObjectName(QStringLiteral("stretta"));
    stretta.setWindowTitle(QStringLiteral("Opzioni di Stampa"));
    stretta.resize(120, 80);
    EXPECT_FALSE(titoloIntero(&stretta));
}
