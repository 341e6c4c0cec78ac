// Amounts, numbers, dates, texts and code checks.
#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"
#include "platform/types/SqlText.h"

namespace fx::util {

namespace {

const QString kNotNumeric = QStringLiteral("Tipo non corrispondente");

// Error 94 for a Null argument. Being noreturn, it lets callers go on to use the value straight
// after their check.
[[noreturn]] void invalidNull()
{
    raise(94, QStringLiteral("Utilizzo non valido di Null"));
}

} // namespace

// Apostrophes become backticks, "L'Aquila" giving "L`Aquila", so the text cannot close the quotes
// around it.
QString UtilFunctionsImpl::SqlSafe(const QString& s)
{
    // Both engines take a backslash literally inside a quoted text: it is left as typed.
    return sqltext::quoteFilter(s);
}

QString UtilFunctionsImpl::VirgolaPunto(const Value& Importo)
{
    if (Importo.isNull())
        invalidNull();
    // Text is taken as typed; other types are first written the Italian way, so the number 1234.5
    // passes through "1234,5" before its comma is turned.
    QString text = Importo.type() == Value::Type::Text ? Importo.toString() : italian::text(Importo);
    const qsizetype point = text.indexOf(u'.');
    const qsizetype comma = text.indexOf(u',');
    // Points count as thousands marks when the first one precedes the first comma: "1.234,56"
    // gives "1234.56". With no comma, "1.234.567" keeps its points.
    if (point >= 0 && comma >= 0 && point < comma)
        text.remove(u'.');
    text.replace(u',', u'.');
    return text;
}

// Turns each point, thousands marks included: "1.234.5" gives "1,234,5".
QString UtilFunctionsImpl::DaPuntoaVirgola(const QString& ImportoConPunto)
{
    QString out = ImportoConPunto;
    return out.replace(u'.', u',');
}

QString UtilFunctionsImpl::Togli_i_Punti(const QString& ImportoConMigliaia)
{
    return rules::removePoints(ImportoConMigliaia);
}

// The text is checked before the decimals, so a word gives "0" with a message even if the number
// of decimals is wrong too.
QString UtilFunctionsImpl::FormatCur(const QString& strCifra, std::int16_t NumDecimali)
{
    if (!italian::isNumeric(strCifra)) {
        message(QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."), UtilFunctionsUi::Critical,
            QStringLiteral("Errore"));
        return QStringLiteral("0");
    }
    const auto amount = italian::parseAmount(strCifra);
    // Numeric text that yields no amount is reported as an overflow.
    if (!amount)
        raise(ComError::Overflow, QStringLiteral("Overflow"));
    // 0 stands for the default of two decimals; after that, 1 to 4 are accepted.
    const int decimals = NumDecimali == 0 ? 2 : NumDecimali;
    if (decimals < 1 || decimals > 4) {
        message(QStringLiteral("Errore nel numero di cifre decimali richieste."));
        raise(ComError::InvalidCall, QStringLiteral("Chiamata di routine o argomento non validi."));
    }
    return rules::formatCut(*amount, decimals);
}

Currency UtilFunctionsImpl::ArrotondaEuro(Currency Importo)
{
    return rules::roundEuro(Importo);
}

Currency UtilFunctionsImpl::ArrotondaLire(Currency Importo)
{
    return rules::roundLire(Importo);
}

Currency UtilFunctionsImpl::ArrotondaIvaLire(Currency Imposta, bool blnPerEccesso)
{
    return rules::roundVatLire(Imposta, blnPerEccesso);
}

Currency UtilFunctionsImpl::LireEuro(Currency Importo)
{
    return rules::lireToEuro(Importo);
}

Currency UtilFunctionsImpl::EuroLire(Currency Importo)
{
    return rules::euroToLire(Importo);
}

float UtilFunctionsImpl::RestoDivisione(float dividendo, float divisore)
{
    // Checked here because a float division by zero would raise nothing by itself.
    if (divisore == 0.0f)
        raise(11, QStringLiteral("Divisione per zero"));
    return rules::divisionRemainder(dividendo, divisore);
}

bool UtilFunctionsImpl::isNumber(const QString& Data)
{
    return italian::isNumber(Data);
}

bool UtilFunctionsImpl::IsInteger(const Value& numero)
{
    switch (rules::integerTest(numero)) {
    case rules::IntegerTest::Integer:
        return true;
    case rules::IntegerTest::NotInteger:
        return false;
    // An overflow is raised without a message; the non-numeric case leaves the switch and shows
    // one before raising.
    case rules::IntegerTest::Overflow:
        raise(ComError::Overflow, QStringLiteral("Overflow"));
    case rules::IntegerTest::NotNumeric:
        break;
    }
    message(QStringLiteral("Valore non numerico"));
    raise(ComError::TypeMismatch, kNotNumeric);
}

std::int32_t UtilFunctionsImpl::FixPersonale(const Value& numero)
{
    if (numero.isNull())
        invalidNull();
    // Drops the decimals towards zero: -7.5 gives -7.
    if (const auto whole = rules::integerPart(numero))
        return *whole;
    // No whole part means either too large or not a number. The text before the comma decides:
    // numeric, as for 3e10, is an overflow; "x" is a type mismatch.
    const QString text = italian::text(numero);
    const qsizetype comma = text.indexOf(u',');
    if (italian::isNumeric(comma < 0 ? text : text.left(comma)))
        raise(ComError::Overflow, QStringLiteral("Overflow"));
    raise(ComError::TypeMismatch, kNotNumeric);
}

QString UtilFunctionsImpl::RemoveSpecialChars(const QString& s1)
{
    QString out = s1;
    // The pair goes first: removing "\r" beforehand would leave its "\n" behind. A lone "\n" is
    // kept.
    out.remove(QStringLiteral("\r\n"));
    out.remove(u'\t');
    out.remove(u'\r');
    out.replace(u';', u'.');
    return out;
}

bool UtilFunctionsImpl::CodiceArticoloValido(const QString& CodArt)
{
    return rules::articleCodeValid(CodArt);
}

std::int16_t UtilFunctionsImpl::EAN13ChekDigit(const QString& sCodice)
{
    return std::int16_t(rules::ean13CheckDigit(sCodice));
}

bool UtilFunctionsImpl::VerificaPI(const QString& sPI)
{
    return rules::vatNumberValid(sPI);
}

bool UtilFunctionsImpl::ControlloCodFis(const QString& Codice)
{
    // The rule returns the reason for refusing; an empty text means the code is accepted.
    const QString refusal = rules::fiscalCodeRefusal(Codice);
    if (refusal.isEmpty())
        return true;
    message(refusal, UtilFunctionsUi::NoIcon, QStringLiteral("Controlo Codice Fiscale"));
    return false;
}

QDateTime UtilFunctionsImpl::FineMeseData(const QDateTime& dataOri)
{
    if (!dataOri.date().isValid())
        raise(ComError::TypeMismatch, kNotNumeric);
    // The time of day is dropped: 15 February 2024 13:30 gives 29 February at midnight.
    return QDateTime(rules::endOfMonth(dataOri.date()), QTime(0, 0));
}

QString UtilFunctionsImpl::DataInglese(const QString& strData)
{
    const auto text = sqltext::englishDate(strData);
    if (!text)
        raise(ComError::TypeMismatch, kNotNumeric);
    return *text;
}

QString UtilFunctionsImpl::MeseEsteso(std::int16_t mese)
{
    return rules::monthName(mese);
}

// Repeats until the answer reads as a date. A refused text is proposed again for correction; a
// cancelled box counts as an empty answer and the question returns, so callers receive a valid
// date.
QDateTime UtilFunctionsImpl::askDate(const QString& dataPredef, const QString& prompt)
{
    QString proposed = dataPredef;
    for (;;) {
        proposed = ui().input(prompt, QStringLiteral("Data"), proposed).value_or(QString());
        if (const auto date = italian::parseDateTime(proposed))
            return *date;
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
