#pragma once
// What the job list keeps between searches: who searches, the settings and the columns read
// at its opening, and what the last search and "Stampa Lista" composed.
#include "main/joblist/ElencoSchede.h"

#include <QString>

namespace fx::joblist {

struct StatoElenco {
    ContestoElenco chiCerca;
    ImpostazioniElenco impostazioni;
    ColonneElenco colonne;
    long long idStatoRiparato = -1; // IDStatoRiparato
    QString strSelectElenco;
    QString strTitoloStampa;
};

} // namespace fx::joblist
