// Destinazioni: the destinations editor of one principal or service centre.
#include "editors/Destinazioni/Destinazioni.h"

int main(int argc, char** argv)
{
    fx::frame::RegoleAvvio regole;
    regole.campiValidi
        = [](const fx::frame::RigaAvvio& riga) { return fx::editors::leggiProprietario(riga.campo(2)).has_value(); };
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("Destinazioni"), regole, fx::editors::avviaDestinazioni);
}
