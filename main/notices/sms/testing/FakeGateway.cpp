#include "main/notices/sms/testing/FakeGateway.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace fx::sms::test {

// The first match wins when a header is repeated. An absent header and one with an empty value
// both give an empty array; ha() tells them apart.
QByteArray RichiestaRicevuta::intestazione(const QByteArray& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool RichiestaRicevuta::ha(const QByteArray& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

bool openssl(const QString& cartella, const QStringList& argomenti)
{
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.start(QStringLiteral("openssl"), argomenti);
    // Success needs all three: the tool ended within 30 seconds, did not crash and returned 0. A
    // tool that cannot be started gives false too.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The key is written without a passphrase, so the later signing step asks for nothing. File names
// are relative, since openssl() runs in the temporary folder.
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
    // Static, because the returned paths point into this folder, which is deleted with its files
    // when the object goes.
    static QTemporaryDir cartella;
    const QString d = cartella.path();
    QFile est(d + QStringLiteral("/server.ext"));
    if (!est.open(QIODevice::WriteOnly))
        return {};
    est.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n");
    est.close();
    // The order matters: ca.key and ca.pem must exist before the last command signs server.csr
    // with them. The chain stops at the first command that fails.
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
        // One write may take only part of the data, so each round goes on from what was sent; an
        // error or a timeout ends the loop.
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

} // namespace

const CertificatiDiProva& CertificatiDiProva::get()
{
    // A local static is initialised once even if several threads ask together, so the tool does
    // not run again; a failure is kept too, as empty paths.
    static const CertificatiDiProva c = genera();
    return c;
}

FakeGateway::FakeGateway(Protocollo protocollo) : protocollo_(protocollo)
{
    if (protocollo_ == Protocollo::Https) {
        const CertificatiDiProva& c = CertificatiDiProva::get();
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || c.certificato.isEmpty()
            || SSL_CTX_use_certificate_file(ctx, QFile::encodeName(c.certificato).constData(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(c.chiave).constData(), SSL_FILETYPE_PEM) != 1) {
            // The destructor does not run when a constructor throws, so the context is freed here;
            // SSL_CTX_free accepts null.
            SSL_CTX_free(ctx);
            throw std::runtime_error("fake gateway: certificates not available");
        }
        tls_ = ctx;
    }
    // Last step: a connection may be handled from here on, and gestisci reads tls_ without a lock.
    ascolto_.avvia([this](int socket) { gestisci(socket); });
}

FakeGateway::~FakeGateway()
{
    // The listener stops first, since a running handler still uses the context.
    ascolto_.ferma();
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

QString FakeGateway::indirizzo() const
{
    return (protocollo_ == Protocollo::Https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(ascolto_.porta());
}

void FakeGateway::rispondi(const QByteArray& percorso, RispostaFinta risposta)
{
    std::lock_guard l(mutex_);
    risposte_[percorso] = std::move(risposta);
}

std::vector<RichiestaRicevuta> FakeGateway::richieste() const
{
    std::lock_guard l(mutex_);
    return ricevute_;
}

void FakeGateway::azzera()
{
    // Only the records go; the replies set with rispondi stay in force.
    std::lock_guard l(mutex_);
    ricevute_.clear();
}

void FakeGateway::gestisci(int socket)
{
    // Limits each wait on the socket to five seconds, so a silent client cannot hold the handler
    // for good.
    timeval attesa{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &attesa, sizeof attesa);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &attesa, sizeof attesa);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) { // a client that refuses the certificate ends here
            SSL_free(ssl);
            // OpenSSL queues errors per thread; one left here could be taken for the failure of a
            // later call.
            ERR_clear_error();
            return;
        }
    }
    Canale canale{socket, ssl};
    QByteArray dati;
    char buffer[4096];
    qsizetype fine = -1;
    // A read may also bring the start of the body, which stays in dati. If the client stops before
    // the blank line, fine stays -1 and nothing is recorded or answered.
    while ((fine = dati.indexOf("\r\n\r\n")) < 0) {
        const long n = canale.leggi(buffer, sizeof buffer);
        if (n <= 0)
            break;
        dati.append(buffer, n);
    }
    if (fine >= 0) {
        RichiestaRicevuta r;
        const QList<QByteArray> righe = dati.left(fine).split('\n');
        // "POST /sms HTTP/1.1" gives "POST" and "/sms"; value() gives an empty array for a part
        // that is not there.
        const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
        r.metodo = prima.value(0);
        r.percorso = prima.value(1);
        qsizetype lunghezza = 0;
        for (qsizetype i = 1; i < righe.size(); ++i) {
            const QByteArray riga = righe.at(i).trimmed();
            const qsizetype due = riga.indexOf(':');
            // Skips a line with no colon or no name before it. Only the first colon splits: "X:
            // a:b" gives the value "a:b".
            if (due <= 0)
                continue;
            r.intestazioni.emplace_back(riga.left(due), riga.mid(due + 1).trimmed());
            if (riga.left(due).compare("content-length", Qt::CaseInsensitive) == 0)
                lunghezza = riga.mid(due + 1).trimmed().toLongLong();
        }
        r.corpo = dati.mid(fine + 4);
        // With a Content-Length of 10 and 4 bytes already here, it reads until the other 6 arrive;
        // without the header it reads no more.
        while (r.corpo.size() < lunghezza) {
            const long n = canale.leggi(buffer, sizeof buffer);
            if (n <= 0)
                break;
            r.corpo.append(buffer, n);
        }
        RispostaFinta risposta{404, {}};
        {
            // Recorded before the reply is sent, so a client that has its answer finds its request
            // in richieste(). The lock ends before the write, which may be slow.
            std::lock_guard l(mutex_);
            ricevute_.push_back(r);
            if (const auto it = risposte_.find(r.percorso); it != risposte_.end())
                risposta = it->second;
        }
        canale.scrivi("HTTP/1.1 " + QByteArray::number(risposta.stato)
            + " Risposta\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(risposta.corpo.size())
            + "\r\nConnection: close\r\n\r\n" + risposta.corpo);
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

} // namespace fx::sms::test
