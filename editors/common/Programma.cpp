#include "editors/common/Programma.h"

#include "editors/common/frmEdit.h"

namespace fx::editors {

frmMain::CreaRecord recordDelModello(const frame::RigaAvvio& riga)
{
    return [strConn = riga.strConn, cartella = riga.cartellaPropria](
               frmMain& elenco, long long chiave) -> std::unique_ptr<FinestraRecord> {
        return std::make_unique<frmEdit>(elenco.descrizione(), strConn, cartella, chiave, &elenco);
    };
}

bool avviaEditor(const Descrizione& d, const frame::RigaAvvio& riga, frmMain::CreaRecord crea)
{
    auto* f = new frmMain(d, riga.strConn, crea ? std::move(crea) : recordDelModello(riga));
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    return true;
}

int eseguiEditor(int argc, char** argv, const Descrizione& d, frmMain::CreaRecord crea)
{
    return frame::eseguiProgrammaSP(
        argc, argv, d.programma, 2, [&](const frame::RigaAvvio& riga) { return avviaEditor(d, riga, crea); });
}

} // namespace fx::editors
