// ParametriPosta: the SMTP settings and the e-mail templates.
#include "editors/ParametriPosta/frmMain.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("ParametriPosta"), 2, fx::editors::posta::avviaParametriPosta);
}
