/*
 * Passes bytes between clients and a server over Unix sockets, on one thread that polls the
 * listening socket, the read end of a wake pipe and both sockets of each connected pair. The
 * public calls only change an atomic flag and write to the pipe, so the blocked poll returns and
 * the loop reads the flag anew. While suspended, the pairs are left out of the poll and their
 * bytes stay in the kernel's socket buffers.
 */
#include "testsupport/RelaySospendibile.h"

#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fx::test {

namespace {

sockaddr_un indirizzo(const QString& percorso)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = percorso.toLocal8Bit();
    // A path that fills the array exactly is refused too, since the zeroed structure must keep a
    // final null byte.
    if (p.size() >= qsizetype(sizeof a.sun_path))
        throw std::runtime_error("percorso del socket troppo lungo: " + p.toStdString());
    std::copy(p.begin(), p.end(), a.sun_path);
    return a;
}

// Writes all of n bytes; false when the other side is gone.
bool scriviTutto(int fd, const char* dati, ssize_t n)
{
    // send may take fewer bytes than asked, so the rest is sent again. MSG_NOSIGNAL turns a closed
    // peer into an error instead of a SIGPIPE that would end the test process.
    while (n > 0) {
        const ssize_t scritti = ::send(fd, dati, size_t(n), MSG_NOSIGNAL);
        if (scritti <= 0)
            return false;
        dati += scritti;
        n -= scritti;
    }
    return true;
}

} // namespace

RelaySospendibile::RelaySospendibile(const QString& ascolto, const QString& server) : server_(server)
{
    const sockaddr_un a = indirizzo(ascolto);
    // bind fails on a path that already exists, so a socket file left there is removed first.
    ascolto_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(a.sun_path);
    if (ascolto_ < 0 || ::bind(ascolto_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(ascolto_, 16) != 0
        || ::pipe(sveglia_) != 0) {
        if (ascolto_ >= 0)
            ::close(ascolto_);
        throw std::runtime_error("il relay non ascolta su " + ascolto.toStdString());
    }
    thread_ = std::thread([this] { inoltra(); });
}

RelaySospendibile::~RelaySospendibile()
{
    // The flag is set before the wake, or the loop could go back to an endless poll. The
    // descriptors close only after the join, because the thread uses them until then.
    fine_ = true;
    sveglia();
    thread_.join();
    ::close(ascolto_);
    ::close(sveglia_[0]);
    ::close(sveglia_[1]);
}

void RelaySospendibile::sospendi()
{
    sospeso_ = true;
    sveglia();
}

void RelaySospendibile::riprendi()
{
    sospeso_ = false;
    sveglia();
}

void RelaySospendibile::sveglia()
{
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(sveglia_[1], &c, 1);
}

void RelaySospendibile::inoltra()
{
    struct Coppia {
        int cliente;
        int server;
    };
    std::vector<Coppia> coppie;
    const sockaddr_un destinazione = indirizzo(server_);
    while (!fine_) {
        // Entries 0 and 1 are fixed; pair i follows at 2 + 2i (client) and 3 + 2i (server).
        std::vector<pollfd> attese{{ascolto_, POLLIN, 0}, {sveglia_[0], POLLIN, 0}};
        if (!sospeso_)
            for (const Coppia& c : coppie) {
                attese.push_back({c.cliente, POLLIN, 0});
                attese.push_back({c.server, POLLIN, 0});
            }
        if (::poll(attese.data(), attese.size(), -1) < 0)
            continue;
        if (attese[1].revents) {
            char scarto[64];
            [[maybe_unused]] const ssize_t n = ::read(sveglia_[0], scarto, sizeof scarto);
        }
        if (attese[0].revents & POLLIN) {
            const int cliente = ::accept4(ascolto_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (cliente >= 0 && server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr*>(&destinazione), sizeof destinazione) == 0) {
                coppie.push_back({cliente, server});
            } else {
                ::close(cliente);
                ::close(server);
            }
        }
        // The pairs polled are the first ones of the list, in its order; one that ends is
        // closed on both sides, which the server takes as the session's end.
        std::vector<Coppia> rimaste;
        for (size_t i = 0; i < coppie.size(); ++i) {
            bool viva = true;
            const size_t at = 2 + 2 * i;
            // A pair without entries is kept untouched: one accepted in this turn, or every pair
            // while suspended. With one pair polled and one just accepted there are 4 entries, and
            // i = 1 gives at = 4, past the end.
            if (at + 1 < attese.size()) {
                char dati[16384];
                for (const auto& [da, a] :
                    {std::pair{attese[at], coppie[i].server}, std::pair{attese[at + 1], coppie[i].cliente}}) {
                    if (!viva || !da.revents)
                        continue;
                    // End of file (0) or an error (-1) on either side ends the whole pair.
                    const ssize_t n = ::read(da.fd, dati, sizeof dati);
                    viva = n > 0 && scriviTutto(a, dati, n);
                }
            }
            if (viva) {
                rimaste.push_back(coppie[i]);
            } else {
                ::close(coppie[i].cliente);
                ::close(coppie[i].server);
            }
        }
        coppie = std::move(rimaste);
    }
    for (const Coppia& c : coppie) {
        ::close(c.cliente);
        ::close(c.server);
    }
}

} // namespace fx::test
