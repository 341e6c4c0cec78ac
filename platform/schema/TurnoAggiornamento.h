#pragma once
// The turn of the schema's upgrade: one workstation of a database upgrades at a time, from its
// first write to its last, and the others wait for it however long its steps take (each step
// is a write transaction, which alone would be waited for only the string's lock wait). Taken
// without waiting: on SQLite a lock of the open file on a byte of the writers' gate, on a server
// an advisory lock held in a transaction of a connection of its own. A process that ends,
// however it ends, lets go of it.
#include <QString>
#include <memory>

namespace fx::db {
class Connection;
}

namespace fx::schema {

// What the upgrade's window says while it waits for the turn.
inline const QString AttesaAltraPostazione = QStringLiteral("Aggiornamento del database in corso su un'altra postazione…");

class TurnoAggiornamento {
public:
    explicit TurnoAggiornamento(const QString& strConnessione);
    ~TurnoAggiornamento();
    TurnoAggiornamento(const TurnoAggiornamento&) = delete;
    TurnoAggiornamento& operator=(const TurnoAggiornamento&) = delete;

    // False while another workstation holds it. Where it cannot be had (a file system
    // without these locks) true: the steps' own locks are then the only turn.
    bool prendi();

private:
    std::unique_ptr<db::Connection> server_;
    int file_ = -1;
};

} // namespace fx::schema
