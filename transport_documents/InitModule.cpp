// BolleViaggio: the transport documents. Field 2 of the command line: job-card numbers
// joined by ";" for the first new document, or empty.
#include "shared/programma/AvvioSP.h"
#include "transport_documents/frmMain.h"

int main(int argc, char** argv)
{
    // Without "ç" the connection string stays empty: the list window reports that it cannot
    // open the database, and the program ends.
    fx::frame::RegoleAvvio regole;
    regole.separatoreFacoltativo = true;
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("BolleViaggio"), regole, fx::bolle::avviaBolle);
}
