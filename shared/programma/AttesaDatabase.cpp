#include "shared/programma/AttesaDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>

namespace fx::frame {

namespace {

QPointer<QLabel>& finestra()
{
    static QPointer<QLabel> f;
    return f;
}

} // namespace

void AttesaDatabase(bool inAttesa)
{
    // A wait of the start's background work (secrets, periodic copy) has no window: it runs unseen.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    if (!inAttesa) {
        if (finestra())
            finestra()->hide();
        return;
    }
    if (!finestra()) {
        auto* f = new QLabel(QStringLiteral("Attendere prego: il database è in uso da un'altra postazione che sta salvando.\n"
                                            "L'operazione prosegue appena il database si libera."));
        f->setObjectName(QStringLiteral("frmAttesaDatabase"));
        f->setWindowTitle(QApplication::applicationName());
        f->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        f->setAttribute(Qt::WA_ShowWithoutActivating);
        f->setMargin(16);
        finestra() = f;
    }
    finestra()->show();
    finestra()->raise();
    // The wait blocks the window thread: paint the notice before it starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
