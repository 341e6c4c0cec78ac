// libcurl, for the SMS gateways, the e-mail and the web site.
#include "platform/lazy/Libreria.h"

// The forwards are the functions themselves, not the type-checking macros of the header.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

namespace {
constexpr fx::lazy::Libreria curl(FIXORA_SONAME, "le connessioni HTTP e la posta elettronica", "libcurl4");
}

FX_PIGRA(curl, void, curl_easy_cleanup, (CURL * c), (c))
FX_PIGRA(curl, CURL*, curl_easy_init, (void), ())
FX_PIGRA(curl, CURLcode, curl_easy_perform, (CURL * c), (c))
FX_PIGRA(curl, const char*, curl_easy_strerror, (CURLcode code), (code))
FX_PIGRA(curl, CURLcode, curl_global_init, (long flags), (flags))
FX_PIGRA(curl, curl_slist*, curl_slist_append, (curl_slist * list, const char* data), (list, data))
FX_PIGRA(curl, void, curl_slist_free_all, (curl_slist * list), (list))

// An option's one value has the type its number says, as libcurl itself reads it.
extern "C" CURLcode curl_easy_setopt(CURL* c, CURLoption option, ...)
{
    using Funzione = CURLcode (*)(CURL*, CURLoption, ...);
    static const Funzione reale = reinterpret_cast<Funzione>(curl.simbolo("curl_easy_setopt"));
    va_list va;
    va_start(va, option);
    CURLcode esito;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        esito = reale(c, option, va_arg(va, long));
    else if (option < CURLOPTTYPE_OFF_T)
        esito = reale(c, option, va_arg(va, void*));
    else if (option < CURLOPTTYPE_BLOB)
        esito = reale(c, option, va_arg(va, curl_off_t));
    else
        esito = reale(c, option, va_arg(va, void*));
    va_end(va);
    return esito;
}

// Every piece of information is answered through a pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* c, CURLINFO info, ...)
{
    using Funzione = CURLcode (*)(CURL*, CURLINFO, ...);
    static const Funzione reale = reinterpret_cast<Funzione>(curl.simbolo("curl_easy_getinfo"));
    va_list va;
    va_start(va, info);
    void* dove = va_arg(va, void*);
    va_end(va);
    return reale(c, info, dove);
}
