// CaricaPratiche: job cards imported from CSV files and exported to a workbook.
#include "card_import/frmMain.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("CaricaPratiche"), 2, [](const fx::frame::RigaAvvio& riga) {
        auto* f = new fx::cardimport::frmMain(riga.strConn);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        return true;
    });
}
