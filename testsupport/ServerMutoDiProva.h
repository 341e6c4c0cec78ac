#pragma once
// A server that never answers: a listener on 127.0.0.1 that accepts connections and reads
// nothing (the kernel completes the handshake for the backlog), as a host whose server hangs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fx::test {

class ServerMutoDiProva {
public:
    // Throws std::runtime_error when it cannot listen: the test fails.
    ServerMutoDiProva()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 8) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(a.sin_port);
    }
    ~ServerMutoDiProva() { ::close(fd_); }
    ServerMutoDiProva(const ServerMutoDiProva&) = delete;
    ServerMutoDiProva& operator=(const ServerMutoDiProva&) = delete;

    int port() const { return port_; }
    // The connections the clients made so far, taken off the backlog.
    int connessioni()
    {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        int n = 0;
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n) ::close(c);
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace fx::test
