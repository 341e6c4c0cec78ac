#include "platform/schema/TurnoAggiornamento.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fx::schema {

namespace {

// The server's advisory lock; the steps' own (the counter "schema-upgrade") is another.
const QString LockServer = QStringLiteral("schema-upgrade-turn");

// On the gate's byte 1: byte 0 marks the writers that wait, byte 2 and the bytes from 2^20 up
// are the writers' turn and queue (db::WritersGate).
constexpr off_t ByteTurno = 1;

} // namespace

TurnoAggiornamento::TurnoAggiornamento(const QString& strConnessione)
{
    const db::ConnectionString cs = db::ConnectionString::parse(strConnessione);
    if (cs.engine != db::Engine::SQLite) {
        server_ = db::Connection::open(strConnessione);
        return;
    }
    file_ = db::openBesideDatabase(QFile::encodeName(cs.dataSource), QFile::encodeName(db::writersGatePath(cs.dataSource)));
}

TurnoAggiornamento::~TurnoAggiornamento()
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

bool TurnoAggiornamento::prendi()
{
    if (server_) {
        if (!server_->inTransaction())
            server_->beginTrans();
        return server_->lockCounterWithin(LockServer, 0);
    }
    if (file_ < 0)
        return true;
    struct flock turno { };
    turno.l_type = F_WRLCK;
    turno.l_whence = SEEK_SET;
    turno.l_start = ByteTurno;
    turno.l_len = 1;
    if (::fcntl(file_, F_OFD_SETLK, &turno) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    ::close(file_);
    file_ = -1;
    return true;
}

} // namespace fx::schema
