// Amounts, numbers, dates, texts and code checks.
#include "UtilFunctionsImpl.h"

#include "ItalianFormat.h"

#include <cmath>
#include <limits>

namespace fx::util {

namespace {

const QString kNotNumeric = QStringLiteral("Tipo non corrispondente");

[[noreturn]] void invalidNull()
{
    raise(94, QStringLiteral("Utilizzo non valido di Null"));
}

// The value as a number, as the numeric test reads it; empty when it is not numeric.
std::optional<double> numberOf(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty: return 0.0;
    case Value::Type::Bool: case Value::Type::Int: case Value::Type::Double: case Value::Type::Currency:
        return v.toDouble();
    case Value::Type::Text: return italian::parseNumber(v.toString());
    default: return std::nullopt;
    }
}

// The conversion to a whole number of the given range, halves to even.
std::int64_t wholeNumber(double d, std::int64_t low, std::int64_t high)
{
    const double r = std::nearbyint(d);
    if (!(r >= double(low) && r <= double(high))) raise(ComError::Overflow, QStringLiteral("Overflow"));
    return std::int64_t(r);
}

Currency roundedToUnit(Currency amount, std::int64_t unit)
{
    const std::int64_t raw = amount.raw();
    const std::int64_t magnitude = raw < 0 ? -raw : raw;
    if (magnitude % unit == 0) return amount;
    const std::int64_t rounded = (magnitude + unit / 2) / unit * unit;
    return Currency::fromRaw(raw < 0 ? -rounded : rounded);
}

constexpr double kLireInEuro = 1936.27;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isUpperLetter(QChar c) { return c >= u'A' && c <= u'Z'; }

} // namespace

QString UtilFunctionsImpl::SqlSafe(const QString& s)
{
    // Both engines take a backslash literally inside a quoted text: it is left as typed.
    QString out = s;
    out.replace(u'\'', u'`');
    return out;
}

QString UtilFunctionsImpl::VirgolaPunto(const Value& Importo)
{
    if (Importo.isNull()) invalidNull();
    QString text = Importo.type() == Value::Type::Text ? Importo.toString() : italian::text(Importo);
    const qsizetype point = text.indexOf(u'.');
    const qsizetype comma = text.indexOf(u',');
    if (point >= 0 && comma >= 0 && point < comma) text.remove(u'.');
    text.replace(u',', u'.');
    return text;
}

QString UtilFunctionsImpl::DaPuntoaVirgola(const QString& ImportoConPunto)
{
    QString out = ImportoConPunto;
    return out.replace(u'.', u',');
}

QString UtilFunctionsImpl::Togli_i_Punti(const QString& ImportoConMigliaia)
{
    QString out = ImportoConMigliaia;
    return out.remove(u'.');
}

QString UtilFunctionsImpl::FormatCur(const QString& strCifra, std::int16_t NumDecimali)
{
    if (!italian::isNumeric(strCifra)) {
        message(QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."), UtilFunctionsUi::Critical,
                QStringLiteral("Errore"));
        return QStringLiteral("0");
    }
    const auto amount = italian::parseAmount(strCifra);
    if (!amount) raise(ComError::Overflow, QStringLiteral("Overflow"));
    const int decimals = NumDecimali == 0 ? 2 : NumDecimali;
    if (decimals < 1 || decimals > 4) {
        message(QStringLiteral("Errore nel numero di cifre decimali richieste."));
        raise(ComError::InvalidCall, QStringLiteral("Chiamata di routine o argomento non validi."));
    }
    // One decimal more than asked, then that last digit cut: the value is cut, not rounded.
    QString out = italian::format(*amount, QStringLiteral("#,##0.") + QString(decimals + 1, u'0'));
    out.chop(1);
    return out;
}

Currency UtilFunctionsImpl::ArrotondaEuro(Currency Importo)
{
    return roundedToUnit(Importo, 100);
}

Currency UtilFunctionsImpl::ArrotondaLire(Currency Importo)
{
    return roundedToUnit(Importo, Currency::Scale);
}

Currency UtilFunctionsImpl::ArrotondaIvaLire(Currency Imposta, bool blnPerEccesso)
{
    const Currency sum = Imposta + Currency::fromRaw(blnPerEccesso ? 9000 : 5000);
    return Currency::fromUnits(sum.raw() / Currency::Scale);
}

Currency UtilFunctionsImpl::LireEuro(Currency Importo)
{
    return ArrotondaEuro(currencyFromDouble(Importo.toDouble() / kLireInEuro));
}

Currency UtilFunctionsImpl::EuroLire(Currency Importo)
{
    return ArrotondaLire(currencyFromDouble(Importo.toDouble() * kLireInEuro));
}

float UtilFunctionsImpl::RestoDivisione(float dividendo, float divisore)
{
    if (divisore == 0.0f) raise(11, QStringLiteral("Divisione per zero"));
    const float part = float(ArrotondaEuro(currencyFromDouble(double(dividendo / divisore))).toDouble());
    const float rest = dividendo - part * divisore;
    return float(ArrotondaEuro(currencyFromDouble(double(rest))).toDouble());
}

bool UtilFunctionsImpl::isNumber(const QString& Data)
{
    return italian::isNumeric(Data) && isAsciiDigit(Data.back()) && Data.count(u'.') < 2;
}

bool UtilFunctionsImpl::IsInteger(const Value& numero)
{
    const auto n = numberOf(numero);
    if (!n) {
        message(QStringLiteral("Valore non numerico"));
        raise(ComError::TypeMismatch, kNotNumeric);
    }
    return double(wholeNumber(*n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())) == *n;
}

std::int32_t UtilFunctionsImpl::FixPersonale(const Value& numero)
{
    if (numero.isNull()) invalidNull();
    const QString text = numero.type() == Value::Type::Text ? numero.toString() : italian::text(numero);
    const qsizetype comma = text.indexOf(u',');
    const auto n = comma >= 0 ? italian::parseNumber(text.left(comma)) : numberOf(numero);
    if (!n) raise(ComError::TypeMismatch, kNotNumeric);
    return std::int32_t(wholeNumber(*n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

QString UtilFunctionsImpl::RemoveSpecialChars(const QString& s1)
{
    QString out = s1;
    out.remove(QStringLiteral("\r\n"));
    out.remove(u'\t');
    out.remove(u'\r');
    out.replace(u';', u'.');
    return out;
}

bool UtilFunctionsImpl::CodiceArticoloValido(const QString& CodArt)
{
    static const QString forbidden = QStringLiteral(",| \"%/\\?*<>;:^'&()[]{}+\u00B0\u00A3\u00E0\u00E8\u00E9\u00EC\u00F2\u00F9");
    for (QChar c : CodArt) {
        if (forbidden.contains(c)) return false;
    }
    return true;
}

std::int16_t UtilFunctionsImpl::EAN13ChekDigit(const QString& sCodice)
{
    if (sCodice.size() != 12) return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = isAsciiDigit(sCodice[i]) ? sCodice[i].unicode() - u'0' : 0;
        sum += (i % 2 == 1) ? 3 * digit : digit;   // positions 2, 4, ... 12 count three times
    }
    return std::int16_t((10 - sum % 10) % 10);
}

bool UtilFunctionsImpl::VerificaPI(const QString& sPI)
{
    if (sPI.size() != 11) return false;
    const auto value = [&](int i) { return int(sPI[i].unicode()) - int(u'0'); };
    int sum = 0;
    for (int i = 0; i < 10; i += 2) sum += value(i);
    for (int i = 1; i < 10; i += 2) {
        int twice = 2 * value(i);
        if (twice >= 9) twice -= 9;
        sum += twice;
    }
    return (10 - sum % 10) % 10 == value(10);
}

bool UtilFunctionsImpl::ControlloCodFis(const QString& Codice)
{
    const QString title = QStringLiteral("Controlo Codice Fiscale");
    const auto refuse = [&](const QString& text) {
        message(text, UtilFunctionsUi::NoIcon, title);
        return false;
    };
    if (Codice.size() != 16) return refuse(QStringLiteral("Non sono 16 caratteri."));
    for (int i = 0; i < 6; ++i) {
        const char16_t c = Codice[i].unicode();
        if (c < 65 || c > 122)
            return refuse(QStringLiteral("Il ") + QString::number(i + 1) + QStringLiteral("° carattere non è una lettera"));
    }
    const struct { int index; const char* text; } digits[] = {
        {6, "Il 7° carattere non è un numero"}, {7, "L' 8° carattere non è un numero"},
        {9, "Il 10° carattere non è un numero"}, {10, "L' 11° carattere non è un numero"},
    };
    for (const auto& d : digits) {
        if (!isAsciiDigit(Codice[d.index])) return refuse(QString::fromUtf8(d.text));
    }
    if (!QStringLiteral("ABCDEHLMPRST").contains(Codice[8]))
        return refuse(QStringLiteral("Il 9° carattere non è un codice del mese valido"));
    const int day = Codice.mid(9, 2).toInt();
    if (!(day <= 31 || (day >= 41 && day <= 71)))
        return refuse(QStringLiteral("Il 10° e l' 11° carattere non sono un giorno valido"));

    // Values of the characters at odd positions, for A to Z (a digit counts as the letter
    // at its place in the alphabet).
    static constexpr int odd[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = Codice[i];
        int index = -1;
        if (isUpperLetter(c)) index = c.unicode() - u'A';
        else if (isAsciiDigit(c)) index = c.unicode() - u'0';
        if (index < 0) continue;
        sum += (i % 2 == 0) ? odd[index] : index;   // i even: positions 1, 3, ... 15
    }
    const QChar expected = QChar(u'A' + sum % 26);
    if (Codice[15] == expected) return true;
    return refuse(QStringLiteral("Il 16° carattere non è un Codice di controllo valido\rdovrebbe essere -") + expected
                  + QStringLiteral("-"));
}

QDateTime UtilFunctionsImpl::FineMeseData(const QDateTime& dataOri)
{
    const QDate d = dataOri.date();
    if (!d.isValid()) raise(ComError::TypeMismatch, kNotNumeric);
    return QDateTime(QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1), QTime(0, 0));
}

QString UtilFunctionsImpl::DataInglese(const QString& strData)
{
    const auto date = italian::parseDate(strData);
    if (!date) raise(ComError::TypeMismatch, kNotNumeric);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(date->day()) + u'-' + QLatin1String(months[date->month() - 1]) + u'-'
        + QString::number(date->year());
}

QString UtilFunctionsImpl::MeseEsteso(std::int16_t mese)
{
    static const char* const names[] = {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio",
                                        "Agosto", "Settembre", "Ottobre", "Novembre", "Dicembre"};
    return mese >= 1 && mese <= 12 ? QLatin1String(names[mese - 1]) : QString();
}

QDateTime UtilFunctionsImpl::askDate(const QString& dataPredef, const QString& prompt)
{
    QString proposed = dataPredef;
    for (;;) {
        proposed = ui().input(prompt, QStringLiteral("Data"), proposed).value_or(QString());
        if (const auto date = italian::parseDateTime(proposed)) return *date;
    }
}

QDateTime UtilFunctionsImpl::RichiestaData(const QString& dataPredef)
{
    return askDate(dataPredef, QStringLiteral("Data"));
}

QDateTime UtilFunctionsImpl::InputData(const QString& dataPredef, const QString& messaggio)
{
    return askDate(dataPredef, messaggio);
}

} // namespace fx::util
