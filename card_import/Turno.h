#pragma once
// The turn of the imports: one import of a database reads and writes at a time, to its commit,
// and an import waits for its turn without taking a lock that savers need, so that a card
// saved meanwhile waits for one import's write at most.
#include "card_import/Importazione.h"
#include "platform/db/TurnLock.h"

#include <QString>
#include <memory>

namespace fx::cardimport {

// The lock of the imports of one database: on SQLite a flock of a file beside the database's
// (the write lock stays the savers' and the write's of the import whose turn it is), on a
// server an advisory lock held on a connection of its own.
inline const db::TurnPlace TurnoImportazioni{QStringLiteral("CaricaPratiche"), QStringLiteral("-importazioni")};

// What a run tells while it waits: for the turn another import holds; on SQLite, with its
// turn, for the write lock another program holds or waits for; for the write lock where the
// run cannot tell who holds it (no lock of the imports).
inline const QString AttesaImportazione = QStringLiteral("In attesa che finisca un'altra importazione di schede…");
inline const QString AttesaScrittura = QStringLiteral("In attesa che un altro programma finisca di scrivere nel database…");
inline const QString AttesaDatabase = QStringLiteral("In attesa che il database sia libero…");

namespace importazione {

// The turn of a run: the lock of the imports from before the tables are read to after the
// commit and, where the rows are written in one write transaction of the run's connection
// (SQLite), that transaction's write lock from the write on, taken only when no other
// connection waits for it (a save that waited for the import before goes first). While another
// import holds its turn, the wait goes on as long as that import does; the write lock is waited
// for as a save waits for it, for as long as the other writers make progress, and refused
// with DbError Busy once none has for the string's lock wait.
// Either wait is told once in the run's status (and not by the database-wait notice, which
// tells of a save elsewhere), in steps between which the window's events run (an event loop,
// not a sleep) and the progress callback is asked whether to go on.
class Turno {
public:
    Turno(db::Connection& cn, const ScriviStato& stato, const Avanzamento& avanzamento, qsizetype totale);
    // A run that ends without concludi leaves nothing: the write lock's transaction rolls back.
    ~Turno();
    Turno(const Turno&) = delete;
    Turno& operator=(const Turno&) = delete;

    // Before the tables are read; false when the operator cancelled the wait.
    bool perLeggere();
    // Before the rows are written; the same, or DbError Busy past the lock wait. Where the write
    // lock is taken here, the run's write transaction is open from here to concludi.
    bool perScrivere();
    // Once the rows are written: they are committed and the turn goes to the next run.
    void concludi();

private:
    bool attendi(const QString& perche, const std::function<bool()>& prova);

    db::Connection& cn_;
    const ScriviStato& stato_;
    const Avanzamento& avanzamento_;
    const qsizetype totale_;
    const bool scrittura_; // the write lock is taken by perScrivere
    bool aperta_ = false; // that transaction is open
    std::unique_ptr<db::TurnLock> blocco_;
};

} // namespace importazione

} // namespace fx::cardimport
