#pragma once
// Amounts: 64-bit fixed point with four decimals, as the component interface's
// currency type. Arithmetic is exact; conversion from double rounds half away from zero.
// The range is ±922337203685477.5807: an amount outside it is refused, never wrapped.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace fx {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * Scale); }
    // Throws ComError Overflow for a value outside the range, infinite or not a number.
    static Currency fromDouble(double v);
    // The same conversion; nullopt where fromDouble throws.
    static std::optional<Currency> tryFromDouble(double v);
    // Parses "1234.5", "-0.25" (C locale, '.' decimal point, no thousands separators).
    static std::optional<Currency> parse(const QString& text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / Scale; }
    // Rounded half away from zero to the given number of decimals (0..4).
    Currency rounded(int decimals) const;
    // Plain SQL/C-locale text with a decimal point and four decimals: "1234.5000".
    QString toPlainText() const;

    constexpr Currency operator+(Currency o) const { return fromRaw(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return fromRaw(raw_ - o.raw_); }
    constexpr Currency operator-() const { return fromRaw(-raw_); }
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(raw_ * n); }
    Currency& operator+=(Currency o)
    {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        raw_ -= o.raw_;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};

} // namespace fx
