// fixora-modello-online <file>: writes the template of the web site's snapshot from the
// schema description, replacing the file when it exists.
#include "web_sync/DatiSito.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 2) {
        std::fputs("uso: fixora-modello-online <file>\n", stderr);
        return 2;
    }
    try {
        QFile::remove(a.at(1));
        fx::websync::creaModelloOnLine(a.at(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
