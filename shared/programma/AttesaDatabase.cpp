#include "shared/programma/AttesaDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace fx::frame {

namespace {

QPointer<QLabel>& finestra()
{
    static QPointer<QLabel> f;
    return f;
}

// The work a live AvvisoLavoro tells; empty when none.
QString& testoLavoro()
{
    static QString t;
    return t;
}

QString& testoAttesa()
{
    static QString t = AttesaSalvataggio;
    return t;
}

// The window manager maps the notice in its own time, after show() has returned: its events
// are served until the server shows the window (bounded, should the manager never do it), and
// the notice is painted there, since the wait that follows holds the window's thread.
void mostraSulloSchermo(QLabel* f)
{
    f->show();
    f->raise();
    QWindow* w = f->windowHandle();
    if (w && !w->isExposed()) {
        QEventLoop attesa;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &attesa, &QEventLoop::quit);
        class Esposizione : public QObject {
        public:
            Esposizione(QWindow* w, QEventLoop& l) : w_(w), l_(l) { }
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // The window is exposed before the event reaches it; the loop ends once it is handled.
                if (o == w_ && e->type() == QEvent::Expose && w_->isExposed())
                    l_.quit();
                return false;
            }

        private:
            QWindow* w_;
            QEventLoop& l_;
        } filtro(w, attesa);
        w->installEventFilter(&filtro);
        limite.start(2000);
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
        w->removeEventFilter(&filtro);
    }
    f->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void mostra(const QString& testo)
{
    if (!finestra()) {
        auto* f = new QLabel;
        f->setObjectName(QStringLiteral("frmAttesaDatabase"));
        f->setWindowTitle(QApplication::applicationName());
        f->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        f->setAttribute(Qt::WA_ShowWithoutActivating);
        f->setMargin(16);
        finestra() = f;
    }
    finestra()->setText(testo);
    finestra()->adjustSize();
    mostraSulloSchermo(finestra());
}

bool sulThreadDelleFinestre()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

MotivoAttesa::MotivoAttesa(const QString& testo) : prima_(testoAttesa())
{
    testoAttesa() = testo;
}

MotivoAttesa::~MotivoAttesa()
{
    testoAttesa() = prima_;
}

void AttesaDatabase(bool inAttesa)
{
    // A wait of the start's background work (secrets, periodic copy) has no window: it runs unseen.
    if (!sulThreadDelleFinestre())
        return;
    if (inAttesa)
        mostra(testoAttesa());
    else if (!testoLavoro().isEmpty())
        mostra(testoLavoro());
    else // gone when the wait is over: the next wait's notice is a window the server maps anew
        delete finestra().data();
}

AvvisoLavoro::AvvisoLavoro(const QString& testo)
{
    testoLavoro() = testo;
    if (sulThreadDelleFinestre())
        mostra(testo);
}

AvvisoLavoro::~AvvisoLavoro()
{
    chiudi();
}

void AvvisoLavoro::chiudi()
{
    if (!aperto_)
        return;
    aperto_ = false;
    testoLavoro().clear();
    if (sulThreadDelleFinestre())
        delete finestra().data();
}

bool ServerSilenzioso(int secondi)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return true;
    return ui::MsgBox(QStringLiteral("Attenzione: il server non risponde da %1 secondi (il server del database è fermo, "
                                     "o la rete verso di esso è interrotta).\n\n"
                                     "Continuare ad attendere?\n\n"
                                     "Sì: si attende ancora, l'operazione prosegue appena il server risponde.\n"
                                     "No: l'operazione viene annullata; nulla resta salvato a metà.")
                          .arg(secondi),
               ui::YesNo + ui::Exclamation, QApplication::applicationName())
        == ui::MsgBoxResult::Yes;
}

void InstallaAttesaDatabase()
{
    db::setLockWaitHook(&AttesaDatabase);
    db::setServerSilenceHook(&ServerSilenzioso);
}

} // namespace fx::frame
