/*
 * Decides whether the current operator may run a command of the main window. RequisitoComando
 * sorts the command into a kind of requirement; AutorizzaComando then checks it against the
 * program's context or through the callbacks in VerificheAccesso. MessaggioRifiuto only supplies a
 * text.
 */
#include "main/frame/Diritti.h"

#include "main/frame/Inizio.h"

namespace fx::frame {

Requisito RequisitoComando(Comando c)
{
    switch (c) {
    case Comando::Impostazioni:
    case Comando::GestioneOperatori:
        return Requisito::IdentificazioneAdmin;
    case Comando::ParametriPosta:
    case Comando::RicambiMovim:
    case Comando::Backup:
    case Comando::CompattaDatabase:
    case Comando::RicostruzioneDatabase: // replaces the live file: the administrator's, like copy and compaction
        return Requisito::Amministratore;
    case Comando::StatCostiRicavi:
    case Comando::TipiApparecchi:
        return Requisito::PasswordMaster;
    // A command not listed above is open to everyone, so a new one that needs a right must be
    // added here.
    default:
        return Requisito::Nessuno;
    }
}

QString MessaggioRifiuto(Comando c)
{
    switch (c) {
    case Comando::RicambiMovim:
        return QStringLiteral("Solo l'Amministratore può Gestire la Movimentazione Ricambi. Se stai effettuando una "
                              "riparazione esegui lo scarico dall'interno della scheda di riparazione.");
    case Comando::Backup:
        return QStringLiteral("Solo l'Amministratore può Copiare il Database.");
    case Comando::CompattaDatabase:
        return QStringLiteral("Solo l'amministratore può compattare il database.");
    case Comando::RicostruzioneDatabase:
        return QStringLiteral("Solo l'Amministratore può Ricostruire il Database.");
    // Empty for commands without a text of their own, ParametriPosta among them though it needs
    // the administrator.
    default:
        return {};
    }
}

bool AutorizzaComando(Comando c, const VerificheAccesso& verifiche)
{
    switch (RequisitoComando(c)) {
    case Requisito::Nessuno:
        return true;
    case Requisito::Amministratore:
        return UtenteAmministratore();
    case Requisito::IdentificazioneAdmin:
        // With both settings on, the name that riconoscimento returns must be exactly admin, and
        // the logged-in operator does not count. With either off, the current operator decides.
        if (ContestoProgramma().blnGestioneOperatori && ContestoProgramma().blnAuthUserPerAction)
            return verifiche.riconoscimento(ContestoProgramma().StrConnessioneCorrente) == QLatin1String("admin");
        return UtenteAmministratore();
    case Requisito::PasswordMaster:
        return verifiche.passwordMaster();
    }
    return false;
}

} // namespace fx::frame

namespace fx::frame {

bool UtenteAmministratore()
{
    return ContestoProgramma().UtenteAmministratore();
}

} // namespace fx::frame
