#include "web_sync/ScriptNegozio.h"

#include "platform/os/CodePage.h"
#include "platform/types/ComError.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace fx::websync {

namespace {

size_t scriviCorpo(char* dati, size_t dimensione, size_t quanti, void* destinazione)
{
    static_cast<QByteArray*>(destinazione)->append(dati, qsizetype(dimensione * quanti));
    return dimensione * quanti;
}

[[noreturn]] void errore(CURLcode codice)
{
    throw ComError(int(codice), QStringLiteral("FixoraWeb"),
        QStringLiteral("Errore di comunicazione con il negozio web: ") + QString::fromUtf8(curl_easy_strerror(codice)));
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

QString urlEncode(const QString& testo)
{
    QString out;
    for (const char b : os::toWindows1252(testo)) {
        const auto c = static_cast<unsigned char>(b);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString conParametro(const QString& url, const QString& voce)
{
    if (!url.contains(u'?'))
        return url + u'?' + voce;
    return url.endsWith(u'?') ? url + voce : url + u'&' + voce;
}

QString chiamaScript(const QByteArray& metodo, const QString& url, const QByteArray& corpo, const sms::OpzioniHttp& opzioni,
    const QByteArray& tipoContenuto)
{
    static std::once_flag inizializzato;
    std::call_once(inizializzato, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl)
        errore(CURLE_FAILED_INIT);
    CURL* c = curl.get();
    std::unique_ptr<curl_slist, LiberaLista> lista;
    for (const QByteArray& riga :
        {"Content-Type: " + tipoContenuto, QByteArray("Accept: text/plain; charset=UTF-8"), QByteArray("Expect:")}) {
        curl_slist* nuova = curl_slist_append(lista.get(), riga.constData());
        if (!nuova)
            errore(CURLE_OUT_OF_MEMORY);
        (void)lista.release();
        lista.reset(nuova);
    }
    const QByteArray indirizzo = url.toUtf8();
    const QByteArray ca = opzioni.certificatiCa.toLocal8Bit();
    QByteArray risposta;
    curl_easy_setopt(c, CURLOPT_URL, indirizzo.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, opzioni.timeoutConnessioneMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, opzioni.timeoutTotaleMs);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scriviCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &risposta);
    if (corpo.isEmpty() && metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corpo.constData());
        // A body on a GET: the method stays the one asked for.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.constData());
    }
    const CURLcode esito = curl_easy_perform(c);
    if (esito != CURLE_OK)
        errore(esito);
    return QString::fromUtf8(risposta);
}

} // namespace fx::websync
