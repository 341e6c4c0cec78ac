// PezziSchedario: the spare-parts registry.
#include "components/utilfunctions/UtilFunctions.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "parts_registry/Programma.h"
#include "shared/programma/AvvioSP.h"

int main(int argc, char** argv)
{
    // Static, so the pointer given to SetUtilFunctionsUi stays valid to the end of the program.
    // The lambda below may hold util by reference because main's frame outlives the run.
    static fx::UtilFunctionsMsgBox utilUi;
    SetUtilFunctionsUi(&utilUi);
    const std::unique_ptr<fx::UtilFunctions> util = fx::makeUtilFunctions();
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("PezziSchedario"), fx::registry::regoleAvvio(),
        [&](const fx::frame::RigaAvvio& riga) { return fx::registry::avviaSchedario(riga, *util); });
}
