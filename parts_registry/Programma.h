#pragma once
// The start of PezziSchedario once its command line is read: field 2 empty opens the
// article list; the code of an article opens its record window, and the program ends when
// it closes; any other code (unknown, or only blanks) ends the program without a window.
#include "shared/programma/AvvioSP.h"

namespace fx {
class UtilFunctions;
}

namespace fx::registry {

// Its line: split on "ç" alone, for an article code may hold "Ç".
frame::RegoleAvvio regoleAvvio();

// Its windows in the window registry: the article list, and an article's record window (its
// key the opening's).
void registraSchedario(UtilFunctions& util);

// True when the list window was shown (the program runs until its windows close).
bool avviaSchedario(const frame::RigaAvvio& riga, UtilFunctions& util);

} // namespace fx::registry
