/*
 * Registers the document list in the window registry, then opens it through that registry.
 * Registration has to come first, and the two names must be the same in both calls.
 */
#include "parts_documents/Programma.h"

#include "parts_documents/frmPezziCarichi.h"
#include "shared/programma/RegistroFinestre.h"

namespace fx::documenti {

void registraDocumenti(UtilFunctions& util)
{
    // The factory keeps util by reference, so util must live as long as the registry can open this
    // window.
    frame::RegistroFinestre::registra({QStringLiteral("PezziCarichi"), QStringLiteral("frmPezziCarichi"), QString(),
        frame::GenereFinestra::Elenco, false, [&util](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<frmPezziCarichi>(a.riga.strConn, a.riga.cartellaPropria, util);
            // A database that does not open leaves no window: the program ends.
            if (!f->apri())
                return nullptr;
            return f;
        }});
}

bool avviaDocumenti(const frame::RigaAvvio& riga, UtilFunctions& util)
{
    registraDocumenti(util);
    return frame::RegistroFinestre::apri(
        QStringLiteral("PezziCarichi"), QStringLiteral("frmPezziCarichi"), frame::AperturaFinestra::diRiga(riga));
}

} // namespace fx::documenti
