/*
 * Opens a document with the desktop's program or, failing that, with one the operator picks; only
 * the path is used.
 */
#include "main/frame/SysRoutines.h"

#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QProcess>

namespace fx::frame {

void ApriDocumento(const QString&, const QString& percorso, const QString&, const QString&, int)
{
    if (fx::os::openWithDesktop(percorso))
        return;
    const QString programma
        = fx::ui::GetOpenFileName(nullptr, QStringLiteral("Apri con"), QStringLiteral("/usr/bin"), QString(), QString());
    // A cancelled dialog or a file without execute permission starts nothing.
    if (!programma.isEmpty() && QFileInfo(programma).isExecutable())
        QProcess::startDetached(programma, {percorso});
}

} // namespace fx::frame
