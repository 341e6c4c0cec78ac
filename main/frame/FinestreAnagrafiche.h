#pragma once
// Registers with the main window the customer list, the code/description tables editor
// and the repair states editor, each shown modally, and their entries in the window registry
// (the code tables' each a use of its own, named by its table).
#include "main/frame/Finestre.h"

namespace fx::frame {

void RegistraFinestreAnagrafiche();

} // namespace fx::frame
