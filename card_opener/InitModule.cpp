// VistaPratica: one job card by its ID, started by the transport documents program with the
// connection string and the card's ID.
#include "card_opener/RigaVista.h"
#include "card_opener/VistaPratica.h"

int main(int argc, char** argv)
{
    fx::frame::RegoleAvvio regole;
    regole.campiValidi = [](const fx::frame::RigaAvvio& riga) { return fx::vista::idScheda(riga.campo(2)).has_value(); };
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("VistaPratica"), regole, fx::vista::avvia);
}
