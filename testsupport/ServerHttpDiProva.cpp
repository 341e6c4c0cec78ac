/*
 * Answers HTTP or HTTPS requests on the local machine with what the test has set, and keeps a copy
 * of each request read. ascolto_ hands every connection to servi, which does the TLS handshake if
 * needed, has leggiRichiesta parse the request, records it, looks up the handler by path and
 * writes one answer. The handlers and the recorded requests are shared between the test and the
 * server's thread, so both are touched only under mutex_. tls_ has no lock: it is set before
 * listening starts and freed after it stops.
 */
#include "testsupport/ServerHttpDiProva.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace fx::test {

// With a repeated header the first one received wins.
QByteArray RichiestaRicevuta::intestazione(const QByteArray& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells a header sent with an empty value from one that was not sent, which intestazione cannot
// do.
bool RichiestaRicevuta::ha(const QByteArray& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray RichiestaRicevuta::parametro(const QByteArray& nome) const
{
    for (const QByteArray& voce : query.split('&')) {
        const qsizetype uguale = voce.indexOf('=');
        // Only the first "=" divides name from value: in "a=1&b=x=y" the item b is "x=y". Items
        // with no "=" or no name are passed over, and the first match wins.
        if (uguale > 0 && voce.left(uguale) == nome)
            return voce.mid(uguale + 1);
    }
    return {};
}

namespace {

// The part of a multipart body whose Content-Disposition names the field: its headers
// and its content.
std::pair<QByteArray, QByteArray> parte(const RichiestaRicevuta& r, const QByteArray& nome)
{
    const QByteArray tipo = r.intestazione("Content-Type");
    const qsizetype b = tipo.indexOf("boundary=");
    if (b < 0)
        return {};
    // The boundary may be quoted: boundary="abc" and boundary=abc both give the separator "--abc".
    // The 9 is the length of "boundary=".
    QByteArray confine = tipo.mid(b + 9).trimmed();
    if (confine.startsWith('"'))
        confine = confine.mid(1, confine.size() - 2);
    const QByteArray separatore = "--" + confine;
    qsizetype da = r.corpo.indexOf(separatore);
    while (da >= 0) {
        const qsizetype inizio = da + separatore.size() + 2; // past the CR LF
        // The CR LF before a separator belongs to the separator, so the content ends before it.
        // After the closing "--abc--" no further separator is found and the search ends with an
        // empty result.
        const qsizetype fine = r.corpo.indexOf("\r\n" + separatore, inizio);
        if (fine < 0)
            return {};
        const QByteArray blocco = r.corpo.mid(inizio, fine - inizio);
        const qsizetype vuota = blocco.indexOf("\r\n\r\n");
        if (vuota >= 0) {
            const QByteArray testa = blocco.left(vuota);
            if (testa.contains("name=\"" + nome + "\""))
                return {testa, blocco.mid(vuota + 4)};
        }
        // Skips the CR LF, leaving da on the "--" of the next separator as the loop expects.
        da = fine + 2;
    }
    return {};
}

bool openssl(const QString& cartella, const QStringList& argomenti)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.start(QStringLiteral("openssl"), argomenti);
    // False also when the tool is not installed or takes more than 30 seconds; genera treats these
    // cases alike.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Arguments for a self-signed certificate allowed to sign others; without CA:TRUE and keyCertSign
// a client would reject it as an issuer. With -nodes the key has no pass phrase, so the tool does
// not stop to ask for one.
QStringList autoritaArgs(const QString& chiave, const QString& certificato, const QString& nome)
{
    return {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
        QStringLiteral("-keyout"), chiave, QStringLiteral("-out"), certificato, QStringLiteral("-days"), QStringLiteral("3"),
        QStringLiteral("-subj"), QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
        QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
}

CertificatiDiProva genera()
{
    // Static because the returned paths point into it: the files must last as long as the program.
    static QTemporaryDir cartella;
    const QString d = cartella.path();
    QFile est(d + QStringLiteral("/server.ext"));
    if (!est.open(QIODevice::WriteOnly))
        return {};
    // The address must be in subjectAltName as an IP, since clients compare it with that and not
    // with a DNS name. The extensions come from a file at signing time because the request made
    // below carries none.
    est.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n");
    // Closing writes the buffered text to disk before openssl reads it.
    est.close();
    // The order matters: the last command signs server.csr with ca.pem and ca.key, made by the
    // earlier ones. The first failure stops the chain.
    const bool ok
        = openssl(d, autoritaArgs(QStringLiteral("ca.key"), QStringLiteral("ca.pem"), QStringLiteral("Autorita di prova")))
        && openssl(d, autoritaArgs(QStringLiteral("altra.key"), QStringLiteral("altra.pem"), QStringLiteral("Altra autorita")))
        && openssl(d,
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1")})
        && openssl(d,
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                QStringLiteral("3"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
    if (!ok)
        return {};
    return {d + QStringLiteral("/ca.pem"), d + QStringLiteral("/server.pem"), d + QStringLiteral("/server.key"),
        d + QStringLiteral("/altra.pem")};
}

// Reads and writes through TLS or the plain socket.
struct Canale {
    int socket;
    SSL* ssl;
    long leggi(char* buffer, int quanti) { return ssl ? SSL_read(ssl, buffer, quanti) : ::read(socket, buffer, size_t(quanti)); }
    void scrivi(const QByteArray& dati)
    {
        // One call may send only part of the data, so the loop goes on from the bytes already
        // sent. On an error or timeout it gives up silently and the client sees a cut answer.
        qsizetype fatto = 0;
        while (fatto < dati.size()) {
            const long n = ssl ? SSL_write(ssl, dati.constData() + fatto, int(dati.size() - fatto))
                               : ::write(socket, dati.constData() + fatto, size_t(dati.size() - fatto));
            if (n <= 0)
                return;
            fatto += n;
        }
    }
};

// The request read from the channel; false when the connection ended before its headers.
bool leggiRichiesta(Canale& canale, RichiestaRicevuta& r)
{
    QByteArray dati;
    char buffer[16384];
    qsizetype fine = -1;
    // The headers may arrive in several pieces, so the end marker is sought in everything read so
    // far. A read that fails or times out before it appears means no request.
    while ((fine = dati.indexOf("\r\n\r\n")) < 0) {
        const long n = canale.leggi(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        dati.append(buffer, n);
    }
    // Lines are split at LF and trimmed, which removes the CR. From "GET /a?b=1 HTTP/1.1" come the
    // method "GET", the path "/a" and the query "b=1".
    const QList<QByteArray> righe = dati.left(fine).split('\n');
    const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
    r.metodo = prima.value(0);
    const QByteArray destinazione = prima.value(1);
    const qsizetype domanda = destinazione.indexOf('?');
    r.percorso = domanda < 0 ? destinazione : destinazione.left(domanda);
    r.query = domanda < 0 ? QByteArray() : destinazione.mid(domanda + 1);
    qsizetype lunghezza = 0;
    for (qsizetype i = 1; i < righe.size(); ++i) {
        const QByteArray riga = righe.at(i).trimmed();
        const qsizetype due = riga.indexOf(':');
        if (due <= 0)
            continue;
        r.intestazioni.emplace_back(riga.left(due), riga.mid(due + 1).trimmed());
        if (riga.left(due).compare("content-length", Qt::CaseInsensitive) == 0)
            lunghezza = riga.mid(due + 1).trimmed().toLongLong();
    }
    // The last read may have gone past the headers; those bytes are already the start of the body.
    // With Content-Length 10 and 4 bytes here, the loop below waits for 6 more.
    r.corpo = dati.mid(fine + 4);
    while (r.corpo.size() < lunghezza) {
        const long n = canale.leggi(buffer, sizeof buffer);
        // A body cut short is kept as it is, and the request still counts as received.
        if (n <= 0)
            break;
        r.corpo.append(buffer, n);
    }
    return true;
}

} // namespace

QByteArray RichiestaRicevuta::campoModulo(const QByteArray& nome) const
{
    return parte(*this, nome).second;
}

QByteArray RichiestaRicevuta::nomeFileModulo(const QByteArray& nome) const
{
    const QByteArray testa = parte(*this, nome).first;
    const qsizetype f = testa.indexOf("filename=\"");
    if (f < 0)
        return {};
    // The name lies between the quotes: f + 10 is just past filename=" and fine is the closing
    // quote.
    const qsizetype fine = testa.indexOf('"', f + 10);
    return testa.mid(f + 10, fine - f - 10);
}

const CertificatiDiProva& CertificatiDiProva::get()
{
    // A failure is remembered too: the empty texts stay for the whole run and each HTTPS server
    // then throws in its constructor.
    static const CertificatiDiProva c = genera();
    return c;
}

ServerHttpDiProva::ServerHttpDiProva(Protocollo protocollo) : protocollo_(protocollo)
{
    if (protocollo_ == Protocollo::Https) {
        const CertificatiDiProva& c = CertificatiDiProva::get();
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || c.certificato.isEmpty()
            || SSL_CTX_use_certificate_file(ctx, QFile::encodeName(c.certificato).constData(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(c.chiave).constData(), SSL_FILETYPE_PEM) != 1) {
            // Freed by hand because the destructor does not run when the constructor throws; a
            // null context is accepted.
            SSL_CTX_free(ctx);
            throw std::runtime_error("fake HTTP server: certificates not available");
        }
        tls_ = ctx;
    }
    // Last step, since servi may run from here on and reads tls_.
    ascolto_.avvia([this](int socket) { servi(socket); });
}

ServerHttpDiProva::~ServerHttpDiProva()
{
    // Before the context is freed: a connection still being served would be using it.
    ascolto_.ferma();
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

QString ServerHttpDiProva::indirizzo() const
{
    return (protocollo_ == Protocollo::Https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(ascolto_.porta());
}

void ServerHttpDiProva::gestisci(const QByteArray& percorso, Gestore gestore)
{
    std::lock_guard l(mutex_);
    // Replaces an earlier handler of the same path, also while the server is running.
    gestori_[percorso] = std::move(gestore);
}

void ServerHttpDiProva::rispondi(const QByteArray& percorso, RispostaDiProva risposta)
{
    gestisci(percorso, [risposta](const RichiestaRicevuta&) { return risposta; });
}

std::vector<RichiestaRicevuta> ServerHttpDiProva::richieste() const
{
    std::lock_guard l(mutex_);
    // Returns a copy, so the test can go through it while new requests arrive.
    return ricevute_;
}

std::vector<RichiestaRicevuta> ServerHttpDiProva::richieste(const QByteArray& percorso) const
{
    std::vector<RichiestaRicevuta> v;
    // No lock here: richieste() takes mutex_ itself, and locking it twice on one thread would
    // hang. The elements come from its copy, so they can be moved out.
    for (RichiestaRicevuta& r : richieste())
        if (r.percorso == percorso)
            v.push_back(std::move(r));
    return v;
}

void ServerHttpDiProva::azzera()
{
    std::lock_guard l(mutex_);
    ricevute_.clear();
}

void ServerHttpDiProva::servi(int socket)
{
    // Five seconds for each read or write, so a client that goes silent does not block the
    // server's thread for good.
    timeval attesa{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &attesa, sizeof attesa);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &attesa, sizeof attesa);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) { // a client that refuses the certificate ends here
            SSL_free(ssl);
            // OpenSSL keeps its errors per thread; one left behind could be taken for a failure of
            // the next connection.
            ERR_clear_error();
            return;
        }
    }
    Canale canale{socket, ssl};
    RichiestaRicevuta r;
    if (leggiRichiesta(canale, r)) {
        Gestore gestore;
        {
            // The request is recorded before the answer goes out, so a client that has its answer
            // finds the request in richieste(). The handler is copied and then called without the
            // lock, so it may itself call richieste or gestisci.
            std::lock_guard l(mutex_);
            ricevute_.push_back(r);
            if (const auto it = gestori_.find(r.percorso); it != gestori_.end())
                gestore = it->second;
        }
        const RispostaDiProva risposta = gestore ? gestore(r) : RispostaDiProva{404, "Not Found"};
        // One answer per connection: the length counts bytes, not characters, and "Connection:
        // close" tells the client not to send another request here.
        canale.scrivi("HTTP/1.1 " + QByteArray::number(risposta.stato)
            + " Risposta\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(risposta.corpo.size()) + "\r\nConnection: close\r\n\r\n" + risposta.corpo);
    }
    if (ssl) {
        // Tells the client that the TLS stream ends here on purpose, so the answer does not look
        // truncated.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

} // namespace fx::test
