#pragma once
// The system libraries that only some commands need (the PostgreSQL and MariaDB clients,
// HTTP, the phone link, barcodes, workbooks) are loaded at their first use instead of at the
// program's start. Each is declared once, with its SONAME and what it is for; its functions
// are defined in the suite as forwards (FX_PIGRA) that load it and find the real function at
// their first call, so the code that calls them is written as against the library itself.
// A library that cannot be loaded is an fx::Error that names it, what needs it and why.

namespace fx::lazy {

class Libreria {
public:
    // soname: "libpq.so.5"; uso: "il collegamento al server PostgreSQL"; pacchetto: "libpq5"
    constexpr Libreria(const char* soname, const char* uso, const char* pacchetto)
        : soname_(soname), uso_(uso), pacchetto_(pacchetto)
    {
    }
    // The address of a function of the library, loading it at the first call.
    void* simbolo(const char* nome) const;

private:
    void* carica() const;

    const char* soname_;
    const char* uso_;
    const char* pacchetto_;
};

} // namespace fx::lazy

// Defines the library function `nome` as a forward to the loaded library's own. The forwards
// are compiled hidden where the header allows it (fixora_lazy_library), so a shared library of
// the suite that carries them does not offer them to others.
#define FX_PIGRA(libreria, tipo, nome, parametri, argomenti)                                                                     \
    extern "C" tipo nome parametri                                                                                               \
    {                                                                                                                            \
        using Funzione = tipo(*) parametri;                                                                                      \
        static const Funzione reale = reinterpret_cast<Funzione>((libreria).simbolo(#nome));                                     \
        return reale argomenti;                                                                                                  \
    }
