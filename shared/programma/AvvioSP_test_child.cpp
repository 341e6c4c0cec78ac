// A program of SP for the start-up's tests: it writes what its start received to the file
// named by its second field (renamed into place when complete) and ends without a window.
// A third field "rifiuta" is a field of its own that it refuses; "sfugge" lets a handler's
// failure reach the event loop, writes there what the box showed, and ends after it; "apri"
// makes it open its database first, as the programs do, and write the messages it shows, one
// a line, to the file named by the second field followed by ".messaggi" (no box waits for an
// answer).
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "shared/LogComandi.h"
#include "shared/programma/AvvioSP.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>

namespace {

bool scrivi(const QString& file, const QStringList& righe)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(righe.join(u'\n').toUtf8());
    return f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i) argomenti << QString::fromLocal8Bit(argv[i]);
    const auto riga = fx::frame::leggiRigaAvvio(argomenti);
    if (riga && riga->campo(3) == QLatin1String("apri")) {
        const QString messaggi = riga->campo(2) + QStringLiteral(".messaggi");
        fx::ui::setDialogHook([messaggi](const fx::ui::DialogRequest& r) {
            QFile f(messaggi);
            if (f.open(QIODevice::Append))
                f.write(r.prompt.toUtf8() + '\n');
            return fx::ui::DialogAnswer{};
        });
    }
    fx::frame::RegoleAvvio regole;
    regole.campiValidi = [](const fx::frame::RigaAvvio& r) { return r.campo(3) != QLatin1String("rifiuta"); };
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("ProvaAvvio"), regole, [](const fx::frame::RigaAvvio& r) {
        const QString uscita = r.campo(2);
        if (r.campo(3) == QLatin1String("sfugge")) {
            fx::shared::impostaCartellaProgramma(QFileInfo(uscita).absolutePath());
            fx::ui::setDialogHook([uscita](const fx::ui::DialogRequest& d) {
                // Still running after the box: it ends by itself, once.
                QTimer::singleShot(0, qApp, [uscita, testo = d.prompt] {
                    scrivi(uscita, {testo});
                    QCoreApplication::quit();
                });
                return fx::ui::DialogAnswer{};
            });
            QTimer::singleShot(
                0, qApp, [] { throw fx::db::DbError(fx::db::DbError::Closed, QStringLiteral("no connection to the server")); });
            return true;
        }
        if (r.campo(3) == QLatin1String("apri"))
            fx::db::Connection::open(r.strConn);
        scrivi(
            uscita, {r.strConn, r.cartellaPropria, r.cartellaPrincipale, QLocale().name(), QLocale().toString(1234.5, 'f', 2)});
        return false;
    });
}
