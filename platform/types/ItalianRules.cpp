/*
 * Implements the arithmetic and check-digit rules for euro and lire amounts, whole numbers,
 * article, VAT, fiscal and EAN codes, and months. Amounts pass through Currency, whose raw unit is
 * one ten-thousandth, and are rounded there; the functions that read or show numbers use the
 * Italian text conversions. Each rule reports its outcome through its return value and keeps no
 * state between calls. The fiscal code check runs in a fixed order, its later steps relying on
 * what the earlier ones have established.
 */
#include "platform/types/ItalianRules.h"

#include "platform/types/ItalianFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fx::rules {

Currency roundEuro(Currency amount)
{
    return amount.rounded(2);
}

Currency roundLire(Currency amount)
{
    return amount.rounded(0);
}

Currency roundVatLire(Currency tax, bool byExcess)
{
    // Raw units are ten-thousandths, so 9000 is 0.9 and 5000 is 0.5. By excess, 10.1 reaches 11.0
    // and gives 11, while 10.05 reaches 10.95 and gives 10.
    const Currency sum = tax + Currency::fromRaw(byExcess ? 9000 : 5000);
    // Integer division drops the decimals towards zero. The addition is positive for negative tax
    // too: -10.6 plus 0.5 is -10.1 and gives -10.
    return Currency::fromRaw(sum.raw() / Currency::Scale * Currency::Scale);
}

Currency euroToLire(Currency amount)
{
    // 10 euro make 19362.7, rounded to 19363 lire.
    return roundLire(Currency::fromDouble(amount.toDouble() * 1936.27));
}

Currency lireToEuro(Currency amount)
{
    return roundEuro(Currency::fromDouble(amount.toDouble() / 1936.27));
}

float divisionRemainder(float dividend, float divisor)
{
    // The divisor must not be zero. Rounding the share can push the remainder either way: 100 in 3
    // parts leaves 0.01, 20 in 3 parts leaves -0.01.
    const float share = float(roundEuro(Currency::fromDouble(dividend / divisor)).toDouble());
    // Rounded again to remove the single-precision noise of the subtraction.
    return float(roundEuro(Currency::fromDouble(dividend - share * divisor)).toDouble());
}

std::optional<qint32> integerPart(const Value& number)
{
    const QString text = italian::text(number);
    // Cutting the text truncates towards zero: 12.7 gives 12 and -12.7 gives -12.
    const qsizetype comma = text.indexOf(u',');
    const auto value = italian::parseNumber(comma < 0 ? text : text.left(comma));
    if (!value)
        return std::nullopt;
    // Text with an exponent can still carry a fraction: "25e-1" has no comma, reads as 2.5 and
    // becomes 2.
    const double rounded = std::nearbyint(*value);
    // Written so that a NaN fails it too: its conversion would be undefined.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

IntegerTest integerTest(const Value& number)
{
    // Text is read by the Italian rules, so "12.5" is 125 here; numeric values are taken as they
    // are.
    const auto value = number.type() == Value::Type::Text ? italian::parseNumber(number.toString())
        : number.isNumeric()                              ? std::optional<double>(number.toDouble())
                                                          : std::nullopt;
    if (!value)
        return IntegerTest::NotNumeric;
    const double whole = std::nearbyint(*value); // halves to even, as the conversion does
    // The range applies to the rounded value: 32767.4 is NotInteger, but 32767.5 rounds to 32768
    // and is Overflow.
    if (whole < -32768 || whole > 32767)
        return IntegerTest::Overflow;
    return whole == *value ? IntegerTest::Integer : IntegerTest::NotInteger;
}

QString removePoints(const QString& text)
{
    QString s = text;
    s.remove(u'.');
    return s;
}

QString formatCut(Currency amount, int decimals)
{
    // One decimal more than wanted is formatted and then cut. Its rounding can still carry: 1.9996
    // with 2 gives "2,000", then "2,00". At least one decimal is needed, or the cut would leave a
    // trailing comma.
    QString s = italian::format(amount, QStringLiteral("#,##0.") + QString(decimals + 1, u'0'));
    s.chop(1);
    return s;
}

bool articleCodeValid(const QString& code)
{
    static const QString forbidden = QStringLiteral(",| \"%/\\?*<>;:^'&()[]{}+\u00B0\u00A3\u00E0\u00E8\u00E9\u00EC\u00F2\u00F9");
    return std::none_of(code.begin(), code.end(), [](QChar c) { return forbidden.contains(c); });
}

bool vatNumberValid(const QString& code)
{
    if (code.size() != 11)
        return false;
    // Positions count from 1, as in the check-digit rule.
    const auto value = [&](int position) { return int(code[position - 1].unicode()) - '0'; };
    int sum = 0;
    for (int p = 1; p <= 10; ++p) {
        if (p % 2 == 1) {
            sum += value(p);
        } else {
            const int twice = 2 * value(p);
            // Taking away 9 equals adding the two digits of the double: 7 gives 14, then 5.
            sum += twice >= 9 ? twice - 9 : twice;
        }
    }
    // For 12345678903 the sum is 25 + 22 = 47, so the check digit is 3. The outer remainder turns
    // 10 into 0 when the sum ends in 0.
    return (10 - sum % 10) % 10 == value(11);
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// A digit and the letter in its place weigh the same: '5' and 'F' both give 5. Other characters
// add nothing.
int evenValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    if (isCapital(c))
        return c.unicode() - 'A';
    return 0;
}

int oddValue(QChar c)
{
    // The published table for odd positions, A to Z; a digit counts as the letter in its place.
    static const int table[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    if (isDigit(c))
        return table[c.unicode() - '0'];
    if (isCapital(c))
        return table[c.unicode() - 'A'];
    return 0;
}

} // namespace

QString fiscalCodeRefusal(const QString& code)
{
    if (code.size() != 16)
        return QStringLiteral("Non sono 16 caratteri.");
    for (int p = 1; p <= 6; ++p) {
        const auto c = code[p - 1].unicode();
        if (c < 65 || c > 122)
            return QStringLiteral("Il %1° carattere non è una lettera").arg(p);
    }
    // The 9th character is left out because it is the month letter, tested below.
    const struct {
        int position;
        const char16_t* message;
    } digits[] = {
        {7, u"Il 7° carattere non è un numero"},
        {8, u"L' 8° carattere non è un numero"},
        {10, u"Il 10° carattere non è un numero"},
        {11, u"L' 11° carattere non è un numero"},
    };
    for (const auto& d : digits)
        if (!isDigit(code[d.position - 1]))
            return QString::fromUtf16(d.message);
    if (!QStringLiteral("ABCDEHLMPRST").contains(code[8]))
        return QStringLiteral("Il 9° carattere non è un codice del mese valido");
    // Both characters are known to be digits by now, so the conversion cannot fail.
    const int day = code.mid(9, 2).toInt();
    // Women's days of birth are written plus 40, so 45 means the 5th.
    if (!(day <= 31 || (day >= 41 && day <= 71)))
        return QStringLiteral("Il 10° e l' 11° carattere non sono un giorno valido");
    int sum = 0;
    for (int p = 1; p <= 15; ++p) sum += p % 2 == 0 ? evenValue(code[p - 1]) : oddValue(code[p - 1]);
    // The remainder picks the letter: a sum of 28 leaves 2, which is 'C'.
    const QChar expected(u'A' + sum % 26);
    if (code[15] != expected)
        return QStringLiteral("Il 16° carattere non è un Codice di controllo valido\rdovrebbe essere -") + expected + u'-';
    return QString();
}

QDate endOfMonth(const QDate& date)
{
    // Starting from the 1st avoids any clipping of the day: 10/02/2024 goes to 1 February, 1
    // March, then 29 February.
    return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

QString monthName(int month)
{
    static const char* const names[] = {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto",
        "Settembre", "Ottobre", "Novembre", "Dicembre"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}

int ean13CheckDigit(const QString& twelve)
{
    if (twelve.size() != 12)
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = twelve[i];
        const int digit = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        sum += (i % 2 == 1) ? 3 * digit : digit; // positions 2, 4, ... 12 count three times
    }
    // For 123456789012 the sum is 26 + 3 * 22 = 92, giving 8; the outer remainder keeps a sum
    // ending in 0 from giving 10.
    return (10 - sum % 10) % 10;
}

} // namespace fx::rules
