// SendCdoMail: the message is composed here as MIME text and either sent over SMTP through
// libcurl or dropped as an .eml file into the pickup folder.
#include "components/utilfunctions/PostaCdo.h"

#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "platform/os/Files.h"
#include "platform/os/Settings.h"
#include "platform/os/System.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <limits>
#include <memory>
#include <mutex>

namespace fx::util {

namespace {

// Turns one string of fields separated by bars into a MIME message and delivers it. The fields are
// decoded and checked first, and a field that cannot be read raises an error before anything
// leaves the process. The message is then composed in memory as one byte array, which goes either
// to libcurl through a read callback or to a file in the pickup folder. From that point a failure
// is no longer raised but returned as an answer of three fields. Both ways build the envelope from
// the same address lists, and only there do the blind copies appear.
constexpr int kCampi = 15;
// MIME allows at most 76 characters in an encoded line; 57 bytes of data fill one exactly.
constexpr qsizetype kRigaBase64 = 76;

// --- reading the parameter string -------------------------------------------------------

std::int32_t numero(const QString& testo)
{
    // Text that is no whole number, the empty field included, is a type mismatch. The value is
    // read as 64 bits first, so that 3000000000 is reported as an overflow and not as a mismatch.
    bool ok = false;
    const qlonglong n = testo.trimmed().toLongLong(&ok);
    if (!ok)
        raise(ComError::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        raise(ComError::Overflow, QStringLiteral("Overflow"));
    return std::int32_t(n);
}

bool veroFalso(const QString& testo)
{
    // Accepts the two words in any case and otherwise a number, where anything but zero is true:
    // "-1" gives true, "0" gives false, and an empty field raises the mismatch.
    const QString t = testo.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok)
        raise(ComError::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
    return n != 0;
}

// A header value on one line: every control character (CR and LF included) becomes a blank.
QString unaRiga(const QString& testo)
{
    QString out = testo;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return out;
}

// The limit is 0x7E, so DEL counts as not plain along with everything beyond ASCII.
bool soloAscii(const QString& testo)
{
    for (QChar c : testo)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// The elements of an address list, split at commas and semicolons outside quotes and
// angle brackets.
QStringList elementi(const QString& elenco)
{
    QStringList out;
    QString corrente;
    bool virgolette = false;
    int angolo = 0;
    for (QChar c : elenco) {
        // The state is brought up to date before the separator test, so a comma inside "Rossi,
        // Mario" or between angle brackets stays in its element. Quotes are tracked first because
        // a bracket within them is plain text.
        if (c == u'"')
            virgolette = !virgolette;
        else if (!virgolette && c == u'<')
            ++angolo;
        else if (!virgolette && c == u'>' && angolo > 0)
            --angolo;
        if (!virgolette && angolo == 0 && (c == u',' || c == u';')) {
            // Blank pieces are dropped here and after the loop, so " , " gives an empty list and a
            // trailing semicolon adds nothing.
            if (!corrente.trimmed().isEmpty())
                out << corrente.trimmed();
            corrente.clear();
            continue;
        }
        corrente += c;
    }
    if (!corrente.trimmed().isEmpty())
        out << corrente.trimmed();
    return out;
}

struct Indirizzo {
    QString nome; // display name, may be empty
    QString indirizzo; // addr-spec
};

Indirizzo indirizzo(const QString& elemento)
{
    const QString e = unaRiga(elemento).trimmed();
    // The last brackets are taken, so that an earlier one within the display name stays part of
    // the name.
    const qsizetype apre = e.lastIndexOf(u'<');
    const qsizetype chiude = e.lastIndexOf(u'>');
    if (apre >= 0 && chiude > apre) {
        QString nome = e.left(apre).trimmed();
        // The outer quotes go, because nomeVisualizzato puts its own around the name.
        if (nome.size() >= 2 && nome.startsWith(u'"') && nome.endsWith(u'"'))
            nome = nome.mid(1, nome.size() - 2);
        return {nome, e.mid(apre + 1, chiude - apre - 1).trimmed()};
    }
    return {QString(), e};
}

std::vector<Indirizzo> indirizzi(const QString& elenco)
{
    std::vector<Indirizzo> out;
    for (const QString& e : elementi(elenco)) {
        Indirizzo i = indirizzo(e);
        // An element such as "Mario <>" has no address and would give an empty recipient, so it is
        // left out.
        if (!i.indirizzo.isEmpty())
            out.push_back(std::move(i));
    }
    return out;
}

// --- composing the message --------------------------------------------------------------

// RFC 2047 encoded words in UTF-8, each at most 75 characters, folded onto further lines.
QByteArray parolaCodificata(const QString& testo)
{
    QByteArray out;
    QByteArray pezzo;
    // Closes the current word. The line break and blank before every word but the first are header
    // folding, which readers drop between two encoded words.
    const auto chiudi = [&] {
        if (pezzo.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + pezzo.toBase64() + "?=";
        pezzo.clear();
    };
    for (qsizetype i = 0; i < testo.size(); ++i) {
        // A surrogate pair is taken as one character, because each encoded word must decode by
        // itself and half a pair has no UTF-8 form.
        qsizetype n = testo[i].isHighSurrogate() && i + 1 < testo.size() ? 2 : 1;
        const QByteArray carattere = testo.mid(i, n).toUtf8();
        // 45 bytes become 60 Base64 characters, and with the 12 of the frame around them the word
        // has 72, within the limit of 75. The word is closed before the character that would pass
        // the limit, so no character is split.
        if (pezzo.size() + carattere.size() > 45)
            chiudi();
        pezzo += carattere;
        i += n - 1;
    }
    chiudi();
    return out;
}

// Plain ASCII goes out as it stands. Text holding "=?" is encoded although it is ASCII, since a
// reader could take it for an encoded word, and text over 70 characters is encoded because that
// also folds it.
QByteArray testoIntestazione(const QString& valore)
{
    const QString v = unaRiga(valore);
    if (soloAscii(v) && !v.contains(QLatin1String("=?")) && v.size() <= 70)
        return v.toLatin1();
    return parolaCodificata(v);
}

// An encoded word must stand outside quotes, so that form is returned bare; a plain name is always
// quoted, which lets it hold commas and dots.
QByteArray nomeVisualizzato(const QString& nome)
{
    if (!soloAscii(nome) || nome.contains(QLatin1String("=?")))
        return parolaCodificata(nome);
    QString n = nome;
    // Backslashes are doubled before the quotes are escaped; in the other order the backslashes
    // added for the quotes would be doubled as well.
    n.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return '"' + n.toLatin1() + '"';
}

// Writes the mailboxes separated by commas, each after the first on a folded line of its own, so a
// long list does not make one long header line.
QByteArray elencoIntestazione(const std::vector<Indirizzo>& elenco)
{
    QByteArray out;
    for (const Indirizzo& i : elenco) {
        if (!out.isEmpty())
            out += ",\r\n ";
        if (i.nome.isEmpty())
            out += i.indirizzo.toUtf8();
        else
            out += nomeVisualizzato(i.nome) + " <" + i.indirizzo.toUtf8() + '>';
    }
    return out;
}

QByteArray base64Righe(const QByteArray& dati)
{
    const QByteArray b = dati.toBase64();
    QByteArray out;
    // Room for the text and two bytes of line end for each row: 100 bytes of data give 136
    // characters in rows of 76 and 60, so 140 bytes are reserved and used.
    out.reserve(b.size() + b.size() / kRigaBase64 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += kRigaBase64) out += b.mid(i, kRigaBase64) + "\r\n";
    return out;
}

// The result begins with its own headers and holds the blank line after them, so it can serve as a
// part of a multipart or directly follow the message headers. Base64 keeps the text's line breaks
// and long lines unchanged on the way.
QByteArray parteTesto(const char* tipo, const QString& testo)
{
    return QByteArray("Content-Type: ") + tipo + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + base64Righe(testo.toUtf8());
}

// A quoted parameter value with the RFC 2231 form beside it for names beyond ASCII.
QByteArray parametroNome(const char* parametro, const QString& nome)
{
    QString n = unaRiga(nome);
    if (soloAscii(n)) {
        n.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        return QByteArray(parametro) + "=\"" + n.toLatin1() + '"';
    }
    // "è.pdf" becomes *=UTF-8''%C3%A8.pdf; the percent form needs no quotes, as blanks and quotes
    // are encoded too.
    return QByteArray(parametro) + "*=UTF-8''" + n.toUtf8().toPercentEncoding();
}

struct Allegato {
    QString nome;
    QString tipo;
    QByteArray dati;
};

QByteArray parteAllegato(const Allegato& a)
{
    return "Content-Type: " + a.tipo.toLatin1() + "; " + parametroNome("name", a.nome)
        + "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " + parametroNome("filename", a.nome)
        + "\r\n\r\n" + base64Righe(a.dati);
}

QByteArray confine()
{
    // Base64 text never holds an underscore, so this mark cannot turn up in an encoded body. The
    // random part also keeps the boundaries of nested multiparts apart.
    return "=_Fixora_" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

QByteArray multiparte(const char* tipo, const std::vector<QByteArray>& parti)
{
    const QByteArray c = confine();
    QByteArray out = QByteArray("Content-Type: multipart/") + tipo + "; boundary=\"" + c + "\"\r\n\r\n";
    // The line end written after a part belongs to the next boundary line and not to the part's
    // content.
    for (const QByteArray& p : parti) out += "--" + c + "\r\n" + p + "\r\n";
    out += "--" + c + "--\r\n";
    return out;
}

// The message after decoding, shared by both ways of sending. The recipients in ccn are read only
// when the envelope is built, never by componi.
struct Messaggio {
    QString html;
    QString testo;
    QString oggetto;
    Indirizzo mittente;
    std::vector<Indirizzo> a, cc, ccn;
    std::vector<Allegato> allegati;
};

QByteArray componi(const Messaggio& m)
{
    QByteArray intestazioni = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    intestazioni += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@fixora>\r\n";
    intestazioni += "From: " + elencoIntestazione({m.mittente}) + "\r\n";
    if (!m.a.empty())
        intestazioni += "To: " + elencoIntestazione(m.a) + "\r\n";
    if (!m.cc.empty())
        intestazioni += "Cc: " + elencoIntestazione(m.cc) + "\r\n";
    intestazioni += "Subject: " + testoIntestazione(m.oggetto) + "\r\n";
    intestazioni += "MIME-Version: 1.0\r\n";

    // The plain text comes before the HTML because readers show the last alternative they can
    // handle. With both bodies empty the message still gets an empty text part.
    QByteArray corpo;
    if (!m.html.isEmpty() && !m.testo.isEmpty())
        corpo = multiparte("alternative", {parteTesto("text/plain", m.testo), parteTesto("text/html", m.html)});
    else if (!m.html.isEmpty())
        corpo = parteTesto("text/html", m.html);
    else
        corpo = parteTesto("text/plain", m.testo);
    if (!m.allegati.empty()) {
        // The finished body, which may itself be a multipart, becomes the first part, and the
        // attachments follow it in their order.
        std::vector<QByteArray> parti{corpo};
        for (const Allegato& a : m.allegati) parti.push_back(parteAllegato(a));
        corpo = multiparte("mixed", parti);
    }
    // No blank line is added here: the body starts with its own Content-Type header and brings the
    // blank line that ends the headers.
    return intestazioni + corpo;
}

// --- the send step ------------------------------------------------------------------------

QString risposta(int numero, const QString& descrizione)
{
    // The answer keeps its three fields: the description never holds the separator.
    QString d = unaRiga(descrizione).simplified();
    d.replace(u'|', u'/');
    // The numbers are HRESULT values held in an int, so they print as negative: 0x8004020D appears
    // as -2147220979.
    return QStringLiteral("False|") + QString::number(numero) + u'|' + d;
}

const QString Inviato = QStringLiteral("True|0| ");

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The read position within the composed message. It does not own the bytes, which must stay in
// place until the transfer has ended.
struct Lettura {
    const QByteArray* dati;
    qsizetype posizione = 0;
};

// Read callback of libcurl: copies at most the buffer's size from the current position and moves
// on. Once everything is copied it returns 0, which libcurl takes as the end of the data.
size_t leggi(char* buffer, size_t dimensione, size_t quanti, void* utente)
{
    auto* l = static_cast<Lettura*>(utente);
    const size_t resto = size_t(l->dati->size() - l->posizione);
    const size_t n = std::min(resto, dimensione * quanti);
    std::memcpy(buffer, l->dati->constData() + l->posizione, n);
    l->posizione += qsizetype(n);
    return n;
}

// Keeps the server's last answer line; what the client sends (the login included) is never looked at.
int osserva(CURL*, curl_infotype tipo, char* dati, size_t n, void* utente)
{
    if (tipo == CURLINFO_HEADER_IN) {
        // The data has no terminating zero, so the length must be passed. Blank lines are passed
        // over so that they do not replace the last real answer.
        const QString riga = QString::fromUtf8(dati, qsizetype(n)).trimmed();
        if (!riga.isEmpty())
            *static_cast<QString*>(utente) = riga;
    }
    return 0;
}

QString conRisposta(const QString& testo, const QString& rispostaServer)
{
    return rispostaServer.isEmpty() ? testo : testo + QStringLiteral(" Risposta del server: ") + rispostaServer;
}

QString inviaSmtp(const Messaggio& m, const QByteArray& dati, const QString& server, std::int32_t porta, const QString& utente,
    const QString& password, bool ssl, std::int32_t autenticazione, const OpzioniPosta& opzioni)
{
    using namespace errori_posta;
    // Settings that cannot work are answered here, before a connection is opened.
    if (server.trimmed().isEmpty())
        return risposta(
            ServerMancante, QStringLiteral("Il nome del server SMTP è obbligatorio e non è stato trovato nella configurazione."));
    if (autenticazione < 0 || autenticazione > 2)
        return risposta(AccessoRifiutato,
            QStringLiteral("Il metodo di autenticazione ") + QString::number(autenticazione) + QStringLiteral(" non è valido."));

    static std::once_flag inizializzato;
    // The global setup of libcurl must run once per process, before the first handle; call_once
    // holds back other threads until it is done.
    std::call_once(inizializzato, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl)
        return risposta(InvioNonRiuscito, QStringLiteral("Il client SMTP non è disponibile."));
    CURL* c = curl.get();

    QString host = server.trimmed();
    // A bare IPv6 address needs brackets, or its colons would run into the port: ::1 with port 25
    // becomes [::1]:25.
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    const QByteArray url
        = ((ssl ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + u':' + QString::number(porta)).toUtf8();
    const QByteArray da = '<' + m.mittente.indirizzo.toUtf8() + '>';
    std::unique_ptr<curl_slist, LiberaLista> destinatari;
    // All three lists go into the envelope, in this order; for the blind copies it is the only
    // place.
    for (const auto* elenco : {&m.a, &m.cc, &m.ccn})
        for (const Indirizzo& i : *elenco) {
            curl_slist* nuova = curl_slist_append(destinatari.get(), ('<' + i.indirizzo.toUtf8() + '>').constData());
            if (!nuova)
                return risposta(InvioNonRiuscito, QStringLiteral("Memoria insufficiente."));
            (void)destinatari.release();
            // For a list that is not empty, curl_slist_append returns the same head. The pointer
            // is therefore released first, since a plain reset would free the list just extended.
            // After a failed append it still owns the old list and frees it on return.
            destinatari.reset(nuova);
        }
    QByteArray nome = utente.toUtf8();
    QByteArray segreto = password.toUtf8();
    const QByteArray ca = QFile::encodeName(opzioni.certificatiCa);
    char dettaglio[CURL_ERROR_SIZE] = {};
    QString ultimaRisposta;
    Lettura lettura{&dati};

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, dettaglio);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // With the smtps scheme the connection is encrypted from the start; with smtp, libcurl
    // switches to TLS by STARTTLS if the server offers it.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host that was asked for, in addition to the
    // check of its chain.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, opzioni.timeoutConnessioneMs);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, opzioni.timeoutRispostaS);
    // With method 0 the user and password fields are ignored, even when they are filled.
    if (autenticazione != 0) {
        curl_easy_setopt(c, CURLOPT_USERNAME, nome.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, segreto.constData());
        // Integrated Windows authentication is NTLM with the stored account.
        if (autenticazione == 2)
            curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=NTLM");
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, da.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatari.get());
    // An upload to an SMTP address makes libcurl send a mail, taking its text from the read
    // callback.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &leggi);
    curl_easy_setopt(c, CURLOPT_READDATA, &lettura);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(dati.size()));
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &osserva);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &ultimaRisposta);
    // Without this option libcurl never calls the debug function, and the server's last answer
    // would stay empty. Since a function is set, nothing is printed to stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode esito = curl_easy_perform(c);
    segreto.fill('\0');
    if (esito == CURLE_OK)
        return Inviato;

    // The buffer was zeroed beforehand, so an empty one means that libcurl gave no detail, and its
    // general text for the code is used.
    const QString dove = QString::fromUtf8(*dettaglio ? dettaglio : curl_easy_strerror(esito));
    switch (esito) {
    case CURLE_LOGIN_DENIED:
        return risposta(AccessoRifiutato,
            conRisposta(QStringLiteral("Il server ha rifiutato l'accesso: nome utente o password errati."), ultimaRisposta));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return risposta(ConnessioneNonRiuscita, QStringLiteral("Impossibile connettersi al server SMTP (") + dove + u')');
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return risposta(ConnessioneNonRiuscita,
            QStringLiteral("Connessione protetta con il server SMTP non riuscita: certificato non attendibile o "
                           "negoziazione rifiutata (")
                + dove + u')');
    default:
        break;
    }
    // A refused sender or recipient has no case above, so libcurl's own error text tells them
    // apart. The comparison depends on that wording; with other words the answer becomes the
    // general one below.
    if (dove.startsWith(QLatin1String("MAIL failed")))
        return risposta(
            MittenteRifiutato, conRisposta(QStringLiteral("Il server ha rifiutato l'indirizzo del mittente."), ultimaRisposta));
    if (dove.startsWith(QLatin1String("RCPT failed")))
        return risposta(DestinatariRifiutati,
            conRisposta(QStringLiteral("Il server ha rifiutato uno o più indirizzi dei destinatari."), ultimaRisposta));
    return risposta(InvioNonRiuscito,
        conRisposta(QStringLiteral("Il messaggio non è stato inviato al server SMTP (") + dove + u')', ultimaRisposta));
}

// Sending mode 1: the message with its envelope lines, as a pickup service reads it.
QString inviaPrelievo(const Messaggio& m, const QByteArray& dati, const OpzioniPosta& opzioni)
{
    using namespace errori_posta;
    if (opzioni.cartellaPrelievo.isEmpty())
        return risposta(CartellaPrelievo, QStringLiteral("La cartella di prelievo della posta non è stata specificata."));
    if (!QDir().mkpath(opzioni.cartellaPrelievo))
        return risposta(
            CartellaPrelievo, QStringLiteral("Impossibile creare la cartella di prelievo ") + opzioni.cartellaPrelievo);
    // The envelope lines precede the message headers, and each recipient gets a line, blind copies
    // included. They have to be here because the headers do not name those recipients.
    QByteArray file = "x-sender: " + m.mittente.indirizzo.toUtf8() + "\r\n";
    for (const auto* elenco : {&m.a, &m.cc, &m.ccn})
        for (const Indirizzo& i : *elenco) file += "x-receiver: " + i.indirizzo.toUtf8() + "\r\n";
    file += dati;
    // A random name keeps messages written to the same folder from replacing each other.
    const QString nome
        = QDir(opzioni.cartellaPrelievo).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".eml"));
    QString errore;
    if (!os::writeFileAtomically(nome, file, &errore))
        return risposta(
            CartellaPrelievo, QStringLiteral("Impossibile scrivere il messaggio nella cartella di prelievo: ") + errore);
    return Inviato;
}

} // namespace

OpzioniPosta opzioniPostaInstallazione()
{
    // The two timeouts are not read from the store and keep their defaults of 30 seconds and 60
    // seconds.
    os::SettingsStore store;
    OpzioniPosta o;
    o.cartellaPrelievo = store.value(ChiaveCartellaPrelievo).toString();
    o.certificatiCa = store.value(ChiaveCertificatiCa).toString();
    return o;
}

// Fields by index: 0 HTML, 1 text and 2 subject, all in Base64; 3 sender, 4 To, 5 CC, 6 BCC; 7
// server, 8 port, 9 user, 10 password; 11 SSL, 12 authentication, 13 sending mode, 14 attachment
// paths separated by asterisks.
QString InviaEmailCdo(const QString& strParams, const OpzioniPosta& opzioni)
{
    const QStringList campi = strParams.split(u'|');
    if (campi.size() < kCampi)
        raise(9, QStringLiteral("Indice non compreso nell'intervallo."));
    Messaggio m;
    m.html = DecodificaBase64Testo(campi[0]);
    m.testo = DecodificaBase64Testo(campi[1]);
    m.oggetto = DecodificaBase64Testo(campi[2]);
    // The port, SSL and authentication fields are converted whatever the sending mode, so an empty
    // port raises an error even for the pickup folder.
    const std::int32_t porta = numero(campi[8]);
    const bool ssl = veroFalso(campi[11]);
    const std::int32_t autenticazione = numero(campi[12]);
    const std::int32_t modo = numero(campi[13]);

    // Only a fragment without a body element is wrapped, and only there do line breaks become br
    // elements. A complete document keeps its own layout.
    if (!m.html.isEmpty() && !m.html.toLower().contains(QLatin1String("<body"))) {
        m.html = QStringLiteral("<html><head></head><body>") + m.html + QStringLiteral("</body></html>");
        m.html.replace(QLatin1String("\r\n"), QLatin1String("<br />"));
    }
    const std::vector<Indirizzo> mittenti = indirizzi(campi[3]);
    m.a = indirizzi(campi[4]);
    m.cc = indirizzi(campi[5]);
    m.ccn = indirizzi(campi[6]);

    const QMimeDatabase tipi;
    for (const QString& percorso : campi[14].split(u'*', Qt::SkipEmptyParts)) {
        const QFileInfo info(percorso);
        // A missing file or a folder is skipped without notice, while a file that exists but
        // cannot be opened fails the whole call.
        if (!info.isFile())
            continue;
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly))
            raise(ComError::PathFileAccess, QStringLiteral("Errore di accesso al percorso/file ") + percorso);
        // The type comes from the file name's extension alone; the content is not examined.
        m.allegati.push_back({info.fileName(), tipi.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name(), f.readAll()});
    }

    using namespace errori_posta;
    if (mittenti.empty())
        return risposta(MittenteMancante,
            QStringLiteral("È necessario specificare almeno uno dei campi Mittente o Da, ma non ne è stato trovato nessuno."));
    // Only the first address of the sender field is used, both in the From header and in the
    // envelope.
    m.mittente = mittenti.front();
    if (m.a.empty() && m.cc.empty() && m.ccn.empty())
        return risposta(DestinatariMancanti,
            QStringLiteral("È necessario specificare almeno un destinatario, ma non ne è stato trovato nessuno."));
    const QByteArray dati = componi(m);
    if (modo == 1)
        return inviaPrelievo(m, dati, opzioni);
    // Any mode other than 1 and 2 reaches the answer below, so a wrong mode is reported only after
    // the sender and the recipients have been checked.
    if (modo == 2)
        return inviaSmtp(m, dati, campi[7], porta, campi[9], campi[10], ssl, autenticazione, opzioni);
    return risposta(ModoInvioNonValido, QStringLiteral("Il valore di configurazione \"sendusing\" non è valido."));
}

Value UtilFunctionsImpl::SendCdoMail(const QString& strParams)
{
    // The options are read again at each call, so a changed setting holds from the next message
    // on.
    return Value(InviaEmailCdo(strParams, opzioniPostaInstallazione()));
}

} // namespace fx::util
