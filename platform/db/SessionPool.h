#pragma once
// The process's pool of database sessions. Connection::open takes an idle, sound session of the
// same connection string, and closing a connection gives its session back when nothing of its
// use is left on it: no transaction, cursor, lock, temporary table or changed setting (each
// engine decides in its close). A session keeps its caches (catalog, translations, prepared
// statements, SQLite's page cache) from one connection to the next.
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

namespace fx::db {

// A closed connection's session, kept for the next open of the same connection string; its
// destructor ends the session.
class IdleSession {
public:
    virtual ~IdleSession() = default;
    // What the client already knows, without asking the server: false for a session that cannot
    // serve (ended by the server, its file replaced at the same path).
    virtual bool sound() = 0;
    // One round trip within a short bound, for a session idle past PoolLimits::checkAfter.
    virtual bool answers() = 0;
    // The file another program touches when it needs the database alone (SQLite: the writers'
    // gate, which db::holdExclusive and db::fileInUse touch): once it is touched the session
    // closes, whichever program keeps it. Empty for none.
    virtual QString leaveSignal() const { return {}; }
    // Whether such a request is still standing (another program waits for the database now):
    // the session is then not kept.
    virtual bool askedToLeave() const { return false; }
};

struct PoolLimits {
    int perConnectionString = 4; // idle sessions kept for one connection string
    int total = 16; // idle sessions kept in all
    std::chrono::milliseconds checkAfter{30000}; // idle longer: a round trip before it serves
    std::chrono::milliseconds closeAfter{300000}; // idle longer: closed
};

struct ConnectionString;

namespace pool {
// The database a connection string names, however it is spelled: the file's absolute path, the
// server's database; and the sessions that serve alike (the same database, user and mode).
QString placeOf(const ConnectionString& cs);
QString keyOf(const ConnectionString& cs);
// An idle sound session of the key, the one given back last; null when none.
std::unique_ptr<IdleSession> take(const QString& key);
void giveBack(const QString& key, const QString& place, std::unique_ptr<IdleSession> session);
void dropIdle(const QString& place);
// Bumped by every schema change made through the layer: a session taken after one forgets its
// catalog caches, which another connection's change left stale.
std::uint64_t schemaGeneration();
void noteSchemaChange();
} // namespace pool

// Closes the idle sessions of the database a connection string names (whatever string opened
// them): before the database is dropped, its file replaced, copied by hand or held alone.
void dropIdleSessions(const QString& connectionString);
// Closes every idle session; the program's end does it.
void drainIdleSessions();
// The idle sessions of the database a connection string names.
int idleSessions(const QString& connectionString);
void setPoolLimits(const PoolLimits& limits);
PoolLimits poolLimits();

} // namespace fx::db
