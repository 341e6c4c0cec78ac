#include "platform/types/Currency.h"

#include "platform/types/ComError.h"

#include <cmath>

namespace fx {

std::optional<Currency> Currency::tryFromDouble(double v)
{
    const double r = std::round(v * Scale);
    // 2^63, the first double past the largest raw value; its opposite is one past the
    // smallest, as parse refuses it too. A NaN fails both comparisons.
    constexpr double limit = 9223372036854775808.0;
    if (!(r > -limit && r < limit))
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(r));
}

Currency Currency::fromDouble(double v)
{
    if (const auto c = tryFromDouble(v))
        return *c;
    throw ComError(ComError::Overflow, QStringLiteral("Currency"),
        QStringLiteral("Overflow: l'importo è fuori dall'intervallo consentito."));
}

std::optional<Currency> Currency::parse(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        if (whole > std::numeric_limits<std::int64_t>::max() / 100000)
            return std::nullopt;
        whole = whole * 10 + t[i].digitValue();
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = t[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (i != t.size() || digits == 0)
        return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    // Outside the range of the currency type the text is refused: it must never wrap.
    std::int64_t raw = 0;
    if (__builtin_mul_overflow(whole, Scale, &raw) || __builtin_add_overflow(raw, frac + (roundUp ? 1 : 0), &raw))
        return std::nullopt;
    return fromRaw(negative ? -raw : raw);
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    std::int64_t unit = 1;
    for (int k = decimals; k < 4; ++k) unit *= 10;
    const std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    std::int64_t r = (a + unit / 2) / unit * unit;
    return fromRaw(raw_ < 0 ? -r : r);
}

QString Currency::toPlainText() const
{
    // Unsigned, so that the lowest raw value has a magnitude too.
    const std::uint64_t a = raw_ < 0 ? 0 - std::uint64_t(raw_) : std::uint64_t(raw_);
    return QStringLiteral("%1%2.%3")
        .arg(raw_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / Scale)
        .arg(a % Scale, 4, 10, QLatin1Char('0'));
}

} // namespace fx
