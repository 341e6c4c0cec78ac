#pragma once
// The start of an editor program: the list window over the connection string of field 1,
// alive until it is closed. The record window comes from the program (its own derived
// window) or is the template's.
#include "editors/common/frmMain.h"
#include "shared/programma/AvvioSP.h"

namespace fx::editors {

// The template's record window for the description, or the program's own when given.
frmMain::CreaRecord recordDelModello(const frame::RigaAvvio& riga);

// The program's list window in the window registry (frame::RegistroFinestre), under the
// description's program name.
void registraEditor(const Descrizione& d, frmMain::CreaRecord crea = {});

// Shows the list window (deleted when it closes); true, as the start-up expects.
bool avviaEditor(const Descrizione& d, const frame::RigaAvvio& riga, frmMain::CreaRecord crea = {});

// The whole program for a description: fewer than two fields end it without a window.
int eseguiEditor(int argc, char** argv, const Descrizione& d, frmMain::CreaRecord crea = {});

} // namespace fx::editors
