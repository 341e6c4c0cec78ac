#pragma once
// Waits for a file that another process renames into place (so it is whole once it is
// there): through the event loop, woken by the folder's changes, up to a generous deadline.
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

namespace fx::test {

inline bool AttendiFile(const QString& percorso, int scadenzaMs = 20000)
{
    if (QFileInfo::exists(percorso))
        return true;
    QFileSystemWatcher osservatore({QFileInfo(percorso).absolutePath()});
    QEventLoop attesa;
    QObject::connect(&osservatore, &QFileSystemWatcher::directoryChanged, &attesa, [&] {
        if (QFileInfo::exists(percorso))
            attesa.quit();
    });
    QTimer::singleShot(scadenzaMs, &attesa, &QEventLoop::quit);
    if (!QFileInfo::exists(percorso))
        attesa.exec();
    return QFileInfo::exists(percorso);
}

} // namespace fx::test
