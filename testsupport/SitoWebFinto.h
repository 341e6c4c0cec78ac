#pragma once
// A fake web site for the tests: a plain HTTP server on 127.0.0.1 (a port of its own),
// started by the constructor and stopped by the destructor. Each path has one handler
// that the test sets; every request is recorded in the order of arrival. A path without a
// handler answers 404.
#include "testsupport/AscoltoLocale.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace fx::test {

struct RichiestaSito {
    QByteArray metodo;
    QByteArray percorso; // without the query
    QByteArray query; // after "?", empty when none
    std::vector<std::pair<QByteArray, QByteArray>> intestazioni; // in the order received
    QByteArray corpo;

    // The value of a header (name without regard to case); empty when absent.
    QByteArray intestazione(const QByteArray& nome) const;
    // The value of a query item as sent (not decoded); empty when absent.
    QByteArray parametro(const QByteArray& nome) const;
    // The content of the multipart form field of that name; empty when absent.
    QByteArray campoModulo(const QByteArray& nome) const;
    // The file name the multipart field carries.
    QByteArray nomeFileModulo(const QByteArray& nome) const;
};

struct RispostaSito {
    int stato = 200;
    QByteArray corpo;
};

class SitoWebFinto {
public:
    using Gestore = std::function<RispostaSito(const RichiestaSito&)>;

    // Throws std::runtime_error when the server cannot listen: the test fails.
    SitoWebFinto();
    SitoWebFinto(const SitoWebFinto&) = delete;
    SitoWebFinto& operator=(const SitoWebFinto&) = delete;

    // "http://127.0.0.1:<port>".
    QString indirizzo() const;
    // The handler of a path ("/uploader.php"); it runs on the server's thread.
    void gestisci(const QByteArray& percorso, Gestore gestore);
    // The same fixed answer for every request to the path.
    void rispondi(const QByteArray& percorso, RispostaSito risposta);
    std::vector<RichiestaSito> richieste() const;
    // The requests to one path.
    std::vector<RichiestaSito> richieste(const QByteArray& percorso) const;

private:
    void servi(int socket);

    mutable std::mutex mutex_;
    std::map<QByteArray, Gestore> gestori_;
    std::vector<RichiestaSito> ricevute_;
    AscoltoLocale ascolto_; // last: its thread stops before the rest goes
};

} // namespace fx::test
