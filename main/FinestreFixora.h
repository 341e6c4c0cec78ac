#pragma once
// The main program's windows: those its main window's commands open (frame::Finestre) and,
// for each, its entry in the window registry (frame::RegistroFinestre), made as the command
// makes it. The program's start and the tests register them the same way.
namespace fx {

void RegistraFinestreFixora();

} // namespace fx
