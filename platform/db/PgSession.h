#pragma once
// What a PostgreSQL session may carry from one use to the next, and how it is found: its opening
// state (its own settings given at its start), what it keeps in the pool with it (the caches of
// its catalog and translations), the check at the give-back, and those of an idle session before
// it serves again. PgConnection's takePooled, giveBack and renewIfLost use them (defined in
// PgSession.cpp, with the renewal of a lost session).
#include "platform/db/PgStatements.h"
#include "platform/db/SessionPool.h"

#include <QByteArray>
#include <cstdint>

namespace fx::db::pg {

// The session's own settings as start-up options, so that they are its opening state, which the
// give-back puts back: dates in ISO form, lockNoticeMs as the wait for a lock outside a
// transaction, no JIT compiling, and read-only transactions for Mode=Read.
QByteArray connectionOptions(bool readOnly, int lockNoticeMs);

// Whether the server sent anything to a session with no statement running: an idle session is
// never spoken to but to be ended (terminated, shut down, timed out), so any byte there means
// it is gone or going. No round trip.
bool endedWhileIdle(pg_conn* conn);

// The session's role and search path, as the look-up at its start reads them (an expression).
// Internal to each unit: a global of fixora_db would be one per module that links it.
constexpr const char* kOpening = "session_user || '/' || current_setting('search_path')";

// At the give-back, one round trip within a short bound: true when nothing of the use is left on
// the session that cannot be undone, and the session's role and search path are still those it
// opened with (`opening`, kOpening's value then); what is cheap to undo is undone.
bool leftNothing(pg_conn* conn, const QByteArray& opening);

// A closed connection's session with its caches, in the pool; its end ends the session.
class IdlePgSession final : public IdleSession {
public:
    IdlePgSession(pg_conn* session, SessionCaches kept);
    ~IdlePgSession() override;

    bool sound() override;
    bool answers() override;

    pg_conn* conn = nullptr;
    SessionCaches caches;
    std::uint64_t schemaGeneration = 0; // the pool's when it was given back
};

} // namespace fx::db::pg
