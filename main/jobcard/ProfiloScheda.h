#pragma once
// Which job card a program shows: the main program's whole card, or the reduced card of the
// opener VistaPratica. One value, consulted at the few places where the two differ: the
// features present, the columns loaded and saved (marked in the column table), and the
// handful of rules that read otherwise.
#include <QString>

namespace fx::jobcard {

// The column sets of the card: every column of the main program's card belongs to Completa;
// the opener's columns also to Vista.
enum class InsiemeColonne { Completa, Vista };

// How a new attachment is named when its own name is taken in the attachments folder.
enum class NomeAllegatoOccupato {
    IdPrimaDelNome, // "57-foto.jpg"
    IdDopoIlNome, // "foto-57.jpg"
};

// The full recall of the last card with the same serial.
enum class RichiamoScheda {
    // The repair starts again: the fault text carries the earlier card's, its dates, notes and
    // costs are emptied, and the card keeps its own label, references, deposit and invoicing.
    RiparazioneDaCapo,
    // The earlier card is loaded into the card on screen, which keeps what it gives no value
    // for; only the repair's dates and description are cleared.
    Copia,
};

struct ProfiloScheda {
    InsiemeColonne colonne = InsiemeColonne::Completa;
    // The spare-part lines (grid, article search, unload document).
    bool righeRicambi = true;
    // The quality-control checklist and its switch.
    bool controlloQualita = true;
    // Billing flags and the re-billing command.
    bool fatturazione = true;
    // Order number and date, PIN and unlock codes, customer's requests, repair notes.
    bool datiOrdine = true;
    // The e-mails from the templates of TModelliEmail.
    bool emailDaModello = true;
    // The print may start a receipt module in place of the built-in reports.
    bool moduliRicevuta = true;
    // The print saves the card first even when it is not marked modified.
    bool salvaSempreInStampa = true;
    // The serial's double click that makes a code from the date and time.
    bool serialeDaDataOra = true;
    RichiamoScheda richiamo = RichiamoScheda::RiparazioneDaCapo;
    // The second serial goes into the print notes after a line break even when they are
    // empty, as "2° Numero di serie: " (otherwise only after more than one character, "Serie").
    bool secondoSerialeACapo = false;
    // The spare-part codes list is shown and stored in TRicambiScheda.
    bool codiciRicambi = false;
    // The stored operator selects its entry only when it matches letter for letter.
    bool operatoreEsatto = false;
    // The quick e-mail replaces "[CostoPreventivo]" too.
    bool emailConPreventivo = true;
    // The customer list filters by telephone too and has the button that empties the filters;
    // the customer record checks duplicates and tidies the name and mobile number.
    bool clientiCompleti = true;
    // The opener's own job sheet (the logo at its size, the web address line, no checklist).
    bool schedaStampataVista = false;
    // The expected delivery preset of a new card.
    QString formatoConsegnaPrevista = QStringLiteral("dd/MM/yyyy");
    // Between the operator and the statement in the command log.
    QString separatoreLog = QStringLiteral(" - ");
    NomeAllegatoOccupato nomeAllegato = NomeAllegatoOccupato::IdPrimaDelNome;
    // The load stops with an error when a settings row is missing.
    bool impostazioniRichieste = false;
    // The customer lookup's list; empty for the main card's own.
    QString elencoClienti;
    // The device types editor's window and frame titles.
    QString titoloTipiApparecchi = QStringLiteral("Gestione Tipi di Apparecchiature");
    QString frameTipiApparecchi = QStringLiteral("Elenco Tipi di Apparecchiature");

    static ProfiloScheda principale() { return {}; }
    static ProfiloScheda vistaPratica()
    {
        ProfiloScheda p;
        p.colonne = InsiemeColonne::Vista;
        p.righeRicambi = false;
        p.controlloQualita = false;
        p.fatturazione = false;
        p.datiOrdine = false;
        p.emailDaModello = false;
        p.moduliRicevuta = false;
        p.salvaSempreInStampa = false;
        p.serialeDaDataOra = false;
        p.richiamo = RichiamoScheda::Copia;
        p.secondoSerialeACapo = true;
        p.codiciRicambi = true;
        p.operatoreEsatto = true;
        p.emailConPreventivo = false;
        p.clientiCompleti = false;
        p.schedaStampataVista = true;
        p.formatoConsegnaPrevista = QStringLiteral("dd-MM-yyyy");
        p.separatoreLog = QStringLiteral(" ");
        p.nomeAllegato = NomeAllegatoOccupato::IdDopoIlNome;
        p.impostazioniRichieste = true;
        p.elencoClienti
            = QStringLiteral("Select ID, NomeCognome as Cliente, Indirizzo, Citta From TClienti order by NomeCognome");
        p.titoloTipiApparecchi = QStringLiteral("Gestione tipi di apparecchiature");
        p.frameTipiApparecchi = QStringLiteral("Elenco tipi di apparecchiature");
        return p;
    }
};

} // namespace fx::jobcard
