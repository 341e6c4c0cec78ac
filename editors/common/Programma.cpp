/*
 * Starts an editor program: the shared start-up calls avviaEditor with the parsed row, which
 * registers the description's list window and then opens it by the same program name. Registration
 * must come first, since opening goes through the registry.
 */
#include "editors/common/Programma.h"

#include "editors/common/frmEdit.h"
#include "shared/programma/RegistroFinestre.h"

namespace fx::editors {

frmMain::CreaRecord recordDelModello(const frame::RigaAvvio& riga)
{
    // Copies the two strings, because the function is kept by the list window and called long
    // after the row is gone.
    return [strConn = riga.strConn, cartella = riga.cartellaPropria](
               frmMain& elenco, long long chiave) -> std::unique_ptr<FinestraRecord> {
        return std::make_unique<frmEdit>(elenco.descrizione(), strConn, cartella, chiave, &elenco);
    };
}

void registraEditor(const Descrizione& d, frmMain::CreaRecord crea)
{
    frame::RegistroFinestre::registra({d.programma, QStringLiteral("frmMain"), QString(), frame::GenereFinestra::Elenco, false,
        [d, crea](const frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            // An empty crea means the template's record window.
            return std::make_unique<frmMain>(d, a.riga.strConn, crea ? crea : recordDelModello(a.riga));
        }});
}

bool avviaEditor(const Descrizione& d, const frame::RigaAvvio& riga, frmMain::CreaRecord crea)
{
    registraEditor(d, std::move(crea));
    return frame::RegistroFinestre::apri(d.programma, QStringLiteral("frmMain"), frame::AperturaFinestra::diRiga(riga));
}

int eseguiEditor(int argc, char** argv, const Descrizione& d, frmMain::CreaRecord crea)
{
    return frame::eseguiProgrammaSP(
        argc, argv, d.programma, 2, [&](const frame::RigaAvvio& riga) { return avviaEditor(d, riga, crea); });
}

} // namespace fx::editors
