#pragma once
// The one way a window (and the plain classes a window hands its database to) reaches the
// database: the owner of its connection. A use opens the connection when it is absent (never
// opened, closed around a modal window that writes the same rows, an open that failed) or was
// lost (the server ended the session), so that a command after any failure works as soon as the
// database is back; a failed open throws, for the command's one error box. Nothing is kept that
// can be null or dead: no command needs to ask whether it has a connection.
//
// The windows keep their lifecycle with open(), close() and reopen(): the load opens it, a list
// closes it before a modal record window and the next use opens it again, a search of its own
// reopens it, the window's end closes it.
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace fx::db {

class ConnectionOwner {
public:
    explicit ConnectionOwner(QString connectionString = QString());
    ~ConnectionOwner();
    ConnectionOwner(const ConnectionOwner&) = delete;
    ConnectionOwner& operator=(const ConnectionOwner&) = delete;

    const QString& connectionString() const { return connectionString_; }
    // For the next open; the open connection, if any, is closed.
    void setConnectionString(const QString& connectionString);

    // The connection, opened first when absent or lost. Throws the open's failure.
    Connection& get();
    Connection& operator*() { return get(); }
    Connection* operator->() { return &get(); }

    // At a window's load: the same as a use, so that an unreachable database is told there.
    void open() { get(); }
    // Gives the session back (to the pool); the next use opens a connection again.
    void close();
    // A fresh connection now (a search on a connection of its own).
    void reopen();
    // Whether a connection is held and not known to be lost; opens nothing.
    bool isOpen() const;

private:
    QString connectionString_;
    std::unique_ptr<Connection> connection_;
};

} // namespace fx::db
