#pragma once
// The start of PezziCarichi once its command line is read: the document list, the program's
// main window. Fields after the connection string are not read.
#include "shared/programma/AvvioSP.h"

namespace fx {
class UtilFunctions;
}

namespace fx::documenti {

// The document list in the window registry.
void registraDocumenti(UtilFunctions& util);

// Shows the list window; true (the program runs until its windows close).
bool avviaDocumenti(const frame::RigaAvvio& riga, UtilFunctions& util);

} // namespace fx::documenti
