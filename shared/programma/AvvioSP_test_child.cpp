// A program of SP for the start-up's tests: it writes what its start received to the file
// named by its second field (renamed into place when complete) and ends without a window.
// A third field "rifiuta" is a field of its own that it refuses.
#include "shared/programma/AvvioSP.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

int main(int argc, char** argv)
{
    fx::frame::RegoleAvvio regole;
    regole.campiValidi = [](const fx::frame::RigaAvvio& r) { return r.campo(3) != QLatin1String("rifiuta"); };
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("ProvaAvvio"), regole, [](const fx::frame::RigaAvvio& r) {
        QSaveFile f(r.campo(2));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QStringList righe{
            r.strConn, r.cartellaPropria, r.cartellaPrincipale, QLocale().name(), QLocale().toString(1234.5, 'f', 2)};
        f.write(righe.join(u'\n').toUtf8());
        f.commit();
        return false;
    });
}
