#include "platform/os/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace fx::os {

namespace {
DesktopOpener& opener()
{
    static DesktopOpener o;
    return o;
}
} // namespace

void setDesktopOpener(DesktopOpener o)
{
    opener() = std::move(o);
}

QUrl desktopUrlFor(const QString& fileOrUrl)
{
    if (QFileInfo::exists(fileOrUrl))
        return QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
    const QUrl url(fileOrUrl, QUrl::StrictMode);
    // A URL needs a scheme of more than one letter; "C:" or a bare name is a missing file.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(fileOrUrl);
}

bool openWithDesktop(const QString& fileOrUrl)
{
    const QUrl url = desktopUrlFor(fileOrUrl);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace fx::os
