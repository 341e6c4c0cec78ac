#pragma once
// The title of each program's first window, in one table: the window takes its title from
// here, and a refusal that names the programs keeping the database open reads the same title
// (ProgrammiAperti.h), so the shop is told the name it sees on the screen.
#include <QString>
#include <iterator>

namespace fx::shared {

enum class Programma {
    Fixora,
    PezziSchedario,
    BolleViaggio,
    VistaPratica,
    PezziCarichi,
    CaricaPratiche,
    FixoraWeb,
    TransitiCellulari,
    ParametriPosta,
    Committenti,
    PuntiRiparazione,
    Fornitori,
    Vettori,
    FamiglieDispositivi,
    Destinazioni,
    CollaudiFinali,
    Modulo_Accettazione1,
    Modulo_Riconsegna1,
};

struct TitoloDelProgramma {
    Programma programma;
    const char* eseguibile; // the program's file, as the system names a process
    const char* titolo; // its first window's title (the main window's starts with it)
};

inline constexpr TitoloDelProgramma titoliDeiProgrammi[] = {
    {Programma::Fixora, "Fixora", "Fixora"},
    {Programma::PezziSchedario, "PezziSchedario", "Schede Materiali Ricambi"},
    {Programma::BolleViaggio, "BolleViaggio", "Elenco Documenti di Trasporto"},
    {Programma::VistaPratica, "VistaPratica", "Scheda Apparecchio"},
    {Programma::PezziCarichi, "PezziCarichi", "Documenti di Movimentazione Ricambi"},
    {Programma::CaricaPratiche, "CaricaPratiche", "CaricaPratiche da file CSV"},
    {Programma::FixoraWeb, "FixoraWeb", "Fixora Web Update"},
    {Programma::TransitiCellulari, "TransitiCellulari", "Movimentazione apparecchiature"},
    {Programma::ParametriPosta, "ParametriPosta", "ParametriPosta"},
    {Programma::Committenti, "Committenti", "Committenti/Rivenditori"},
    {Programma::PuntiRiparazione, "PuntiRiparazione", "Centri di Assistenza Esterni"},
    {Programma::Fornitori, "Fornitori", "Fornitori"},
    {Programma::Vettori, "Vettori", "Vettori"},
    {Programma::FamiglieDispositivi, "FamiglieDispositivi", "Categorie Apparecchi"},
    {Programma::Destinazioni, "Destinazioni", "Gestione Destinazioni"},
    {Programma::CollaudiFinali, "CollaudiFinali", "CollaudiFinali"},
    {Programma::Modulo_Accettazione1, "Modulo_Accettazione1", "Ricevuta Accettazione 1"},
    {Programma::Modulo_Riconsegna1, "Modulo_Riconsegna1", "Ricevuta Riconsegna 1"},
};
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(titoliDeiProgrammi); ++i)
            if (std::size_t(titoliDeiProgrammi[i].programma) != i)
                return false;
        return std::size(titoliDeiProgrammi) == std::size_t(Programma::Modulo_Riconsegna1) + 1;
    }(),
    "one line for each program, in the order of Programma");

// The program's first window's title.
inline QString titoloFinestra(Programma p)
{
    return QString::fromUtf8(titoliDeiProgrammi[std::size_t(p)].titolo);
}

} // namespace fx::shared
