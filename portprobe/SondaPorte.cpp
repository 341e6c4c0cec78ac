// SondaPorte: connects to the phone with `_gnokiirc` of the user's home as it is now,
// disconnects, and writes "True" (connected) or "False" to standard output, without a
// line end and nothing else, on every path. The command line is not read.
//
// The caller waits for the answer before it tries the next port, so a phone that never
// answers must not hold it: after the time limit the answer is "False" and the process
// ends, which closes the port. The limit is 20 s, or SONDAPORTE_LIMITE_MS milliseconds.
#include "main/notices/phone/GnokiiPhone.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

int g_uscita = -1;
std::atomic<bool> g_risposto{false};

// The answer goes out once: from the probe or from the time limit, whichever comes first.
bool rispondi(bool connesso)
{
    bool atteso = false;
    if (!g_risposto.compare_exchange_strong(atteso, true))
        return false;
    const char* testo = connesso ? "True" : "False";
    const size_t lunghezza = connesso ? 4 : 5;
    size_t scritti = 0;
    while (scritti < lunghezza) {
        const ssize_t n = ::write(g_uscita, testo + scritti, lunghezza - scritti);
        if (n <= 0)
            break;
        scritti += static_cast<size_t>(n);
    }
    return true;
}

int limiteMs()
{
    const char* v = std::getenv("SONDAPORTE_LIMITE_MS");
    if (v && *v) {
        char* fine = nullptr;
        const long ms = std::strtol(v, &fine, 10);
        if (fine && *fine == '\0' && ms > 0 && ms <= 600000)
            return static_cast<int>(ms);
    }
    return 20000;
}

} // namespace

int main()
{
    // Standard output carries the answer alone: whatever the library prints goes to
    // standard error instead.
    g_uscita = ::dup(STDOUT_FILENO);
    if (g_uscita < 0)
        return 0;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    std::thread([ms = limiteMs()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (rispondi(false))
            ::_exit(0);
    }).detach();

    bool connesso = false;
    {
        fx::phone::GnokiiPhone telefono;
        telefono.Init(QString());
        connesso = telefono.Connect() == 0;
        if (connesso)
            telefono.Disconnect();
    }
    if (!rispondi(connesso)) {
        // The time limit answered meanwhile and is ending the process.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 0;
}
