/*
 * Carries out one HTTP request with libcurl and returns its status and body, or throws an
 * ErroreHttp whose text starts in Italian. eseguiHttp makes a new handle for every call, points
 * the callbacks at its own local variables and runs the transfer directly or through the caller's
 * waiter. During the transfer scriviCorpo fills the answer up to the limit and avanza publishes
 * the counters. Failures pass through errore to the exception, which takes its cause from
 * causaErrore unless a more precise one is given. Calls share nothing here but the flag for
 * libcurl's global setup.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace fx::net {

namespace {

// Target of scriviCorpo. dati points into the answer being built, and oltre records that the limit
// was the reason for stopping, which libcurl's own code does not tell.
struct Corpo {
    QByteArray* dati;
    qint64 limite;
    bool oltre = false;
};

// Returning fewer bytes than were offered makes libcurl end the transfer with CURLE_WRITE_ERROR. A
// body of exactly the limit passes: with a limit of 1000 and 900 bytes held, a piece of 100 is
// added, while one of 101 is refused whole.
size_t scriviCorpo(char* dati, size_t dimensione, size_t quanti, void* destinazione)
{
    auto* corpo = static_cast<Corpo*>(destinazione);
    const auto n = qint64(dimensione * quanti);
    // An endless answer stops here, before it takes the memory.
    if (corpo->dati->size() + n > corpo->limite) {
        corpo->oltre = true;
        return 0;
    }
    corpo->dati->append(dati, qsizetype(n));
    return size_t(n);
}

// The parameter order is fixed by libcurl: download total and count, then upload total and count.
// The four values are stored one by one, so a reader on another thread may see new and old ones
// mixed. Any result other than 0 could abort the transfer.
int avanza(void* destinazione, curl_off_t daRicevere, curl_off_t ricevuti, curl_off_t daInviare, curl_off_t inviati)
{
    auto* a = static_cast<AvanzamentoHttp*>(destinazione);
    a->daRicevere = qint64(daRicevere);
    a->ricevuti = qint64(ricevuti);
    a->daInviare = qint64(daInviare);
    a->inviati = qint64(inviati);
    return 0;
}

// Uses the largest unit that divides the size exactly, so the text never rounds: 2097152 gives "2
// MB", 1572864 gives "1536 KB" and 1000 gives "1000 byte".
QString misura(qint64 byte)
{
    if (byte >= (qint64(1) << 20) && byte % (qint64(1) << 20) == 0)
        return QString::number(byte >> 20) + QStringLiteral(" MB");
    if (byte >= 1024 && byte % 1024 == 0)
        return QString::number(byte >> 10) + QStringLiteral(" KB");
    return QString::number(byte) + QStringLiteral(" byte");
}

// A null dettaglio becomes an empty text, and an empty causa leaves the choice to causaErrore.
[[noreturn]] void errore(CURLcode codice, const char* dettaglio, const QString& causa = {})
{
    throw ErroreHttp(
        int(codice), QString::fromUtf8(curl_easy_strerror(codice)), dettaglio ? QString::fromUtf8(dettaglio) : QString(), causa);
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

// Codes that call for the same action by the operator share a text. A code without a case of its
// own, such as 47 for too many redirects, gets the general sentence at the end.
QString causaErrore(int codiceCurl)
{
    switch (CURLcode(codiceCurl)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Server non trovato: controllare l'indirizzo nelle impostazioni e il collegamento a Internet");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Il server non accetta il collegamento: controllare l'indirizzo e riprovare più tardi");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Il server non ha risposto in tempo (time-out): riprovare più tardi; se si ripete, "
                              "controllare il collegamento a Internet");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("Certificato del server rifiutato: il collegamento non è sicuro; controllare l'indirizzo, "
                              "la data e l'ora del computer");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Collegamento sicuro (https) non riuscito: controllare l'indirizzo e riprovare più tardi");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Indirizzo non valido: controllare l'indirizzo nelle impostazioni (http:// o https://)");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Il collegamento con il server si è interrotto: riprovare più tardi");
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("La risposta del server è troppo grande: richiesta interrotta; controllare l'indirizzo");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("Memoria insufficiente per la richiesta: chiudere altri programmi e riprovare");
    default:
        return QStringLiteral("Comunicazione con il server non riuscita: controllare il collegamento a Internet e "
                              "l'indirizzo nelle impostazioni");
    }
}

QString causaStato(long stato)
{
    return QStringLiteral("Errore del server ") + QString::number(stato);
}

namespace {

QString conDettaglio(const QString& causa, const QString& parole, const QString& dettaglio)
{
    return causa + QStringLiteral(" (") + (dettaglio.isEmpty() ? parole : parole + QStringLiteral(": ") + dettaglio)
        + QLatin1Char(')');
}

} // namespace

// The base class is initialised before the members, so the description is built while the
// parameters still hold their texts; the moves into the members come after.
ErroreHttp::ErroreHttp(int codice, QString parole, QString dettaglio, QString causa)
    : ComError(codice, QStringLiteral("HTTP"),
        QStringLiteral("Errore di comunicazione: ")
            + conDettaglio(causa.isEmpty() ? causaErrore(codice) : causa, parole, dettaglio)),
      causa_(causa.isEmpty() ? causaErrore(codice) : std::move(causa)),
      parole_(std::move(parole)),
      dettaglio_(std::move(dettaglio))
{
}

QString ErroreHttp::paroleEDettaglio() const
{
    return conDettaglio(causa_, parole_, dettaglio_);
}

RispostaHttp eseguiHttp(const RichiestaHttp& richiesta, const OpzioniHttp& opzioni)
{
    // libcurl's global setup must come before the first handle and run once, even when several
    // threads send their first request together.
    static std::once_flag inizializzato;
    std::call_once(inizializzato, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl)
        errore(CURLE_FAILED_INIT, nullptr);
    CURL* c = curl.get();
    char dettaglio[CURL_ERROR_SIZE] = {};
    RispostaHttp risposta;
    Corpo corpo{&risposta.corpo, opzioni.limiteRisposta};
    const QByteArray url = richiesta.url.toUtf8();
    const QByteArray ca = opzioni.certificatiCa.toLocal8Bit();

    std::unique_ptr<curl_slist, LiberaLista> lista;
    // "Expect:" alone keeps curl from adding its own "Expect: 100-continue".
    auto righe = richiesta.intestazioni;
    righe.emplace_back(QByteArrayLiteral("Expect"), QByteArray());
    for (const auto& [nome, valore] : righe) {
        // A header with an empty value becomes "Name:", which tells curl to leave that header out,
        // not to send it empty. This holds for the caller's headers as well as for Expect.
        const QByteArray riga = valore.isEmpty() ? nome + ":" : nome + ": " + valore;
        // On failure the append returns null and the old list still belongs to lista. On success
        // it returns the head, which is the same pointer as before once the list has an entry, so
        // lista must let go of it first or reset would free the list just extended.
        curl_slist* nuova = curl_slist_append(lista.get(), riga.constData());
        if (!nuova)
            errore(CURLE_OUT_OF_MEMORY, nullptr);
        (void)lista.release();
        lista.reset(nuova);
    }

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, dettaglio);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, as the transfer may run on any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks that the certificate also carry the name of the host in the address.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, opzioni.timeoutConnessioneMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, opzioni.timeoutTotaleMs);
    // The loopback never goes through a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scriviCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    // An answer that announces more than the limit is refused before its body comes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(opzioni.limiteRisposta));
    if (richiesta.metodo == "GET" && richiesta.corpo.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // without it the body would end at its first zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(richiesta.corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, richiesta.corpo.constData());
        // A body on another method than POST (a GET): the method stays the one asked for.
        if (richiesta.metodo != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, richiesta.metodo.constData());
    }

    AvanzamentoHttp avanzamento;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &avanza);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &avanzamento);

    CURLcode esito = CURLE_OK;
    // The closure refers to local variables of this call, so a waiter must not keep it or let it
    // run on after returning.
    const std::function<void()> trasferimento = [&] { esito = curl_easy_perform(c); };
    if (opzioni.attesa)
        opzioni.attesa(trasferimento, avanzamento);
    else
        trasferimento();
    // The limit can be hit in two ways: a length announced beforehand, or bytes counted by
    // scriviCorpo when none was announced. Both are reported under the same code, while a write
    // error without oltre falls through to the general case below.
    if (esito == CURLE_FILESIZE_EXCEEDED || (esito == CURLE_WRITE_ERROR && corpo.oltre))
        errore(CURLE_FILESIZE_EXCEEDED, nullptr,
            QStringLiteral("La risposta del server supera il limite di ") + misura(opzioni.limiteRisposta)
                + QStringLiteral(": richiesta interrotta; controllare l'indirizzo del server"));
    if (esito != CURLE_OK)
        errore(esito, dettaglio);
    // A 404 or 500 arrives here as a normal answer, and so does a redirect, since following it is
    // not switched on.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &risposta.stato);
    return risposta;
}

} // namespace fx::net
