#include "parts_documents/Programma.h"

#include "parts_documents/frmPezziCarichi.h"

namespace fx::documenti {

bool avviaDocumenti(const frame::RigaAvvio& riga, UtilFunctions& util)
{
    auto* f = new frmPezziCarichi(riga.strConn, riga.cartellaPropria, util);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // A database that does not open leaves no window: the program ends.
    if (!f->apri()) {
        delete f;
        return false;
    }
    f->show();
    return true;
}

} // namespace fx::documenti
