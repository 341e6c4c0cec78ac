#pragma once
// What the card's fields do when the operator edits them, without the window: the purchase
// receipt check, the customer found by mobile number, the customer recall, the generated
// serial, the card-number change, the estimate phrase and the communications stamp.
#include "main/jobcard/SchedaCore.h"

#include <QDateTime>
#include <optional>

namespace fx::jobcard {

// Other cards with the same purchase document (number and date): the warning to show, or
// empty. Nothing is checked while the date is not a date or the number is empty or "0".
QString controllaScontrino(
    db::Connection& conn, const QString& numeroDocumento, const QString& dataDocumento, long long idScheda);

// The customer whose mobile number is this one (the oldest of several); nothing for none.
std::optional<long long> clientePerCellulare(db::Connection& conn, const QString& numero);

// The customer recall: card r's customer, device type, brand and model into d, and the
// customer's boxes. Throws DbError when card r is gone.
void richiamaCliente(db::Connection& conn, DatiScheda& d, long long idPrecedente);

// The double click on the serial: what to do with the text it holds.
enum class DoppioClicSeriale { Niente, Chiedi, Sostituisci };
DoppioClicSeriale doppioClicSeriale(const QString& seriale);
// The generated serial: hour, minute, second, day and month, two digits each.
QString serialeDaDataOra(const QDateTime& adesso);

// A second serial copied into the print notes ("2° Numero di Serie: ..."), after a line
// break when the notes hold more than one character; the profile may ask otherwise.
QString noteConSecondoSeriale(
    const QString& note, const QString& seriale2, const ProfiloScheda& profilo = ProfiloScheda::principale());

// The card-number box left: the text against the confirmed number in its tag.
struct CambioNumero {
    enum Esito { Ripristina, Invariato, Diverso } esito = Invariato;
    long long numero = 0; // the typed number when Diverso
};
CambioNumero cambioNumero(const QString& testo, const QString& confermato);

// The estimate phrase in the print notes.
inline const QString kFrasePreventivo = QStringLiteral(" Fare preventivo ");
QString noteConPreventivo(const QString& note);
QString noteSenzaPreventivo(const QString& note);

// "DD/MM/YYYY HH:MM " appended to the communications.
QString timbroComunicazioni(const QDateTime& adesso);

} // namespace fx::jobcard
