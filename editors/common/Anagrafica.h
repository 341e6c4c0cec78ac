#pragma once
// The template's work on the database, without windows: the list and its one-row re-read,
// the delete guard and the delete, the load of one record and its save. The save checks
// the program's rule, inserts a new row (its key taken from the insert) and writes every
// field in one write transaction, so that a refused or failed save writes nothing.
#include "editors/common/Descrizione.h"
#include "platform/types/Value.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
class ConnectionOwner;
class Recordset;
} // namespace fx::db

namespace fx::editors {

// Column -> value, as the record window holds them.
using Valori = std::map<QString, Value>;

struct EsitoSalva {
    bool salvato = false;
    long long id = 0; // the saved row's ID
    QString messaggio; // why the save was refused
};

class Anagrafica {
public:
    Anagrafica(const Descrizione& d, db::Connection& cn);
    // On a window's connection, opened again at each use that finds it absent or lost.
    Anagrafica(const Descrizione& d, db::ConnectionOwner& cn);

    const Descrizione& descrizione() const { return d_; }
    db::Connection& connessione() const { return cn_(); }

    // The list: the select list, " Where True ", the filter (the typed text anywhere in
    // the name, apostrophes, "%" and "_" taken literally), the fixed condition of the
    // program (the destinations' owner) and the order.
    std::unique_ptr<db::Recordset> apriElenco(const QString& filtro, const QString& condizione = QString()) const;
    // One row as the grid takes it: an empty fixed cell, then the fields of the select
    // list, separated by tabs; nullopt when the row is gone.
    std::optional<QString> rigaElenco(long long chiave) const;
    // The statement the list and the row refresh read with (condition and order included).
    QString sqlElenco(const QString& condizioni) const;

    // True when the guard finds a row for the key (nothing may be deleted).
    bool usata(long long chiave) const;
    // The rows whose key column holds the key.
    void elimina(long long chiave) const;

    // The stored values of the record's columns; empty when the row is gone.
    Valori carica(long long id) const;

    // Writes the values (every field of the description, plus any extra column given)
    // into the row `id`, or into a new row when `id` is 0. `inPiu` runs inside the same
    // transaction, before the row is written, with the row's ID.
    EsitoSalva salva(long long id, const Valori& valori, const std::function<void(db::Connection&, long long)>& inPiu = {}) const;

    // The placeholder of a new row: the current date and time as the regional settings
    // write it, to the second.
    static QString segnaposto();

private:
    const Descrizione& d_;
    std::function<db::Connection&()> cn_;
};

// The name filter as a Like pattern with "\" as its escape character.
QString modelloContiene(const QString& testo);

} // namespace fx::editors
