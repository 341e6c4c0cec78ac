#pragma once
// The opener's start once its line is read: the program's context (the connection, the main
// program folder above SP, no operator, who counts as the administrator), the windows the
// card opens, and the card itself in the opener's profile.
#include "main/jobcard/frmScheda.h"
#include "shared/programma/AvvioSP.h"

#include <memory>

namespace fx::vista {

void impostaContesto(const frame::RigaAvvio& riga);

// The card named by field 2, loaded and not yet shown; nullptr when the field is not a whole
// number. A failure of the load (no connection, no settings row, no such card) is thrown.
std::unique_ptr<jobcard::frmScheda> apriScheda(const frame::RigaAvvio& riga);

// The card in the window registry, the opening's key the card's ID (else field 2): the context
// set from the line, the card loaded; a failure of its load is thrown, as apriScheda's.
void registraVista();

// The whole start: the card shown, the program ending when it closes; false for a bad line.
bool avvia(const frame::RigaAvvio& riga);

} // namespace fx::vista
