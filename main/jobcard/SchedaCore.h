#pragma once
// The job card without its window: the card's values as the window's controls hold them,
// the one table that ties each TApparecchi column to its control, the load, the rules of
// the fields, the numbering, the barcode and the save in one write transaction.
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/db/Connection.h"
#include "platform/types/ValoreLetto.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace fx::jobcard {

// How a column's value is shown in its control and written back.
enum class Conversione { Testo, Data, Importo, Flag, Intero };
// Where the value sits: the control's text, its tag, or the item data of a list.
enum class Sorgente { Testo, Tag };

struct ColonnaScheda {
    QString colonna;
    QString controllo;
    Sorgente sorgente;
    Conversione conversione;
    bool vista = true; // also loaded and saved by the opener's card

    bool in(InsiemeColonne insieme) const { return vista || insieme == InsiemeColonne::Completa; }
};

// Every column the card writes, in the order of the UPDATE (the load uses the same table).
// DataUltCambiaStato is not here: the main card's save stamps it only when the state changed.
const std::vector<ColonnaScheda>& colonne();

struct RigaCQ {
    long long idTest = 0;
    QString descrizione;
    bool esito = false;
};

// The card as the window shows it: texts and tags by control name (check boxes "1"/"0";
// the lists cboTipoApparecchio, cboMarca, cboStatoRip hold their item data/state ID as tag).
struct DatiScheda {
    long long idScheda = 0;
    std::map<QString, QString> testi;
    std::map<QString, QString> tag;
    std::array<QString, 6> allegati;
    std::vector<QString> codiciRicambi;
    std::vector<RigaCQ> righeCQ;
    RicambiScheda ricambi; // the spare-part lines, written by the save when changed
    // By column: the value the card's own load read and the text or tag it showed for it, so
    // that a save writes that value back while the control still shows that text (an older
    // release's text in an amount, a blob, the line breaks as stored). A Null is not kept: it
    // loads as 0 or empty and is saved as such.
    std::map<QString, ValoreLetto> letti;

    QString testo(const QString& controllo) const;
    QString tagDi(const QString& controllo) const;
    bool spuntato(const QString& controllo) const { return testo(controllo) == QLatin1String("1"); }
};

// Settings that change what the card does, read when it opens.
struct ImpostazioniScheda {
    bool tutteMaiuscole = false; // TutteDescrMaiusc
    bool noteInterneProtette = false; // NoteInterneConPassword: the notes stay hidden
    int giorniConsegnaPrevista = 0;
    long long statoPredefinito = 0; // ID_StatoRipPredefinito, 0 when Null
    QString testoEtichetta; // TImpostEtichette.TestoPredefinito
};
// `richieste`: a missing settings row (TImpostazioni, TImpostEtichette) is an error rather
// than the defaults.
ImpostazioniScheda leggiImpostazioni(db::Connection& conn, bool richieste = false);

// The defaults of a new card on the day given: next number, dates, default state; only the
// profile's columns.
DatiScheda nuovaScheda(db::Connection& conn, const ImpostazioniScheda& imp, const QString& operatore, QDate oggi,
    const ProfiloScheda& profilo = ProfiloScheda::principale());
// An existing card; every Null loads as 0 or empty. Throws DbError when the card is gone.
DatiScheda caricaScheda(db::Connection& conn, long long id, const ImpostazioniScheda& imp, const QString& operatore, QDate oggi,
    const ProfiloScheda& profilo = ProfiloScheda::principale());

// The six customer boxes from the customer in the tag of txtCliente_NomeCognome (empty when gone).
void caricaCliente(db::Connection& conn, DatiScheda& d);

// The next card number as the preview shows it: highest + 1 past the blocks imports reserved,
// 1 for an empty table (the save numbers the card again).
long long prossimoNumero(db::Connection& conn);
// "A125 del 03/02/2011"; nothing when the document is gone.
std::optional<QString> riferimentoDocumento(db::Connection& conn, long long idDocumento);

// Field rules.
// A state entry ("ID - short text - description") whose short text holds "RIPARATO"
// (exact case) dates the repair today, replacing the date it had.
void statoScelto(DatiScheda& d, const QString& voceStato, QDate oggi);
// Ticking or unticking the return puts today into a return date that is not a date yet.
void riconsegnaCambiata(DatiScheda& d, QDate oggi);
// An estimate entered while the date reads 01/01/2000 dates it today; cleared, the date goes back.
void preventivoCambiato(DatiScheda& d, QDate oggi);
QString dataConsegnaPrevista(int giorni, QDate oggi, const QString& formato = QStringLiteral("dd/MM/yyyy"));

// Barcode from the label settings: 12 digits (prefix + counter) and the EAN-13 check digit.
struct CodiceGenerato {
    QString codice;
    long long contatore = 0;
};
struct EsitoCodice {
    std::optional<CodiceGenerato> codice;
    QString avviso; // shown with the title "Attenzione" when not empty
};
EsitoCodice generaCodiceBarre(db::Connection& conn, long long idScheda);
// A typed (or copied) barcode: "" when it may stay, else the refusal text.
bool codiceBarreUsato(db::Connection& conn, const QString& codice, long long idScheda);
bool codiceBarreErrato(const QString& codice);

// Other cards with this serial in SerialNumber (the second serial: SerialNumber2) or in
// SerialNumber3, by ascending ID.
struct SchedaTrovata {
    long long id = 0;
    long long numero = 0;
};
enum class Seriale { Primo, Secondo };
std::vector<SchedaTrovata> schedeStessoSeriale(
    db::Connection& conn, const QString& seriale, long long idScheda, Seriale quale = Seriale::Primo);
QString elencoSchede(const std::vector<SchedaTrovata>& schede); // "Il seriale è già presente nelle schede  7, 12"
// A number held by another card or inside a block an import is writing.
bool numeroUsato(db::Connection& conn, long long numero, long long idScheda);
// The full recall: card r into d whole, but for d's own identity, label, document references,
// deposit, invoicing and estimate dates; the repair's dates, texts, costs and state start again.
// The opener's profile loads card r into d as into the open window (d keeps its ticked boxes,
// its principal where r has none, a reference box's text where r's document is gone, its
// attachments where r has none, its label text) but for d's identity, number and barcode, and
// clears only the repair's dates and description, the returned flag and the state.
void richiamaScheda(db::Connection& conn, DatiScheda& d, long long idPrecedente, const ImpostazioniScheda& imp, QDate oggi,
    const ProfiloScheda& profilo = ProfiloScheda::principale());

// The save. `passo` runs before each write step with its name (tests inject failures there).
enum class Passo {
    Numero,
    Riga,
    Rinumero,
    Ricambi,
    Aggiornamento,
    Allegati,
    CodiciRicambi,
    ControlloQualita,
    CodiceBarre,
    Commit
};
struct EsitoSalvataggio {
    bool riuscito = false;
    QString messaggio; // "Errore 13 ... a riga 0" on failure
    QString avvisoLog; // the command log could not be written (the card is saved)
    QString rigaLog; // what went to the command log (secrets masked)
};
// The UPDATE of the card's row: one statement text for every save of a profile, a bound value
// per column, so that a session prepares it once.
struct IstruzioneScheda {
    QString sql;
    Params valori;
};
class SalvataggioScheda {
public:
    SalvataggioScheda(db::Connection& conn, const ImpostazioniScheda& imp, QString operatore,
        ProfiloScheda profilo = ProfiloScheda::principale())
        : conn_(conn), imp_(imp), operatore_(std::move(operatore)), profilo_(std::move(profilo))
    {
    }
    void setPasso(std::function<void(Passo)> f) { passo_ = std::move(f); }
    // statoCambiato: the selected state differs from the loaded one (the main card stamps
    // DataUltCambiaStato then; the opener's card leaves every column outside its set alone).
    EsitoSalvataggio salva(DatiScheda& d, bool statoCambiato, QDate oggi);
    // The UPDATE with the card's values, the codes sealed; throws ComError TypeMismatch for a
    // value that does not convert.
    IstruzioneScheda istruzione(const DatiScheda& d, bool statoCambiato, QDate oggi) const;
    // The same UPDATE as the command log reads it: every value written out, the secrets masked.
    QString istruzioneLeggibile(const DatiScheda& d, bool statoCambiato, QDate oggi) const;

private:
    struct ValoreColonna {
        const QString* colonna;
        Value valore;
        Conversione conversione;
        QString sorgente; // the control's text or tag it was taken from
    };
    // A text's value in its column; nullopt for an amount that is none.
    std::optional<Value> converti(const ColonnaScheda& c, const QString& sorgente) const;
    // Every column the profile writes with its value as stored, the codes still clear.
    std::vector<ValoreColonna> valori(const DatiScheda& d, bool statoCambiato, QDate oggi) const;

    void passo(Passo p) const
    {
        if (passo_)
            passo_(p);
    }
    db::Connection& conn_;
    ImpostazioniScheda imp_;
    QString operatore_;
    ProfiloScheda profilo_;
    std::function<void(Passo)> passo_;
};

} // namespace fx::jobcard
