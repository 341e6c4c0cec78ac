/*
 * Holds the library's entry points and the services its functions share: raising errors, showing
 * messages and reaching the console component. Messages go to the interface registered through
 * SetUtilFunctionsUi, or to a logging fallback when there is none.
 */
#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "components/console/ConsoleCmd.h"
#include "platform/os/System.h"

#include <QDebug>
#include <QFile>
#include <dlfcn.h>

namespace fx::util {

namespace {

// Messages go to the program's log; an input box cannot be answered.
class LogUi final : public UtilFunctionsUi {
public:
    void message(const QString& text, const QString& title, Icon) override
    {
        qWarning().noquote() << title + QStringLiteral(": ") + text;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        raise(ComError::InvalidCall, QStringLiteral("Finestra di immissione non disponibile."));
    }
};

UtilFunctionsUi*& currentUi()
{
    // A single pointer for the whole library, not owned: whoever registers an interface must clear
    // it before destroying it.
    static UtilFunctionsUi* ui = nullptr;
    return ui;
}

using ConsoleFactory = ConsoleCmd* (*)();

// TerminaleNascosto sits in the same folder as this library; it is loaded once and stays.
ConsoleFactory consoleFactory()
{
    static ConsoleFactory factory = nullptr;
    if (factory)
        return factory;
    const QString path
        = os::moduleDirOf(reinterpret_cast<const void*>(&CreateUtilFunctions)) + QStringLiteral("/libTerminaleNascosto.so");
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        factory = reinterpret_cast<ConsoleFactory>(::dlsym(handle, "CreateConsoleCmd"));
    // Reached when either the library or its symbol is not found. The factory stays null, so the
    // next call tries again.
    if (!factory) {
        const char* why = ::dlerror();
        raise(
            429, QStringLiteral("Il componente ActiveX non può creare l'oggetto: ") + (why ? QString::fromLocal8Bit(why) : path));
    }
    return factory;
}

} // namespace

void raise(int number, const QString& description)
{
    throw ComError(number, kLibrary, description);
}

UtilFunctionsUi& ui()
{
    static LogUi fallback;
    // Looked up on each call, so a newly registered interface takes effect at once.
    return currentUi() ? *currentUi() : fallback;
}

void message(const QString& text, UtilFunctionsUi::Icon icon, const QString& title)
{
    ui().message(text, title, icon);
}

UtilFunctionsImpl::UtilFunctionsImpl() = default;
UtilFunctionsImpl::~UtilFunctionsImpl() = default;

void UtilFunctionsImpl::InitializeLibrary(const QString& StringaConnessione)
{
    connectionString_ = StringaConnessione;
}

ConsoleCmd& UtilFunctionsImpl::console()
{
    // Created on first use, so a missing console library raises its error only when a console is
    // needed.
    if (!console_)
        console_.reset(consoleFactory()());
    return *console_;
}

} // namespace fx::util

extern "C" fx::UtilFunctions* CreateUtilFunctions()
{
    return new fx::util::UtilFunctionsImpl();
}

extern "C" void SetUtilFunctionsUi(fx::UtilFunctionsUi* ui)
{
    fx::util::currentUi() = ui;
}
