#pragma once
// A relay between the program and a server's Unix socket that can stop passing bytes on, as a
// server does whose process was stopped or whose network is gone, and pass them on again. The
// sessions keep their sockets open meanwhile: only silence, no error, reaches the client.
#include <QString>

#include <atomic>
#include <thread>

namespace fx::test {

class RelaySospendibile {
public:
    // Listens at the socket path ascolto and passes each connection on to the socket server.
    // Throws std::runtime_error when it cannot listen: the test fails.
    RelaySospendibile(const QString& ascolto, const QString& server);
    ~RelaySospendibile();
    RelaySospendibile(const RelaySospendibile&) = delete;
    RelaySospendibile& operator=(const RelaySospendibile&) = delete;

    // From now on the bytes of both directions wait where they are.
    void sospendi();
    // They pass on again.
    void riprendi();

private:
    void sveglia();
    void inoltra();

    QString server_;
    int ascolto_ = -1;
    int sveglia_[2] = {-1, -1};
    std::atomic<bool> sospeso_{false};
    std::atomic<bool> fine_{false};
    std::thread thread_;
};

} // namespace fx::test
