#include "platform/db/TurnLock.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fx::db {

TurnLock::TurnLock(const QString& connectionString, TurnPlace place)
    : connectionString_(connectionString), place_(std::move(place))
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    onServer_ = cs.engine != Engine::SQLite;
    if (onServer_) {
        server_ = Connection::open(connectionString);
        return;
    }
    file_ = openBesideDatabase(QFile::encodeName(cs.dataSource), QFile::encodeName(cs.dataSource + place_.fileSuffix));
}

TurnLock::~TurnLock()
{
    if (file_ >= 0)
        ::close(file_);
    if (server_ && server_->inTransaction()) {
        try {
            server_->rollbackTrans();
        } catch (...) {
            // A lost session has let go of its lock.
        }
    }
}

bool TurnLock::take()
{
    if (onServer_)
        return takeOnServer();
    if (file_ < 0)
        return taken_ = true;
    if (place_.byte < 0) {
        if (::flock(file_, LOCK_EX | LOCK_NB) == 0)
            return taken_ = true;
        if (errno == EWOULDBLOCK)
            return false;
    } else {
        // A record lock that keeps others out needs the file open for writing. An account that
        // may not write the database either writes nothing a turn would keep apart.
        if ((::fcntl(file_, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            const QByteArray database = QFile::encodeName(ConnectionString::parse(connectionString_).dataSource);
            if (::faccessat(AT_FDCWD, database.constData(), W_OK, AT_EACCESS) != 0) {
                ::close(file_);
                file_ = -1;
                return taken_ = true;
            }
            throw DbError(DbError::ReadOnly,
                QStringLiteral("Questo utente può solo leggere il file «%1» accanto al database: senza poterlo bloccare "
                               "il programma non può attendere il suo turno e non prosegue. Dare a questo utente il "
                               "permesso di scrittura sul file, oppure avviare una volta il programma con l'utente a cui "
                               "il file appartiene, che lo rende scrivibile a chi può scrivere il database.")
                    .arg(ConnectionString::parse(connectionString_).dataSource + place_.fileSuffix));
        }
        struct flock l = byteLock(place_.byte, F_WRLCK);
        if (::fcntl(file_, F_OFD_SETLK, &l) == 0)
            return taken_ = true;
        if (errno == EAGAIN || errno == EACCES)
            return false;
    }
    // A file system without these locks: the write lock is the turn.
    ::close(file_);
    file_ = -1;
    return taken_ = true;
}

// A try that fails leaves no transaction open while its caller waits, so that a server's time
// limit for idle transactions never ends the waiting session.
bool TurnLock::takeOnServer()
{
    for (bool again = false;; again = true) {
        if (!server_)
            server_ = Connection::open(connectionString_);
        try {
            const bool open = server_->inTransaction();
            if (!open)
                server_->beginTrans();
            if (server_->lockCounterWithin(place_.serverLock, 0))
                return taken_ = true;
            if (!open)
                server_->rollbackTrans();
            return false;
        } catch (const DbError&) {
            if (again || server_->isOpen())
                throw;
            dropSession();
        }
    }
}

void TurnLock::leave()
{
    taken_ = false;
    if (onServer_) {
        if (!server_ || !server_->inTransaction())
            return;
        try {
            server_->rollbackTrans();
        } catch (const DbError&) {
            // A session that ended has let go.
            if (server_->isOpen())
                throw;
            dropSession();
        }
        return;
    }
    if (file_ < 0)
        return;
    if (place_.byte < 0) {
        ::flock(file_, LOCK_UN);
        return;
    }
    struct flock l = byteLock(place_.byte, F_UNLCK);
    ::fcntl(file_, F_OFD_SETLK, &l);
}

bool TurnLock::held()
{
    // The lock of an open file goes only with the file.
    if (!onServer_ || !taken_)
        return taken_;
    if (!server_ || !server_->inTransaction())
        return taken_ = false;
    try {
        return taken_ = server_->lockCounterWithin(place_.serverLock, 0);
    } catch (const DbError&) {
        if (server_->isOpen())
            throw;
        dropSession();
        return false;
    }
}

bool TurnLock::heldElsewhere(const QString& counter)
{
    if (!server_ || !server_->inTransaction())
        return false;
    const QString punto = QStringLiteral("fx_turno_prova");
    try {
        server_->savepoint(punto);
        const bool free = server_->lockCounterWithin(counter, 0);
        server_->rollbackToSavepoint(punto);
        server_->releaseSavepoint(punto);
        return !free;
    } catch (const DbError&) {
        // The turn went with its session: held tells its holder so.
        if (server_->isOpen())
            throw;
        dropSession();
        return false;
    }
}

// The session is gone, and its lock with it; the next take opens another.
void TurnLock::dropSession()
{
    try {
        if (server_->inTransaction())
            server_->rollbackTrans();
    } catch (...) {
        // Nothing left to roll back on a session that ended.
    }
    server_.reset();
    taken_ = false;
}

} // namespace fx::db
