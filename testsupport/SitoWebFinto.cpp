/*
 * Serves one HTTP request per connection and keeps a record of it. The listener ascolto_ hands
 * each connection to servi(), which reads the request, stores it, looks up the handler of its
 * path, runs it and writes the answer. The handlers and the record are shared between the test and
 * the server's thread, under mutex_. Form fields are not parsed on arrival but cut out of the
 * stored body when a test asks for them.
 */
#include "testsupport/SitoWebFinto.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace fx::test {

QByteArray RichiestaSito::intestazione(const QByteArray& nome) const
{
    for (const auto& [n, v] : intestazioni)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QByteArray RichiestaSito::parametro(const QByteArray& nome) const
{
    for (const QByteArray& voce : query.split('&')) {
        // Splits at the first "=": in "a=1&b=2=3" the value of b is "2=3". An item without "=" is
        // passed over, so it looks absent.
        const qsizetype uguale = voce.indexOf('=');
        if (uguale > 0 && voce.left(uguale) == nome)
            return voce.mid(uguale + 1);
    }
    return {};
}

namespace {

// The part of a multipart body whose Content-Disposition names the field: its headers
// and its content.
std::pair<QByteArray, QByteArray> parte(const RichiestaSito& r, const QByteArray& nome)
{
    const QByteArray tipo = r.intestazione("Content-Type");
    const qsizetype b = tipo.indexOf("boundary=");
    if (b < 0)
        return {};
    // Takes all that follows "boundary=" (9 characters), so it has to be the last parameter of the
    // header. Surrounding quotes are not part of the boundary.
    QByteArray confine = tipo.mid(b + 9).trimmed();
    if (confine.startsWith('"'))
        confine = confine.mid(1, confine.size() - 2);
    const QByteArray separatore = "--" + confine;
    qsizetype da = r.corpo.indexOf(separatore);
    while (da >= 0) {
        const qsizetype inizio = da + separatore.size() + 2; // past the CR LF
        // The CR LF before a separator belongs to the separator, so it is left out of the content.
        // After the closing separator no other follows, and the search ends with an empty result.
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
        // Steps over that CR LF: da is now at the separator that ended this part and begins the
        // next.
        da = fine + 2;
    }
    return {};
}

} // namespace

QByteArray RichiestaSito::campoModulo(const QByteArray& nome) const
{
    return parte(*this, nome).second;
}

QByteArray RichiestaSito::nomeFileModulo(const QByteArray& nome) const
{
    const QByteArray testa = parte(*this, nome).first;
    const qsizetype f = testa.indexOf("filename=\"");
    if (f < 0)
        return {};
    // The text filename=" has 10 characters: with f = 0 and the name a.pdf the closing quote is at
    // 15, so 5 characters are taken from 10.
    const qsizetype fine = testa.indexOf('"', f + 10);
    return testa.mid(f + 10, fine - f - 10);
}

SitoWebFinto::SitoWebFinto()
{
    // Started in the body, when the mutex, the map and the list that servi() uses are built. The
    // callback keeps this pointer, so the object must stay where it is.
    ascolto_.avvia([this](int socket) { servi(socket); });
}

QString SitoWebFinto::indirizzo() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(ascolto_.porta());
}

void SitoWebFinto::gestisci(const QByteArray& percorso, Gestore gestore)
{
    // Handlers can be set while the server runs; a second one for the same path replaces the
    // first.
    std::lock_guard l(mutex_);
    gestori_[percorso] = std::move(gestore);
}

void SitoWebFinto::rispondi(const QByteArray& percorso, RispostaSito risposta)
{
    gestisci(percorso, [risposta](const RichiestaSito&) { return risposta; });
}

std::vector<RichiestaSito> SitoWebFinto::richieste() const
{
    // Returns a copy, so the caller can go through it while further requests arrive.
    std::lock_guard l(mutex_);
    return ricevute_;
}

std::vector<RichiestaSito> SitoWebFinto::richieste(const QByteArray& percorso) const
{
    std::vector<RichiestaSito> v;
    // No lock here: richieste() takes it, and locking a std::mutex twice in one thread is not
    // allowed. The requests can be moved because the list is already a copy.
    for (RichiestaSito& r : richieste())
        if (r.percorso == percorso)
            v.push_back(std::move(r));
    return v;
}

void SitoWebFinto::servi(int socket)
{
    // Limits each read and write to 5 seconds, so that a silent client cannot hold the server's
    // thread for good.
    timeval attesa{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &attesa, sizeof attesa);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &attesa, sizeof attesa);
    QByteArray dati;
    char buffer[16384];
    qsizetype fine = -1;
    // The headers can arrive over several reads. A connection that ends or stays silent before the
    // blank line is dropped without being recorded.
    while ((fine = dati.indexOf("\r\n\r\n")) < 0) {
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n <= 0)
            return;
        dati.append(buffer, n);
    }
    RichiestaSito r;
    // Lines are split at LF and trimmed of their CR. value() gives an empty array where at() would
    // need the element to exist.
    const QList<QByteArray> righe = dati.left(fine).split('\n');
    const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
    r.metodo = prima.value(0);
    const QByteArray destinazione = prima.value(1);
    const qsizetype domanda = destinazione.indexOf('?');
    // "/a.php?id=3" gives the path "/a.php" and the query "id=3".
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
    // The reads above may already have taken part of the body, which starts 4 bytes after fine,
    // past the two CR LF.
    r.corpo = dati.mid(fine + 4);
    while (r.corpo.size() < lunghezza) {
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        // Unlike in the headers, a body cut short is still recorded and answered, with what
        // arrived.
        if (n <= 0)
            break;
        r.corpo.append(buffer, n);
    }
    Gestore gestore;
    {
        std::lock_guard l(mutex_);
        // Recorded before the answer is sent, so a client that has its answer finds its request in
        // richieste().
        ricevute_.push_back(r);
        // The handler is copied and called after the lock is released, so it can itself call
        // richieste() or gestisci() without a deadlock.
        if (const auto it = gestori_.find(r.percorso); it != gestori_.end())
            gestore = it->second;
    }
    const RispostaSito risposta = gestore ? gestore(r) : RispostaSito{404, "Not Found"};
    const QByteArray uscita = "HTTP/1.1 " + QByteArray::number(risposta.stato)
        + " Risposta\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(risposta.corpo.size())
        + "\r\nConnection: close\r\n\r\n" + risposta.corpo;
    // A write may take only part of the data, so the rest is sent from where it stopped.
    qsizetype fatto = 0;
    while (fatto < uscita.size()) {
        const ssize_t n = ::write(socket, uscita.constData() + fatto, size_t(uscita.size() - fatto));
        if (n <= 0)
            return;
        fatto += n;
    }
}

} // namespace fx::test
