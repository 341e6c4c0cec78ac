// The compaction started from the main window's File menu under a real window manager: by the
// time its copy holds the window's thread the menu is gone from the screen, the main window is
// painted where it was, and the notice says what is under way. A person's clicks, sent through
// the server.
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FrameDiProva.h"
#include "main/frame/MainForm.h"
#include "testsupport/Modale.h"
#include "testsupport/ServerX.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

using namespace fx::frame;
namespace x = fx::test::x;

namespace {

QLabel* avviso()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAttesaDatabase") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

QRect sulloSchermo(const QWidget* w)
{
    return {x::sulloSchermo(w, QPoint(0, 0)), w->size()};
}

// The share of the screen's pixels in the area (outside the one left out) that show the
// widget's own painting.
double dipinto(QWidget* w, const QRect& area, const QRect& fuori)
{
    const QRect suo = sulloSchermo(w);
    const QRect r = area.intersected(suo);
    const QImage atteso = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage schermo = x::schermo(r).convertToFormat(QImage::Format_RGB32);
    if (r.isEmpty() || schermo.size() != r.size())
        return 0;
    long contati = 0, uguali = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int c = 0; c < r.width(); ++c) {
            const QPoint p = r.topLeft() + QPoint(c, y);
            if (fuori.contains(p))
                continue;
            ++contati;
            uguali += schermo.pixel(c, y) == atteso.pixel(p - suo.topLeft());
        }
    return contati ? double(uguali) / contati : 0;
}

} // namespace

class CompattazioneDalMenu : public fx::test::FrameDiProva {
protected:
    CompattazioneDalMenu()
    {
        Contesto& contesto = contestoDellInstallazione();
        contesto.NomeOperatoreCorrente = QStringLiteral("admin");
        cn.reset();
        principale = new MainForm;
        principale->show();
    }
    ~CompattazioneDalMenu() override
    {
        delete principale.data();
        Finestre::azzera();
    }

    QPointer<MainForm> principale;
};

TEST_F(CompattazioneDalMenu, TheMenuIsGoneAndTheNoticeOnTheScreenBeforeTheCopy)
{
    ASSERT_TRUE(x::attendiAttiva(principale));
    QAction* compatta = principale->azione(Comando::CompattaDatabase);
    QMenu* file = nullptr;
    for (QObject* o : compatta->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o))
            file = m;
    ASSERT_TRUE(file);
    QMenuBar* barra = principale->menuBar();
    x::clic(x::sulloSchermo(barra, barra->actionGeometry(file->menuAction()).center()));
    ASSERT_TRUE(x::attendi([&] { return file->isVisible() && file->windowHandle() && file->windowHandle()->isExposed(); }));
    const QRect menu = sulloSchermo(file);

    // The job list is closed just before the copy: what the screen shows then.
    bool visto = false;
    QString testo;
    bool menuAperto = true;
    double principaleDipinta = 0, avvisoDipinto = 0;
    Finestre::registra(
        Finestra::ElencoSchede, [] {},
        [&] {
            visto = true;
            menuAperto = file->isVisible() || QApplication::activePopupWidget();
            QLabel* l = avviso();
            principaleDipinta = dipinto(principale, menu, l ? x::cornice(x::finestraDi(l)) : QRect());
            if (!l)
                return;
            testo = l->text();
            avvisoDipinto = dipinto(l, sulloSchermo(l), QRect());
        });
    QString esito;
    fx::test::QuandoSiApre<QMessageBox>([&](QMessageBox* m) {
        esito = m->text();
        m->accept();
    });
    x::clic(x::sulloSchermo(file, file->actionGeometry(compatta).center()));
    ASSERT_TRUE(x::attendi([&] { return !esito.isEmpty(); }));
    EXPECT_EQ(esito, QStringLiteral("Compattazione eseguita"));
    ASSERT_TRUE(visto);
    EXPECT_FALSE(menuAperto);
    EXPECT_EQ(testo.toStdString(), "Attendere prego: copia e compattazione del database in corso…");
    EXPECT_GT(avvisoDipinto, 0.98);
    EXPECT_GT(principaleDipinta, 0.98);
    // Gone with the work.
    EXPECT_EQ(avviso(), nullptr);
}

// Another connection holds the file: the refusal says what to do in a box that paints its whole
// text, with the work's notice gone from above it; then the outcome.
TEST_F(CompattazioneDalMenu, TheRefusalIsPaintedWholeWithNoNoticeOverIt)
{
    // The file is held on purpose: a short wait for it.
    ContestoProgramma().StrConnessioneDB = ContestoProgramma().StrConnessioneCorrente = strConn + QStringLiteral(";Timeout=200");
    ASSERT_TRUE(x::attendiAttiva(principale));
    const auto tiene = fx::db::Connection::open(strConn);
    QStringList testi;
    const std::function<void(QMessageBox*)> rispondi = [&](QMessageBox* m) {
        testi << m->text();
        const x::Finestra f = x::finestraDi(m);
        EXPECT_TRUE(x::attendiEventi(f, [&] {
            return x::gestita(f) && !x::bordi(f).isNull() && x::cornice(f).marginsRemoved(x::bordi(f)).size() == m->size();
        }));
        const auto* l = m->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QSize serve = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
        EXPECT_LE(serve.width(), l->width()) << m->text().toStdString();
        EXPECT_LE(serve.height(), l->height()) << m->text().toStdString();
        EXPECT_EQ(avviso(), nullptr) << m->text().toStdString();
        m->accept();
        if (testi.size() == 1)
            fx::test::QuandoSiApre<QMessageBox>(rispondi);
    };
    fx::test::QuandoSiApre<QMessageBox>(rispondi);
    principale->azione(Comando::CompattaDatabase)->trigger();
    ASSERT_EQ(testi.size(), 2);
    EXPECT_TRUE(testi[0].startsWith(QStringLiteral("Impossibile compattare il database"))) << testi[0].toStdString();
    EXPECT_EQ(testi[1], QStringLiteral("Compattazione non avvenuta"));
}
