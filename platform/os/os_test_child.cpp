// Started by the launch tests: writes the fields of its command line, one a line, to the
// file named by its first field.
#include "platform/os/Launch.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const fx::os::StartFields start = fx::os::parseStartFields(QCoreApplication::arguments());
    if (!start.hasSeparator())
        return 2;
    QFile out(start.field(1) + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(start.fields.join(u'\n').toUtf8());
    out.close();
    // Appears whole or not at all for the test that waits for it.
    return QFile::rename(out.fileName(), start.field(1)) ? 0 : 1;
}
