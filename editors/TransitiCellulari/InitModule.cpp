// TransitiCellulari: the register of the devices moved by transport documents.
#include "editors/TransitiCellulari/frmMain.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("TransitiCellulari"), 2, [](const fx::frame::RigaAvvio& riga) {
        auto* f = new fx::editors::transiti::frmMain(riga.strConn);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        return true;
    });
}
