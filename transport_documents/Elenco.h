#pragma once
// The transport documents without widgets: the list's statement for a filter, the one-row
// read after the editor closes, the delete, the number proposal and the lookups.
#include "platform/db/Statement.h"
#include "platform/types/Dictionary.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::bolle {

// The list's filter as the window's boxes hold it (texts untrimmed).
struct FiltroElenco {
    QString dal; // a date text, mandatory
    QString al; // a date text, mandatory
    QString sigla;
    QString num;
    QString idCentroAss = QStringLiteral("0"); // the centre box's Tag, "0" = none
};

// The list's select and joins, without its conditions; the one-row read reuses it.
const QString& queryBase();
// The conditions of the list, the dates and texts as values. Throws fx::ComError
// TypeMismatch for a box without a date.
db::Statement condizioniElenco(const FiltroElenco& f);
// The whole list, newest first.
db::Statement sqlElenco(const FiltroElenco& f);
// One document as the list shows it.
QString sqlRiga(long long id);

// The document, its lines and the cards' service-centre references to it, all or nothing.
void eliminaDocumento(db::Connection& cn, long long id);

struct NumeroProposto {
    QString sigla;
    QString num;
};
// SiglaDDT and UltNumDDT + 1 for an outgoing document ("U"); empty texts otherwise (the
// operator types them). Reserves nothing: the save checks the number again.
NumeroProposto proponiNumero(db::Connection& cn, const QString& tipoMovim);
// Whether choosing a reason proposes a new number: always on a new document; on a stored
// one only when the direction changes, so that a stored number is never lost by
// choosing the reason again.
bool riproponeNumero(long long idRecord, const QString& direzionePrima, const QString& direzioneDopo);

enum class Scelta { CentroElenco, Causale, CentroAss, Committente, Vettore };

struct DefinizioneRicerca {
    QString elenco; // the lookup's statement
    QString titolo; // its window's title
    QString tabella; // the chosen row's table
};
const DefinizioneRicerca& definizioneRicerca(Scelta s);

// The destination lookup of the recipient (the principal wins when both are set); empty
// when there is no recipient.
QString sqlRicercaDestinazioni(long long idCentroAss, long long idCommittente);

// A chosen row: its ID and the texts the editor shows of it.
struct RigaScelta {
    QString id;
    QString nome; // NomeCausale, RagioneSociale or Committente
    QString tipoMovim; // a reason's direction
    QString blocco; // a carrier's or destination's name and address on three lines
};
// The row of the code a lookup returned; nullopt when no row has it. Throws fx::ComError
// TypeMismatch for a code that is not a whole number.
std::optional<RigaScelta> leggiScelta(db::Connection& cn, Scelta s, const QString& codice);
// A destination as the editor's box shows it: name, address, "Cap Citta Prov".
std::optional<QString> leggiDestinazione(db::Connection& cn, long long id);
// The default destination of a service centre or of a principal (0 = none).
long long destinazionePredefinita(db::Connection& cn, long long idCentroAss, long long idCommittente);

} // namespace fx::bolle

namespace fx::bolle {

// The job card's ID of a card number typed in a line; nullopt for a text that is not a
// whole number or a number without a card.
std::optional<long long> idSchedaPerNumero(db::Connection& cn, const QString& numero);
// The job-card opener beside this program, and its fields: the connection string and the
// card's ID.
QString programmaVistaPratica(const QString& cartellaPropria);
QStringList campiVistaPratica(const QString& strConn, long long idScheda);

} // namespace fx::bolle
