#pragma once
// A server that sends nothing for a while during a statement (stopped, network gone): the
// limit of each silence, the hook that decides whether to wait on, the engines' wait.
#include "platform/db/DbError.h"

#include <chrono>
#include <functional>

namespace fx::db {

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
std::chrono::milliseconds serverSilenceLimit();

// For the engines: the hook's answer (true without a hook).
bool keepWaitingForTheServer(int secondsWaited);
// Waits until the socket has one of the poll events asked, a silence limit at a time and for
// as long as the hook says; the events that came (POLLERR for a failed wait, which the client
// library then meets), or 0 when the wait was given up. waitedMs adds up the silence.
short awaitServer(int socket, short events, long long& waitedMs);
// The error of a statement given up on a silent server.
DbError serverSilentError(long long waitedMs, const QString& sql);

} // namespace fx::db
