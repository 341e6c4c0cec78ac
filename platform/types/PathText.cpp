/*
 * Splits a path text at its last backslash or slash, whichever comes later.
 */
#include "platform/types/PathText.h"

namespace fx::pathtext {

namespace {

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

QString fileName(const QString& path)
{
    // Without a separator the index is -1, so the cut starts at 0.
    return path.mid(lastSeparator(path) + 1);
}

QString folder(const QString& path)
{
    const qsizetype i = lastSeparator(path);
    return i <= 0 ? QString() : path.left(i);
}

} // namespace fx::pathtext
