// Committenti: the principals editor.
#include "editors/Committenti/Committenti.h"
#include "editors/common/Programma.h"

// Hands the principals' description to eseguiEditor and returns its result as the exit code.
int main(int argc, char** argv)
{
    return fx::editors::eseguiEditor(argc, argv, fx::editors::descrizioneCommittenti());
}
