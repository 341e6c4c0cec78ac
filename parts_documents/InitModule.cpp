// PezziCarichi: the spare-parts load and unload documents.
#include "components/utilfunctions/UtilFunctions.h"
#include "components/utilfunctions/UtilFunctionsMsgBox.h"
#include "parts_documents/Programma.h"
#include "shared/programma/AvvioSP.h"

// Installs the message-box interface, creates the utilities and runs the shared start-up, whose
// callback opens the document list; util belongs to main, so it outlives the whole run.
int main(int argc, char** argv)
{
    static fx::UtilFunctionsMsgBox utilUi;
    SetUtilFunctionsUi(&utilUi);
    const std::unique_ptr<fx::UtilFunctions> util = fx::makeUtilFunctions();
    return fx::frame::eseguiProgrammaSP(argc, argv, QStringLiteral("PezziCarichi"), 2,
        [&](const fx::frame::RigaAvvio& riga) { return fx::documenti::avviaDocumenti(riga, *util); });
}
