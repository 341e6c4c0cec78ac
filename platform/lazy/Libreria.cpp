#include "platform/lazy/Libreria.h"

#include "platform/types/Error.h"

#include <QString>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace fx::lazy {

namespace {

[[noreturn]] void nonDisponibile(const char* soname, const char* uso, const char* pacchetto, const char* perche)
{
    throw Error(Error::Generic, QStringLiteral("Fixora"),
        QStringLiteral("Impossibile caricare la libreria %1, necessaria per %2: %3. Installare il pacchetto %4.")
            .arg(QString::fromLatin1(soname), QString::fromUtf8(uso),
                perche ? QString::fromLocal8Bit(perche) : QStringLiteral("motivo sconosciuto"), QString::fromLatin1(pacchetto)));
}

} // namespace

void* Libreria::carica() const
{
    // Loaded once for the process; forwards may first run on two threads at once, or from the
    // destructor of a static object at the program's end: the table is never destroyed.
    static auto* m = new std::mutex;
    static auto* caricate = new std::map<std::string, void*>;
    const std::lock_guard<std::mutex> lock(*m);
    void*& handle = (*caricate)[soname_];
    if (!handle) {
        handle = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            nonDisponibile(soname_, uso_, pacchetto_, ::dlerror());
    }
    return handle;
}

void* Libreria::simbolo(const char* nome) const
{
    void* handle = carica();
    ::dlerror();
    void* f = ::dlsym(handle, nome);
    if (!f)
        nonDisponibile(soname_, uso_, pacchetto_, ::dlerror());
    return f;
}

} // namespace fx::lazy
