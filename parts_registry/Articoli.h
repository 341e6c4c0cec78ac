#pragma once
// The articles of the spare-parts registry without windows: an article read and stored,
// the rules of its code and barcode, the change of a stored code, the copy of an article
// under a new code and its delete. Movement lines name their article by its code, so every
// step that changes a code moves the article's lines with it inside the same write
// transaction as the checks: no line is left without its article, no two articles' stock
// is merged, and two workstations cannot store the same code at once.
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

namespace fx {
class UtilFunctions;
}

namespace fx::db {
class Connection;
}

namespace fx::registry {

// The columns of TPezziSchedario the registry writes. Prices are without VAT.
struct Articolo {
    QString codice;
    QString codBarre;
    QString descrizione;
    QString annotazioni;
    QString posizioneMagazzino;
    std::array<Currency, 5> przList{};
    Currency prezzoAcq;
    Currency prezzoUltAcq;
    double aliqIvaAcquisto = 0;
    double aliqIvaVendita = 0;
    qint32 scortaMin = 0;
    long long idMarca = 0;
    long long idTipoApparecchio = 0;
    long long idFornitore = 0;
    // The number columns as stored, which the load reads beside the fields above (a text or a
    // blob an older release left there reads as 0 in them); the save ignores them.
    std::map<QString, Value> letti = {};
    // Column -> value the save writes as it is, in place of the field above: a window gives
    // those whose box still shows what it loaded, so that what an older release left is kept.
    std::map<QString, Value> comeLetti = {};
};

// The article of the ID; nullopt when the row is gone.
std::optional<Articolo> caricaArticolo(db::Connection& cn, long long id);
// The ID of the first article with the code, 0 when none has it.
long long idDelCodice(db::Connection& cn, const QString& codice);
// Whether any movement line names the code (the code box is then locked).
bool haMovimenti(db::Connection& cn, const QString& codice);

// A code as typed into the code box and left: in upper case; refused when it holds a
// character that codes may not hold; copied into an empty barcode when it is 13
// characters that read as a number.
struct CodiceDigitato {
    QString codice;
    bool valido = true;
    bool copiaInCodBarre = false;
};
CodiceDigitato codiceDigitato(UtilFunctions& util, const QString& testo, const QString& codBarre);

inline const QString MsgCodiceVuoto = QStringLiteral("Inserire il codice articolo");
inline const QString MsgCodiceSpeciale = QStringLiteral("Il Codice Articolo contiene caratteri speciali e deve essere cambiato");
inline const QString MsgCodiceAssegnato
    = QStringLiteral("Il Codice Articolo inserito \u00e8 gi\u00e0 stato assegnato all'Articolo ");
inline const QString MsgCodBarreAssegnato
    = QStringLiteral("Il Codice a Barre specificato \u00e8 gi\u00e0 stato assegnato all'Articolo ");
inline const QString MsgCodiceNonValido = QStringLiteral("Il codice articolo inserito non \u00e8 valido");
inline const QString MsgCodiceCambiato = QStringLiteral("Il Codice Articolo \u00e8 stato cambiato");
inline const QString MsgCodiceNeiMovimenti
    = QStringLiteral("Il Codice Articolo inserito \u00e8 gi\u00e0 utilizzato nelle registrazioni di magazzino");
inline const QString MsgCodiceDuplicaNonValido = QStringLiteral("Inserisci un Codice Valido");
inline const QString MsgArticoloUsato
    = QStringLiteral("Impossibile eliminare l'articolo in quanto \u00e8 stato utilizzato nelle registrazioni");

// The checks before storing: an empty code (trimmed) alone, or the code and the barcode
// each held by another article than `id` (0 for a new article), with that article's
// description. Empty when the article may be stored.
struct Controllo {
    bool codiceVuoto = false;
    QStringList messaggi;
    bool ok() const { return messaggi.isEmpty(); }
};
Controllo ControllaCodici(db::Connection& cn, long long id, const QString& codice, const QString& codBarre);

struct EsitoSalva {
    bool salvato = false;
    long long id = 0; // the stored article's ID
    Controllo controllo; // why it was refused
};
// Stores the article into the row `id`, or a new row when `id` is 0 (its key from the
// insert itself), in one write transaction with the checks. A stored article whose code
// changes takes its movement lines along. Throws DbError when the row is gone.
EsitoSalva SalvaArticolo(db::Connection& cn, long long id, const Articolo& a);

// The answer to "Cambio Codice" for the stored article `id`.
struct EsitoCambioCodice {
    enum class Stato { Invariato, NonValido, InUso, Cambiato };
    Stato stato = Stato::Invariato;
    QString codice; // the new code, in upper case
    QString messaggio; // the box to show; empty for Invariato
    long long righeSpostate = 0;
};
// An empty answer or the article's own code change nothing; a code with a refused
// character, or one that another article or any movement line already names, is refused.
// Otherwise the article and its lines take the new code together.
EsitoCambioCodice cambiaCodice(db::Connection& cn, UtilFunctions& util, long long id, const QString& risposta);

// The answer to "Nuovo Codice" of a duplicate of the article `idOrigine`.
struct EsitoDuplica {
    enum class Stato { Annullato, NonValido, InUso, Duplicato };
    Stato stato = Stato::Annullato;
    long long id = 0; // the copy's ID
    QString messaggio;
};
// An empty answer gives up. The new code, in upper case, must be valid, differ from the
// old code and be named by no article and no movement line. The copy takes every column
// but the barcode (a barcode belongs to one article) and the web-stock mark (the copy's
// stock was never sent). Throws DbError when the original is gone.
EsitoDuplica DuplicaArticolo(db::Connection& cn, UtilFunctions& util, long long idOrigine, const QString& risposta);

enum class EsitoElimina { Eliminato, Usato, Inesistente };
// Deletes the article unless a movement line names its code, checked in the same write
// transaction.
EsitoElimina EliminaArticolo(db::Connection& cn, long long id);

// The default purchase and sales VAT rates of new articles (TImpostazioni).
struct AliquotePredefinite {
    double acquisto = 0;
    double vendita = 0;
};
AliquotePredefinite aliquotePredefinite(db::Connection& cn);

// The supplier's name; nullopt when no supplier has the ID.
std::optional<QString> ragioneSocialeFornitore(db::Connection& cn, long long id);

} // namespace fx::registry
