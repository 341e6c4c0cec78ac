#pragma once
// A fake HTTP server for the tests (the SMS gateways, the web site, the web shop): HTTP or
// HTTPS on 127.0.0.1 at a port of its own, started by the constructor and stopped by the
// destructor. Each path has one handler that the test sets; every request is recorded in
// the order of arrival. A path without a handler answers 404.
// The HTTPS certificates are made by the openssl tool at the first use: a test authority,
// a server certificate it signed for 127.0.0.1, and an unrelated authority.
#include "testsupport/AscoltoLocale.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace fx::test {

struct RichiestaRicevuta {
    QByteArray metodo;
    QByteArray percorso; // without the query
    QByteArray query; // after "?", empty when none
    std::vector<std::pair<QByteArray, QByteArray>> intestazioni; // in the order received
    QByteArray corpo;

    // The value of a header (name without regard to case); empty when absent.
    QByteArray intestazione(const QByteArray& nome) const;
    bool ha(const QByteArray& nome) const;
    // The value of a query item as sent (not decoded); empty when absent.
    QByteArray parametro(const QByteArray& nome) const;
    // The content of the multipart form field of that name; empty when absent.
    QByteArray campoModulo(const QByteArray& nome) const;
    // The file name the multipart field carries.
    QByteArray nomeFileModulo(const QByteArray& nome) const;
};

struct RispostaDiProva {
    int stato = 200;
    QByteArray corpo;
};

struct CertificatiDiProva {
    QString autorita; // PEM of the test authority
    QString certificato; // server certificate for 127.0.0.1, signed by it
    QString chiave; // its key
    QString altraAutorita; // an authority that signed nothing the server shows
    // Made once per test program; empty texts when the openssl tool fails.
    static const CertificatiDiProva& get();
};

class ServerHttpDiProva {
public:
    enum class Protocollo { Http, Https };
    using Gestore = std::function<RispostaDiProva(const RichiestaRicevuta&)>;

    // Throws std::runtime_error when the server cannot listen or has no certificate: the
    // test fails.
    explicit ServerHttpDiProva(Protocollo protocollo = Protocollo::Http);
    ~ServerHttpDiProva();
    ServerHttpDiProva(const ServerHttpDiProva&) = delete;
    ServerHttpDiProva& operator=(const ServerHttpDiProva&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString indirizzo() const;
    // The handler of a path ("/uploader.php"); it runs on the server's thread.
    void gestisci(const QByteArray& percorso, Gestore gestore);
    // The same fixed answer for every request to the path.
    void rispondi(const QByteArray& percorso, RispostaDiProva risposta);
    std::vector<RichiestaRicevuta> richieste() const;
    // The requests to one path.
    std::vector<RichiestaRicevuta> richieste(const QByteArray& percorso) const;
    // Forgets the requests received so far (the handlers stay).
    void azzera();

private:
    void servi(int socket);

    Protocollo protocollo_;
    void* tls_ = nullptr; // SSL_CTX
    mutable std::mutex mutex_;
    std::map<QByteArray, Gestore> gestori_;
    std::vector<RichiestaRicevuta> ricevute_;
    AscoltoLocale ascolto_; // last: its thread stops before the rest goes
};

} // namespace fx::test
