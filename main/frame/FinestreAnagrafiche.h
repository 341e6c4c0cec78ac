#pragma once
// Registers with the main window the customer list, the code/description tables editor
// and the repair states editor, each shown modally.
namespace fx::frame {

void RegistraFinestreAnagrafiche();

} // namespace fx::frame
