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
#include <chrono>

namespace fx::cardimport {

namespace {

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
    blocco_ = std::make_unique<db::TurnLock>(cn_.connectionString(), TurnoImportazioni);
    return attendi(AttesaImportazione, [&] {
        if (!blocco_->take())
            return false;
        // The turn's session and the write's are two: a run killed while it wrote lets go of the
        // turn as soon as the first ends, and of its block of numbers only once the second has
        // ended its statement. Its turn is over when its block is gone too, so that the next run
        // numbers from the first free number, not past the block.
        db::NumberReservations* blocchi = blocco_->server() ? blocco_->server()->numberReservations() : nullptr;
        return !blocchi || blocchi->lastReserved(shared::ContatoreSchede) == 0;
    });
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
    aperta_ = attendi(blocco_->available() ? AttesaScrittura : AttesaDatabase, [&] {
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
    blocco_->leave();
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
