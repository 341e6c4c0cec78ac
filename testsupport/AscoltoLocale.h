#pragma once
// The listening half of the fake servers of the tests: a socket on 127.0.0.1 at a free port
// and a thread that hands each connection, one at a time, to the server's handler and closes
// it afterwards. The thread stops when the listener is destroyed, so a server declares it
// as its last member and starts it at the end of its constructor.
#include <functional>
#include <thread>

namespace fx::test {

class AscoltoLocale {
public:
    // Throws std::runtime_error when it cannot listen: the test fails.
    AscoltoLocale();
    ~AscoltoLocale();
    AscoltoLocale(const AscoltoLocale&) = delete;
    AscoltoLocale& operator=(const AscoltoLocale&) = delete;

    int porta() const { return porta_; }
    // Starts serving; the handler runs on the listener's thread, once per connection.
    void avvia(std::function<void(int socket)> gestore);
    // Stops serving and waits for the connection being handled: a server whose handler uses
    // what its destructor frees calls it first. Again, it does nothing.
    void ferma();

private:
    void servi();

    int ascolto_ = -1;
    int sveglia_[2] = {-1, -1};
    int porta_ = 0;
    std::function<void(int)> gestore_;
    std::thread thread_;
};

} // namespace fx::test
