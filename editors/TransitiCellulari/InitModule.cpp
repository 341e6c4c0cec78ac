// TransitiCellulari: the register of the devices moved by transport documents.
#include "editors/TransitiCellulari/frmMain.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("TransitiCellulari"), 2, fx::editors::transiti::avviaTransiti);
}
