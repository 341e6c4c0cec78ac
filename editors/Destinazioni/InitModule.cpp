// Destinazioni: the destinations editor of one principal or service centre.
#include "editors/Destinazioni/Destinazioni.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("Destinazioni"), 2, fx::editors::avviaDestinazioni);
}
