#include "parts_registry/Programma.h"

#include "parts_registry/Articoli.h"
#include "parts_registry/frmEdit.h"
#include "parts_registry/frmMain.h"
#include "platform/db/Connection.h"

namespace fx::registry {

frame::RegoleAvvio regoleAvvio()
{
    frame::RegoleAvvio regole;
    regole.separatore = Qt::CaseSensitive;
    return regole;
}

bool avviaSchedario(const frame::RigaAvvio& riga, UtilFunctions& util)
{
    const QString codice = riga.campo(2);
    if (codice.isEmpty()) {
        auto* f = new frmMain(riga.strConn, util);
        f->setAttribute(Qt::WA_DeleteOnClose);
        // A database that does not open leaves no window: the program ends.
        if (!f->apri()) {
            delete f;
            return false;
        }
        f->show();
        return true;
    }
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
    frmEdit f(riga.strConn, util, id);
    f.exec();
    return false;
}

} // namespace fx::registry
