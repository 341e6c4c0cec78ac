#include "card_import/Turno.h"

#include "card_import/Resoconto.h"
#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/SqliteWritersGate.h"
#include "shared/NumeroScheda.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <unistd.h>

namespace fx::cardimport {

namespace {

// The server's lock of the imports; the name earlier releases took it by.
const QString LockServer = QStringLiteral("CaricaPratiche");

// Beside the database's own -wal and -shm files.
QString fileDelBlocco(const db::ConnectionString& cs)
{
    return cs.dataSource + QStringLiteral("-importazioni");
}

int& attesaTurno()
{
    static int ms = AttesaTurnoMs;
    return ms;
}

// One step of a wait: the window's events run meanwhile. Without an application (a tool
// without a window) there are none to run.
void pausa(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(unsigned(ms));
        return;
    }
    QEventLoop attesa;
    QTimer::singleShot(ms, &attesa, &QEventLoop::quit);
    attesa.exec();
}

} // namespace

void impostaAttesaTurno(int ms)
{
    attesaTurno() = ms;
}

BloccoImportazioni::BloccoImportazioni(const QString& connectionString)
{
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString);
    if (cs.engine != db::Engine::SQLite) {
        server_ = db::Connection::open(connectionString);
        return;
    }
    file_ = db::openBesideDatabase(QFile::encodeName(cs.dataSource), QFile::encodeName(fileDelBlocco(cs)));
}

BloccoImportazioni::~BloccoImportazioni()
{
    if (file_ >= 0)
        ::close(file_);
}

bool BloccoImportazioni::prendi()
{
    if (server_) {
        if (!server_->inTransaction())
            server_->beginTrans();
        if (!server_->lockCounterWithin(LockServer, 0))
            return false;
        // The turn's session and the write's are two: a run killed while it wrote lets go of the
        // turn as soon as the first ends, and of its block of numbers only once the second has
        // ended its statement. Its turn is over when its block is gone too, so that the next run
        // numbers from the first free number, not past the block.
        db::NumberReservations* blocchi = server_->numberReservations();
        return !blocchi || blocchi->lastReserved(shared::ContatoreSchede) == 0;
    }
    if (file_ < 0)
        return true;
    if (::flock(file_, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    // A file system without these locks: the write lock is the turn.
    ::close(file_);
    file_ = -1;
    return true;
}

void BloccoImportazioni::lascia()
{
    if (server_) {
        if (server_->inTransaction())
            server_->rollbackTrans();
        return;
    }
    if (file_ >= 0)
        ::flock(file_, LOCK_UN);
}

namespace importazione {

Turno::Turno(db::Connection& cn, const ScriviStato& stato, const Avanzamento& avanzamento, qsizetype totale)
    : cn_(cn), stato_(stato), avanzamento_(avanzamento), totale_(totale), scrittura_(cn.numberReservations() == nullptr)
{
}

Turno::~Turno()
{
    if (!aperta_)
        return;
    try {
        cn_.rollbackTrans();
    } catch (...) {
        // The failure that ended the run is the one to report; a closed connection has rolled back.
    }
}

bool Turno::perLeggere()
{
    blocco_ = std::make_unique<BloccoImportazioni>(cn_.connectionString());
    return attendi(AttesaImportazione, [&] { return blocco_->prendi(); });
}

// The engine's own wait for the write lock gives up after its busy time: a step is a try
// without waiting. The try fails while another connection waits for the write lock too, so
// that saves that waited for the write of the import before this one go before this write.
//
// A program that does not let go (stopped or hung while it held the writers' gate or the write
// lock) is waited for as a save waits for it: while the others write the wait goes on, and once
// none has made progress for the string's lock wait it is refused as the save is.
bool Turno::perScrivere()
{
    if (!scrittura_)
        return true;
    const db::ConnectionString cs = db::ConnectionString::parse(cn_.connectionString());
    const auto limite = std::chrono::milliseconds(db::sqliteLockWaitMs(cs));
    db::WritersProgress altri(QFile::encodeName(cs.dataSource));
    auto ultimo = std::chrono::steady_clock::now();
    aperta_ = attendi(blocco_->disponibile() ? AttesaScrittura : AttesaDatabase, [&] {
        if (cn_.tryBeginWriteTrans())
            return true;
        const auto adesso = std::chrono::steady_clock::now();
        if (altri.moved())
            ultimo = adesso;
        else if (adesso - ultimo >= limite)
            throw db::DbError(db::DbError::Busy, db::lockWaitRefusal());
        return false;
    });
    return aperta_;
}

void Turno::concludi()
{
    if (aperta_) {
        cn_.commitTrans();
        aperta_ = false;
    }
    blocco_->lascia();
}

// `prova` takes what the run waits for without waiting: false while another holds it.
bool Turno::attendi(const QString& perche, const std::function<bool()>& prova)
{
    if (prova())
        return true;
    // Told here alone: the program's notice of a wait for a save elsewhere would say otherwise.
    stato_(perche + FineRiga);
    do {
        if (avanzamento_ && !avanzamento_(0, totale_))
            return false;
        pausa(attesaTurno());
    } while (!prova());
    return true;
}

} // namespace importazione

} // namespace fx::cardimport
