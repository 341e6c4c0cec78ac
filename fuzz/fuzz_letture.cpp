// The readers of typed numbers, amounts and dates: a value or nothing, never a crash, and an
// amount read back as text reads again as the same amount.
#include "platform/types/Currency.h"
#include "platform/types/ItalianFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    namespace it = fx::italian;
    (void)it::parseNumber(text);
    (void)it::isNumber(text);
    (void)it::parseDateTime(text);
    (void)it::parseDate(text);
    for (const auto& amount : {it::parseAmount(text), fx::Currency::parse(text)}) {
        if (!amount)
            continue;
        const auto again = fx::Currency::parse(amount->toPlainText());
        if (!again || again->raw() != amount->raw())
            std::abort();
    }
    return 0;
}
