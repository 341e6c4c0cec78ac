#pragma once
// The start-up of the main program (Main): database, schema upgrade, access settings, the
// periodic copy beside the first window, login, main window and job list.
#include "main/frame/BackupPeriodico.h"

#include <QString>

namespace fx { class UtilFunctions; }

namespace fx::frame {

class MainForm;

struct OpzioniAvvio {
    QString cartellaProgramma;
    Orologio orologio = OraDiSistema;
};

enum class EsitoAvvio {
    Avviato,           // the main window is shown
    NessunOperatore,   // the login returned nobody: the program ends without a message
    Errore,            // the start-up error box was shown
};

// The program's one utility object, created by Main.
fx::UtilFunctions* oUtilFunctions();

// The main window shown by the last Main, or null. The periodic copy, when due, is taken
// beside the first window, on a thread and a connection of its own; a copy that fails is said
// in a message box once the window's loop runs.
EsitoAvvio Main(const OpzioniAvvio& opzioni, MainForm** finestra = nullptr);

// Waits for the periodic copy started by the last Main, when it still runs (the program's end).
void AttendiCopiaPeriodica();

} // namespace fx::frame
