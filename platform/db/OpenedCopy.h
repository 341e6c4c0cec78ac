#pragma once
// For the tests of Connection::copyTo: what a copy holds, opened as a connection. An SQLite
// copy is the file itself; a PostgreSQL copy is a pg_dump file, restored into a new database
// of the same server that goes with this object.
#include "platform/db/Connection.h"

#include <memory>

namespace fx::test {

class OpenedCopy {
public:
    // source: the connection the copy was taken from. Throws when the copy cannot be read back.
    OpenedCopy(const db::Connection& source, const QString& file);
    ~OpenedCopy();
    OpenedCopy(const OpenedCopy&) = delete;
    OpenedCopy& operator=(const OpenedCopy&) = delete;

    db::Connection& db() const { return *connection_; }

private:
    QString restoredDatabase_; // PostgreSQL: the connection string of the database to drop
    std::unique_ptr<db::Connection> connection_;
};

} // namespace fx::test
