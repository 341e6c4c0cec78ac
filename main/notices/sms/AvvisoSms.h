#pragma once
// The SMS notice about one or more job cards, without widgets: the mobile numbers of the
// cards' customers proposed for the notice, the default text, and the queueing of one
// TSmsOut row per number.
#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::sms {

// A number the window proposed, with the card it came from.
struct NumeroProposto {
    QString numero;
    long long idScheda = 0;
};

struct ProposteAvviso {
    QString numeri; // each number followed by ";"
    std::vector<NumeroProposto> proposti; // in the same order
};

// The customers' mobile numbers of the cards whose IDs strIDSchede joins with ";" (pieces
// that are not whole numbers are skipped): the part of NumeroTelefono before the first
// blank when it is longer than 5 characters and begins with "3".
ProposteAvviso ProponiNumeri(db::Connection& connessione, const QString& strIDSchede);

// MessaggioPredefSMS of TImpostazioni; empty when Null.
QString MessaggioPredefinito(db::Connection& connessione);

// One unsent row per piece of numeri that reads as a number and begins with "3". A piece
// carries the card of the i-th proposal only while it is still that proposal's number,
// otherwise card 0. Returns the rows queued.
int AccodaAvvisi(
    db::Connection& connessione, const QString& numeri, const QString& messaggio, const std::vector<NumeroProposto>& proposti);

} // namespace fx::sms
