// The command line of a program started by another: split on "ç" whatever it holds.
#include "platform/os/Launch.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const fx::os::StartFields f = fx::os::parseStartFields({QStringLiteral("/opt/fixora/SP/Programma"), line});
    for (int n = 0; n <= f.fields.size() + 1; ++n) (void)f.field(n);
    if (f.hasSeparator() && f.fields.size() < 2)
        std::abort();
    return 0;
}
