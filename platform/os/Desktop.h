#pragma once
// Opening a file or a link (mailto:, http:) with the desktop's program for it.
#include <QString>
#include <QUrl>
#include <functional>

namespace fx::os {

// A local path or a URL; false when nothing could open it.
bool openWithDesktop(const QString& fileOrUrl);
// The URL openWithDesktop hands to the desktop.
QUrl desktopUrlFor(const QString& fileOrUrl);

// Replaces the desktop for the tests, which must not start real programs; an empty
// function restores it.
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);

} // namespace fx::os
