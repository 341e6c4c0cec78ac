#pragma once
// A fake SMS gateway for the tests: an HTTP or HTTPS server on 127.0.0.1 (a port of its own)
// that records every request it receives and answers each path with the reply the test set.
// The certificates are made by the openssl tool at the first use: a test authority, a
// server certificate it signed for 127.0.0.1, and an unrelated authority.
#include "testsupport/AscoltoLocale.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace fx::sms::test {

struct RichiestaRicevuta {
    QByteArray metodo;
    QByteArray percorso;
    std::vector<std::pair<QByteArray, QByteArray>> intestazioni; // in the order received
    QByteArray corpo;
    // The value of a header (name without regard to case); empty when absent.
    QByteArray intestazione(const QByteArray& nome) const;
    bool ha(const QByteArray& nome) const;
};

struct RispostaFinta {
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

class FakeGateway {
public:
    enum class Protocollo { Http, Https };
    explicit FakeGateway(Protocollo protocollo = Protocollo::Http);
    ~FakeGateway();
    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString indirizzo() const;
    // The reply for a path; a path without one gets 404 and an empty body.
    void rispondi(const QByteArray& percorso, RispostaFinta risposta);
    std::vector<RichiestaRicevuta> richieste() const;
    void azzera();

private:
    void gestisci(int socket);

    Protocollo protocollo_;
    void* tls_ = nullptr; // SSL_CTX
    mutable std::mutex mutex_;
    std::map<QByteArray, RispostaFinta> risposte_;
    std::vector<RichiestaRicevuta> ricevute_;
    fx::test::AscoltoLocale ascolto_; // last: its thread stops before the rest goes
};

} // namespace fx::sms::test
