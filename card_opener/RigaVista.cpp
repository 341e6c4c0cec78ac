#include "card_opener/RigaVista.h"

#include <QRegularExpression>

namespace fx::vista {

std::optional<long long> idScheda(const QString& campo)
{
    static const QRegularExpression cifre(QStringLiteral("^[0-9]{1,18}$"));
    const QString t = campo.trimmed();
    if (!cifre.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

} // namespace fx::vista
