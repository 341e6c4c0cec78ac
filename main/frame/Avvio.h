#pragma once
// The start-up of the main program (Main): database, schema upgrade, periodic copy,
// access settings, login, main window and job list.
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

// The main window shown by the last Main, or null.
EsitoAvvio Main(const OpzioniAvvio& opzioni, MainForm** finestra = nullptr);

} // namespace fx::frame
