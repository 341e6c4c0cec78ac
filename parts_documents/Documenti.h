#pragma once
// The spare-parts movement documents without windows: the list's filters as the conditions
// of its statement (typed texts always as parameters), the one-row re-read, the proposal of
// a number, the save of a header with its lines and the delete. Unload documents share one
// counter with the job card's own: a number is taken and checked inside the save's write
// transaction, under the same counter lock, so two workstations never store one twice.
#include "platform/db/Statement.h"
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::documenti {

// TipoMov of a document and EU of its lines.
inline constexpr int Carico = 1;
inline constexpr int Scarico = -1;

// The list's filters as its boxes hold them; tipo is 'T' (all), 'E' (loads) or 'U'.
struct FiltriDocumenti {
    QString dataDal;
    QString dataAl;
    QString numDoc; // a Like pattern: the operator may type "%" and "_"
    QString annotazioni;
    QChar tipo = QLatin1Char('T');
    long long idFornitore = 0;
    QString codArt;
};

// Clauses each beginning with " and ", on the documents t1, with their values. Only the filters that are set; a period needs both dates valid.
db::Statement condizioniDocumenti(const FiltriDocumenti& f);

// The list's parts: the select list (ID, Data, Numero, Tipo Mov, Fornitore, Scheda,
// Annotazione, Totale), the documents with their supplier and job card, and "True " with the
// conditions.
const QString& sqlSelectDocumenti();
const QString& sqlFromDocumenti();
QString sqlWhereDocumenti(const db::Statement& c);
// The list, newest first.
QString sqlElencoDocumenti(const db::Statement& c);
// One document as the grid shows it: an empty fixed cell, then the list's columns separated
// by tabs, the type as "E" or "U" and the total as "#,##0.00" (empty without lines);
// nullopt when the document is gone or no longer matches the conditions.
std::optional<QString> rigaDocumento(db::Connection& cn, const db::Statement& c, long long id);
// The list's type column: "E" for 1, "U" for -1, anything else as it is.
QString letteraTipo(const QString& tipoMov);

// The next unload number: the highest leading number of the unload documents (the job
// card's included) plus one; "1" when there is none.
QString prossimoScarico(db::Connection& cn);
// The number a new document shows: the next unload, or for a load the date and time
// "YYYYMMDDHHMMSS".
QString proponiNumeroDoc(db::Connection& cn, int tipoMov, const QDateTime& adesso);

// A line as the save writes it.
struct RigaDocumento {
    QString codice;
    long long qta = 0;
    Currency prezzo; // net of VAT
    double aliquota = 0;
    // The job card's reference of a line of its document, kept through a save here;
    // empty on the lines of this program.
    QString rifDocNum{};
    QString rifDocData{}; // DD/MM/YYYY
};

// The document as the editor holds it.
struct Documento {
    long long id = 0; // 0: a new document
    int tipoMov = Carico;
    QString dataMovim; // DD/MM/YYYY
    QString numDoc;
    QString numeroProposto; // the proposal shown when the document was opened or its type changed
    QString annotazione;
    long long idFornitore = 0;
    Currency totaleDoc;
    std::vector<RigaDocumento> righe;
    // Header column -> value the save writes as it is, in place of the field above (Annotazione,
    // ID_Fornitore): the editor gives those whose box still shows what it loaded, so that what
    // an older release left there is kept.
    std::map<QString, Value> comeLetti = {};
};

// A line's quantity past a Long (TRicambiMovim.Qta): ComError Overflow naming the row (from 1).
[[noreturn]] void rifiutaQuantita(int riga, const QString& qta);

// The steps of the save, for the tests that make one fail.
enum class Passo { Numero, Testata, Righe, Prezzi, Commit };

struct EsitoSalvataggio {
    enum class Stato { Salvato, NumeroVuoto, NumeroDuplicato, DataErrata };
    Stato stato = Stato::Salvato;
    long long id = 0; // the document stored
    QString numDoc; // the number stored
    QString avviso; // the number the save took in place of the one shown, told to the operator
    bool salvato() const { return stato == Stato::Salvato; }
};

inline const QString MsgNumeroDuplicato = QStringLiteral(
    "Attenzione il Numero di Documento indicato risulta gi\u00e0 presente in archivio. Non \u00e8 possibile utilizzare due "
    "volte lo stesso numero con la medesima anagrafica.");
inline const QString MsgScaricoFornitore
    = QStringLiteral("Stai effettuando uno scarico con un'Anagrafica Fornitore.\r\nConfermi l'Operazione?");

// False when another document of the same supplier already has the number, as typed; true
// without a supplier. Asked before the save's own questions; the save checks again inside
// its transaction, on the number it stores.
bool VerificaNumeroDoc(db::Connection& cn, const Documento& d);

// Writes the header and its lines, rewritten whole, in one write transaction: the number
// checked (and, for an unload, taken under the shared counter when it is the untouched
// proposal or already used by another unload), a new header inserted with its key read back
// from the insert, an existing one updated without touching its job card, and for a load
// the last purchase price of its articles. Any failure rolls everything back and is thrown;
// a refusal stores nothing.
EsitoSalvataggio SalvaDocumento(db::Connection& cn, const Documento& d, const std::function<void(Passo)>& passo = {});

// Deletes the document and its lines in one write transaction.
void EliminaDocumento(db::Connection& cn, long long id);

// The document's header as the editor loads it.
struct Testata {
    int tipoMov = Carico;
    QString dataMovim;
    QString numDoc;
    QString annotazione;
    long long idFornitore = 0;
    QString fornitore; // empty when the supplier is gone or none
    long long idScheda = 0;
    QString riferimentoScheda; // "NumeroScheda del DataIngresso"; empty when the card is gone
    // Annotazione, ID_Fornitore, TipoMov and TotaleDoc as stored.
    std::map<QString, Value> letti = {};
};
std::optional<Testata> caricaTestata(db::Connection& cn, long long id);

// The lines of the document by their order, with the article's description (empty when the
// article is gone).
struct RigaCaricata {
    QString codice;
    QString descrizione;
    long long qta = 0;
    Currency prezzo;
    double aliquota = 0;
    QString rifDocNum{};
    QString rifDocData{}; // DD/MM/YYYY; empty when the line has none
};
std::vector<RigaCaricata> caricaRighe(db::Connection& cn, long long id);

} // namespace fx::documenti
