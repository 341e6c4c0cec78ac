#pragma once
// What the program shows while a statement waits for a lock of another workstation (a write
// transaction's start, a write outside a transaction, on the server a row or a table another
// session holds): the hook is called with true as soon as a wait begins and with false when
// it is over, so the operator is told at once instead of facing a program that seems stuck.
// It is called between statements, so it may use the connections. Process-wide; an empty
// hook shows nothing.
#include "platform/db/DbError.h"

#include <chrono>
#include <functional>

namespace fx::db {

using LockWaitHook = std::function<void(bool waiting)>;
void setLockWaitHook(LockWaitHook hook);

// For the engines: tells the hook that a wait has begun, for as long as the object lives.
class LockWait {
public:
    LockWait();
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
};

// What the program asks when a server sends nothing for a while during a statement (a server
// stopped, a network gone): called on the waiting thread after each silence of the limit, with
// the seconds waited so far; true waits on, false gives the statement up. Given up, the
// connection is closed: the server undoes its transaction, nothing stays half-written, and the
// statement fails with DbError ServerSilent. Without a hook the wait goes on. Process-wide.
using ServerSilenceHook = std::function<bool(int secondsWaited)>;
void setServerSilenceHook(ServerSilenceHook hook);
// The silence after which the hook is asked: a minute, twice the longest wait for another
// workstation's lock, which the server spends silent too. Tests make it short.
void setServerSilenceLimit(std::chrono::milliseconds limit);

// For the engines: the hook's answer (true without a hook).
bool keepWaitingForTheServer(int secondsWaited);
// Waits until the socket has one of the poll events asked, a silence limit at a time and for
// as long as the hook says; the events that came (POLLERR for a failed wait, which the client
// library then meets), or 0 when the wait was given up. waitedMs adds up the silence.
short awaitServer(int socket, short events, long long& waitedMs);
// The error of a statement given up on a silent server.
DbError serverSilentError(long long waitedMs, const QString& sql);

} // namespace fx::db
