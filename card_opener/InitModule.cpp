// VistaPratica: one job card by its ID, started by the transport documents program with the
// connection string and the card's ID.
#include "card_opener/VistaPratica.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("VistaPratica"), 2, fx::vista::avvia);
}
