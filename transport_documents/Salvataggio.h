#pragma once
// The save of a transport document: checks, header, lines, the job cards it carries and the
// outgoing counter, in one write transaction. A refusal or an error stores nothing, so a
// second save after an error starts again from a clean state.
#include "platform/types/Value.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::bolle {

// The header as the editor's controls hold it.
struct TestataDDT {
    QString dataDoc;
    QString dataReg;
    QString idCausale = QStringLiteral("0");
    QString tipoMovim;
    QString sigla;
    QString num;
    QString idCentroAss = QStringLiteral("0");
    QString idCommittente = QStringLiteral("0");
    QString numColli;
    QString dataOraInizio;
    QString trasportoEseguitoDa;
    QString destinazione;
    QString causaleTrasporto;
    QString annotazioni;
    bool aggiornaSchedaXUscita = false; // mark the cards as returned
    bool aggiornaCentroAss = false; // write the service centre on the cards
    QString aspettoBeni;
    QString peso;
    QString porto;
    // Column -> value the save writes as it is, in place of the text above: the editor gives
    // those whose control still shows what it loaded, so that what an older release left (a
    // text in NumColli, the line breaks of a text as stored) is kept.
    std::map<QString, Value> comeLetti = {};
};

// A grid row: card number, serial, description, quantity.
struct RigaDDT {
    QString numScheda;
    QString matricola;
    QString descrizione;
    QString qta;
};

// FuoriLimite: a number its column cannot hold (the packages, a line's quantity, or the number of a new
// outgoing document that would become the 32-bit counter UltNumDDT).
enum class Esito { Salvato, CampiMancanti, NumeroUsato, FuoriLimite };

struct EsitoSalvataggio {
    Esito esito = Esito::Salvato;
    long long id = 0; // the saved document's ID
    QString fuoriLimite; // the refusal of FuoriLimite
    // The warning the editor shows for a refusal; empty when saved.
    QString messaggio() const;
};

// Saves the document `idRecord` (0 = new). Throws fx::ComError TypeMismatch before writing
// anything when a date, the packages or the start of transport (needed for the returned
// cards) cannot be read; a database error rolls everything back and is thrown.
EsitoSalvataggio salvaDocumento(db::Connection& cn, const TestataDDT& t, const std::vector<RigaDDT>& righe, long long idRecord);

} // namespace fx::bolle

namespace fx::bolle {

// A stored document as the editor shows it: the header, the names of its reason and
// recipient, and its lines in their order.
struct DocumentoDDT {
    TestataDDT testata;
    QString causale;
    QString tipoMovimCausale; // the direction shown comes from the reason
    QString centroAss;
    QString committente;
    std::vector<RigaDDT> righe;
    // The header's packages and texts as stored (NumColli, DataOraInizio, TrasportoEseguitoDa,
    // Destinazione, CausaleTrasporto, Annotazioni, AspettoBeni, Peso, Porto).
    std::map<QString, Value> letti;
};
// nullopt when the document no longer exists.
std::optional<DocumentoDDT> caricaDocumento(db::Connection& cn, long long id);

} // namespace fx::bolle
