#include "card_opener/RigaVista.h"

#include "platform/types/TypedText.h"

namespace fx::vista {

std::optional<long long> idScheda(const QString& campo)
{
    // Decimal digits alone: a sign is no card's ID.
    const QString t = campo.trimmed();
    if (t.isEmpty() || !t.at(0).isDigit())
        return std::nullopt;
    // An ID of TApparecchi (a Long key), 0 for a new card.
    return tryWholeNumber(t, WholeNumberRule{WholeNumberRule::Decimals::Refused, 0, std::numeric_limits<qint32>::max()});
}

} // namespace fx::vista
