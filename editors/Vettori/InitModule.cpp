// Vettori: the carriers editor.
#include "editors/Vettori/Vettori.h"
#include "editors/common/Programma.h"

// Everything specific to this program comes from the description passed here.
int main(int argc, char** argv)
{
    return fx::editors::eseguiEditor(argc, argv, fx::editors::descrizioneVettori());
}
