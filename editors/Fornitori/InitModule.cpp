// Fornitori: the suppliers editor.
#include "editors/Fornitori/Fornitori.h"
#include "editors/common/Programma.h"

// Hands the suppliers' description to eseguiEditor and returns its result as the exit code.
int main(int argc, char** argv)
{
    return fx::editors::eseguiEditor(argc, argv, fx::editors::descrizioneFornitori());
}
