// CaricaPratiche: job cards imported from CSV files and exported to a workbook.
#include "card_import/frmMain.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("CaricaPratiche"), 2, fx::cardimport::avviaCaricaPratiche);
}
