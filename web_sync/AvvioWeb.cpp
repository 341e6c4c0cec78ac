/*
 * Turns the one-word stand-alone start into a joined connection string and folder, and passes
 * other command lines through untouched.
 */
#include "web_sync/AvvioWeb.h"

#include "main/frame/Installazione.h"
#include "platform/os/Launch.h"

#include <QDir>

namespace fx::websync {

QStringList argomentiAvvio(const QStringList& arguments, const QString& cartellaPropria)
{
    if (arguments.size() != 2 || arguments.at(1) != QLatin1String("StandAlone"))
        return arguments;
    // cleanPath resolves the "..", so /x/web gives /x; the same clean form is sent on as the
    // second field.
    const QString principale = QDir::cleanPath(cartellaPropria + QStringLiteral("/.."));
    try {
        const frame::Connessione c = frame::ConnessioneDaInstallazione(principale);
        return {arguments.first(), os::joinFields({c.stringa, principale})};
    } catch (const std::exception&) {
        // An unreadable database.conf: the main program tells why; this one ends.
        return {arguments.first()};
    }
}

} // namespace fx::websync
