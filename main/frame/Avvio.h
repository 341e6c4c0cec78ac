#pragma once
// The start-up of the main program (Main): database, schema upgrade, access settings, login,
// main window and job list; the protection of clear secrets and the periodic copy beside them.
#include "main/frame/BackupPeriodico.h"

#include <QString>

namespace fx {
class UtilFunctions;
}

namespace fx::frame {

class MainForm;

struct OpzioniAvvio {
    QString cartellaProgramma;
    Orologio orologio = OraDiSistema;
};

enum class EsitoAvvio {
    Avviato, // the main window is shown
    NessunOperatore, // the login returned nobody: the program ends without a message
    Errore, // the start-up error box was shown
};

// The program's one utility object, created by Main.
fx::UtilFunctions* oUtilFunctions();

// The main window shown by the last Main, or null. Beside the first window, on a thread and a
// connection of their own, the secrets an older version left in clear are protected and the
// periodic copy is taken when due; a failure of either is said in a message box once the
// window's loop runs.
EsitoAvvio Main(const OpzioniAvvio& opzioni, MainForm** finestra = nullptr);

// Waits for that work of the last Main, when it still runs (the program's end, tests).
void AttendiLavoriDiAvvio();

} // namespace fx::frame
