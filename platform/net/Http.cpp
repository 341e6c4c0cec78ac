#include "platform/net/Http.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace fx::net {

namespace {

size_t scriviCorpo(char* dati, size_t dimensione, size_t quanti, void* destinazione)
{
    static_cast<QByteArray*>(destinazione)->append(dati, qsizetype(dimensione * quanti));
    return dimensione * quanti;
}

[[noreturn]] void errore(CURLcode codice, const char* dettaglio)
{
    throw ErroreHttp(
        int(codice), QString::fromUtf8(curl_easy_strerror(codice)), dettaglio ? QString::fromUtf8(dettaglio) : QString());
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

ErroreHttp::ErroreHttp(int codice, QString parole, QString dettaglio)
    : ComError(codice, QStringLiteral("HTTP"),
        QStringLiteral("Errore di comunicazione: ")
            + (dettaglio.isEmpty() ? parole : parole + QStringLiteral(" (") + dettaglio + QLatin1Char(')'))),
      parole_(std::move(parole)),
      dettaglio_(std::move(dettaglio))
{
}

QString ErroreHttp::paroleEDettaglio() const
{
    return dettaglio_.isEmpty() ? parole_ : parole_ + QStringLiteral(" (") + dettaglio_ + QLatin1Char(')');
}

RispostaHttp eseguiHttp(const RichiestaHttp& richiesta, const OpzioniHttp& opzioni)
{
    static std::once_flag inizializzato;
    std::call_once(inizializzato, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl)
        errore(CURLE_FAILED_INIT, nullptr);
    CURL* c = curl.get();
    char dettaglio[CURL_ERROR_SIZE] = {};
    RispostaHttp risposta;
    const QByteArray url = richiesta.url.toUtf8();
    const QByteArray ca = opzioni.certificatiCa.toLocal8Bit();

    std::unique_ptr<curl_slist, LiberaLista> lista;
    // "Expect:" alone keeps curl from adding its own "Expect: 100-continue".
    auto righe = richiesta.intestazioni;
    righe.emplace_back(QByteArrayLiteral("Expect"), QByteArray());
    for (const auto& [nome, valore] : righe) {
        const QByteArray riga = valore.isEmpty() ? nome + ":" : nome + ": " + valore;
        curl_slist* nuova = curl_slist_append(lista.get(), riga.constData());
        if (!nuova)
            errore(CURLE_OUT_OF_MEMORY, nullptr);
        (void)lista.release();
        lista.reset(nuova);
    }

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, dettaglio);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, opzioni.timeoutConnessioneMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, opzioni.timeoutTotaleMs);
    // The loopback never goes through a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scriviCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &risposta.corpo);
    if (richiesta.metodo == "GET" && richiesta.corpo.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(richiesta.corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, richiesta.corpo.constData());
        // A body on another method than POST (a GET): the method stays the one asked for.
        if (richiesta.metodo != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, richiesta.metodo.constData());
    }

    const CURLcode esito = curl_easy_perform(c);
    if (esito != CURLE_OK)
        errore(esito, dettaglio);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &risposta.stato);
    return risposta;
}

} // namespace fx::net
