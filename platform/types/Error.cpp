#include "platform/types/Error.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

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

long long wholeNumber(const QString& text, const QString& source)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throwTypeMismatch(source);
    return n;
}

QDate typedDate(const QString& text, const QString& source)
{
    const std::optional<QDate> date = italian::parseDate(text);
    if (!date)
        throwTypeMismatch(source);
    return *date;
}

long long keyOfTag(const QString& tag)
{
    bool ok = false;
    const long long n = tag.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace fx
