#pragma once
// The table of rights of the main window's commands.
#include <QString>
#include <functional>

namespace fx::frame {

enum class Comando {
    Impostazioni,
    ConfigCell,
    ParametriPosta,
    Backup,
    CompattaDatabase,
    RicostruzioneDatabase,
    TestStampante,
    Esci,
    ElencoSchede,
    ClientiElenco,
    StatCostiRicavi,
    TipiApparecchi,
    Marchi,
    ArchivioUbicazioni,
    Lavorazioni,
    GestioneOperatori,
    StatiRiparazione,
    CollaudiFinali,
    ImportaSchedeDaCSV,
    SchedeMaterialiRicambi,
    Fornitori,
    RicambiMovim,
    ArchivioSms,
    UpdateDatabase,
    DocumentiTrasporto,
    PuntiRiparazione,
    Committenti,
    Vettori,
    TransitiCellulari,
    NovitaVersione,
};

enum class Requisito {
    Nessuno,
    Amministratore,
    // With both access switches on, an identification that returns exactly "admin";
    // otherwise the administrator.
    IdentificazioneAdmin,
    PasswordMaster,
};

Requisito RequisitoComando(Comando c);

// The warning shown when the command is refused; empty: refused without a message.
QString MessaggioRifiuto(Comando c);

struct VerificheAccesso {
    std::function<QString(const QString& strConn)> riconoscimento; // RiconoscimentoUtente
    std::function<bool()> passwordMaster; // ChiediPasswordMaster
};

// Applies the gate of the command with the values of the program's context.
bool AutorizzaComando(Comando c, const VerificheAccesso& verifiche);

} // namespace fx::frame
