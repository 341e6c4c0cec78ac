#include "testsupport/BuildPaths.h"

#include <QDir>

namespace fx::test {

// The environment may point a run at another tree; the build's own folders are the default.
QString distDir()
{
    return qEnvironmentVariable("FIXORA_DIST_DIR", QStringLiteral(FIXORA_BUILD_DIST_DIR));
}

QString sourceDir()
{
    return qEnvironmentVariable("FIXORA_SOURCE_DIR", QStringLiteral(FIXORA_BUILD_SOURCE_DIR));
}

QString buildDir()
{
    return qEnvironmentVariable("FIXORA_BUILD_DIR", QStringLiteral(FIXORA_BUILD_BINARY_DIR));
}

QString buildPath(const char* relative)
{
    return QDir::cleanPath(buildDir() + QLatin1Char('/') + QString::fromUtf8(relative));
}

} // namespace fx::test
