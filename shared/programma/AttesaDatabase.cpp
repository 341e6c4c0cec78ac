#include "shared/programma/AttesaDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

// Whether a program of this computer holds the turn of the imports of that SQLite database: the
// import's lock on the file "<database>-importazioni" beside it (card_import/Turno.cpp), read
// from the system's table of locks, so that the look takes no lock an import would meet.
bool importazioneSuQuestoComputer(const QString& database)
{
    struct stat info { };
    if (database.isEmpty() || ::stat(QFile::encodeName(database + QStringLiteral("-importazioni")).constData(), &info) != 0)
        return false;
    QFile blocchi(QStringLiteral("/proc/locks"));
    if (!blocchi.open(QIODevice::ReadOnly))
        return false;
    // "1: FLOCK  ADVISORY  WRITE 4242 00:1a:5678 0 EOF": the holders; a waiter's line has "->".
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(info.st_ino);
    for (const QByteArray& riga : blocchi.readAll().split('\n')) {
        const QList<QByteArray> campi = riga.simplified().split(' ');
        if (campi.size() >= 6 && campi[1] == "FLOCK" && campi[3] == "WRITE" && QString::fromLatin1(campi[5]) == file)
            return true;
    }
    return false;
}

// What the wait told now is for: the maintenance's reason, else another workstation's save, or
// this computer's own import when it holds the database.
QString testoDellAttesa()
{
    if (testoAttesa() == AttesaSalvataggio && importazioneSuQuestoComputer(db::lockWaitDatabase()))
        return AttesaImportazioneSchede;
    return testoAttesa();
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
        mostra(testoDellAttesa());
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
