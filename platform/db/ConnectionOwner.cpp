#include "platform/db/ConnectionOwner.h"

#include <utility>

namespace fx::db {

ConnectionOwner::ConnectionOwner(QString connectionString) : connectionString_(std::move(connectionString)) { }

ConnectionOwner::~ConnectionOwner() = default;

void ConnectionOwner::setConnectionString(const QString& connectionString)
{
    close();
    connectionString_ = connectionString;
}

Connection& ConnectionOwner::get()
{
    if (!connection_ || !connection_->isOpen()) {
        // A lost session goes first: the open below may fail, and then nothing is held.
        connection_.reset();
        connection_ = Connection::open(connectionString_);
    }
    return *connection_;
}

void ConnectionOwner::close()
{
    connection_.reset();
}

void ConnectionOwner::reopen()
{
    close();
    get();
}

bool ConnectionOwner::isOpen() const
{
    return connection_ && connection_->isOpen();
}

} // namespace fx::db
