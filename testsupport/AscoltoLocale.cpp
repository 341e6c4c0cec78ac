/*
 * Accepts loopback connections on a thread that can be stopped while it waits. servi() polls the
 * listening socket together with a pipe, and ferma() writes a byte to that pipe to end the wait
 * before joining the thread.
 */
#include "testsupport/AscoltoLocale.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fx::test {

AscoltoLocale::AscoltoLocale()
{
    // A client that hangs up early must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one.
    a.sin_port = 0;
    socklen_t l = sizeof a;
    if (ascolto_ < 0 || ::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 8) != 0
        || ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &l) != 0 || ::pipe(sveglia_) != 0) {
        if (ascolto_ >= 0)
            ::close(ascolto_);
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    }
    porta_ = ntohs(a.sin_port);
}

AscoltoLocale::~AscoltoLocale()
{
    // The thread must have ended before the descriptors it polls are closed.
    ferma();
    ::close(ascolto_);
    ::close(sveglia_[0]);
    ::close(sveglia_[1]);
}

void AscoltoLocale::avvia(std::function<void(int socket)> gestore)
{
    gestore_ = std::move(gestore);
    thread_ = std::thread([this] { servi(); });
}

void AscoltoLocale::ferma()
{
    if (!thread_.joinable())
        return;
    const char c = 'x';
    while (::write(sveglia_[1], &c, 1) < 0 && errno == EINTR) { }
    thread_.join();
}

void AscoltoLocale::servi()
{
    for (;;) {
        pollfd f[2] = {{ascolto_, POLLIN, 0}, {sveglia_[0], POLLIN, 0}};
        if (::poll(f, 2, -1) < 0)
            continue;
        // The byte is never read, so the pipe stays readable and a stopped listener cannot serve
        // again.
        if (f[1].revents)
            return;
        if (f[0].revents & POLLIN) {
            const int s = ::accept(ascolto_, nullptr, nullptr);
            if (s >= 0) {
                gestore_(s);
                ::close(s);
            }
        }
    }
}

} // namespace fx::test
