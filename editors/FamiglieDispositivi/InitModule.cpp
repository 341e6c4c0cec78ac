// FamiglieDispositivi: the device categories editor.
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/common/Programma.h"

// Hands the description of the device categories to eseguiEditor and returns its result as the
// exit code.
int main(int argc, char** argv)
{
    return fx::editors::eseguiEditor(argc, argv, fx::editors::descrizioneFamiglieDispositivi());
}
