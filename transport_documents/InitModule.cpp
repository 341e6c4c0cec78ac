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
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("BolleViaggio"), regole, [](const fx::frame::RigaAvvio& riga) {
        auto* f = new fx::bolle::frmMain(riga.strConn, riga.cartellaPropria, riga.campo(2));
        f->setAttribute(Qt::WA_DeleteOnClose);
        // A database that does not open leaves no window: the program ends.
        if (!f->apri()) {
            delete f;
            return false;
        }
        f->show();
        return true;
    });
}
