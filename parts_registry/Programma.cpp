/*
 * Registers the program's two windows and chooses which one to open from the start line.
 * avviaSchedario registers them first, because both openings name a window by program and name. An
 * article code is then turned into an ID over a short-lived connection, and that ID is the key the
 * record window receives.
 */
#include "parts_registry/Programma.h"

#include "parts_registry/Articoli.h"
#include "parts_registry/frmEdit.h"
#include "parts_registry/frmMain.h"
#include "platform/db/Connection.h"
#include "shared/programma/RegistroFinestre.h"

namespace fx::registry {

frame::RegoleAvvio regoleAvvio()
{
    frame::RegoleAvvio regole;
    regole.separatore = Qt::CaseSensitive;
    return regole;
}

void registraSchedario(UtilFunctions& util)
{
    const QString programma = QStringLiteral("PezziSchedario");
    // Both factories keep util by reference, so it must outlive every opening made through the
    // registry.
    frame::RegistroFinestre::registra({programma, QStringLiteral("frmMain"), QString(), frame::GenereFinestra::Elenco, false,
        [&util](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<frmMain>(a.riga.strConn, util);
            // A database that does not open leaves no window: the program ends.
            if (!f->apri())
                return nullptr;
            return f;
        }});
    frame::RegistroFinestre::registra({programma, QStringLiteral("frmEdit"), QString(), frame::GenereFinestra::Record, true,
        [&util](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmEdit>(a.riga.strConn, util, a.chiave, a.padre);
        }});
}

bool avviaSchedario(const frame::RigaAvvio& riga, UtilFunctions& util)
{
    registraSchedario(util);
    const QString codice = riga.campo(2);
    if (codice.isEmpty())
        return frame::RegistroFinestre::apri(
            QStringLiteral("PezziSchedario"), QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
    // Only a code made of blanks alone is stopped here; any other is looked up as given,
    // untrimmed.
    if (codice.trimmed().isEmpty())
        return false;
    long long id = 0;
    {
        // Closed before the record window opens its own.
        const auto cn = db::Connection::open(riga.strConn);
        id = idDelCodice(*cn, codice);
    }
    if (id == 0)
        return false;
    // The opening's result is not used: false is returned whether or not the window appeared.
    frame::RegistroFinestre::apri(QStringLiteral("PezziSchedario"), QStringLiteral("frmEdit"), {riga, id, nullptr});
    return false;
}

} // namespace fx::registry
