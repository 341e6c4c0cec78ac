#include "platform/types/Error.h"

namespace fx {

int errorNumber(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Error*>(&e))
        return f->number();
    return Error::Generic;
}

QString errorDescription(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Error*>(&e))
        return f->description();
    return QString::fromUtf8(e.what());
}

QString errorTextAtLine(const std::exception& e, int line)
{
    return QStringLiteral("Errore ") + QString::number(errorNumber(e)) + u' ' + errorDescription(e)
        + QStringLiteral(" a riga ") + QString::number(line);
}

} // namespace fx
