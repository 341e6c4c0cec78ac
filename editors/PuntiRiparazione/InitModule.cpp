// PuntiRiparazione: the service centres editor.
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/common/Programma.h"

int main(int argc, char** argv)
{
    return fx::editors::eseguiEditor(argc, argv, fx::editors::descrizionePuntiRiparazione());
}
