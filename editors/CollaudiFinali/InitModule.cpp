// CollaudiFinali: the quality-control tests editor.
#include "editors/CollaudiFinali/CollaudiFinali.h"

int main(int argc, char** argv)
{
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("CollaudiFinali"), 2, fx::editors::avviaCollaudiFinali);
}
