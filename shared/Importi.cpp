/*
 * Rounds, converts, formats and checks amounts, numbers and tax codes. The currency, VAT and
 * fiscal code functions hand the work to the platform rules; what is added here is how a refusal
 * is told, by a message through Avvisi, by an exception, or by both. Rounding to a multiple is
 * worked out in place.
 */
#include "shared/Importi.h"

#include "shared/Avvisi.h"

#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"
#include "platform/types/TypedText.h"

#include <cmath>

namespace fx::shared {

namespace {
const QString Modulo = QStringLiteral("modUtilFunc");
}

Currency ArrotondaEuro(Currency importo)
{
    return rules::roundEuro(importo);
}
Currency ArrotondaLire(Currency importo)
{
    return rules::roundLire(importo);
}
Currency ArrotondaIvaLire(Currency imposta, bool perEccesso)
{
    return rules::roundVatLire(imposta, perEccesso);
}
Currency EuroLire(Currency importo)
{
    return rules::euroToLire(importo);
}
Currency LireEuro(Currency importo)
{
    return rules::lireToEuro(importo);
}
float RestoDivisione(float dividendo, float divisore)
{
    return rules::divisionRemainder(dividendo, divisore);
}

qint32 FixPersonale(const Value& numero)
{
    if (const auto parte = rules::integerPart(numero))
        return *parte;
    // No integer part came back: either the value is not a number, or it is one that does not fit.
    if (rules::integerTest(numero) == rules::IntegerTest::NotNumeric)
        throwTypeMismatch(Modulo);
    throw ComError(ComError::Overflow, Modulo, QStringLiteral("Overflow"));
}

double ArrotondaMultiplo(double valore, double passo, int tipo)
{
    if (passo == 0)
        return valore;
    const double quoziente = valore / passo;
    // A value already on a multiple goes back as it is; without this, type 1 would push 7 with a
    // step of 0.5 up to 7.5.
    if (!std::isfinite(quoziente) || quoziente == std::floor(quoziente))
        return valore;
    // With valore 7.3 and passo 0.5 the quotient is 14.6: type 0 gives 7, type 1 gives 7.5, and
    // type 2 rounds to 15 steps, again 7.5. For -7.3 type 0 goes down to -7.5 and type 1 up to -7.
    switch (tipo) {
    case 0:
        return std::floor(quoziente) * passo;
    case 1:
        return (std::floor(quoziente) + 1) * passo;
    case 2:
        return std::round(quoziente) * passo;
    default:
        return valore;
    }
}

QString FormatCur(const QString& cifra, Avvisi& avvisi)
{
    const auto importo = italian::parseAmount(cifra);
    if (!importo) {
        avvisi.avvisa(
            QStringLiteral("Valore non numerico. Verrà impostato a 0 (zero)."), Tono::Critico, QStringLiteral("Errore"));
        return QStringLiteral("0");
    }
    return rules::formatCut(*importo, 2);
}

QString Togli_i_Punti(const QString& testo)
{
    return rules::removePoints(testo);
}

QString PuntoInVirgola(const QString& testo)
{
    // A comma means the decimals are already marked: "1.234,5" stays as it is, while "12.5"
    // becomes "12,5".
    if (testo.isEmpty() || testo.contains(u','))
        return testo;
    QString s = testo;
    s.replace(u'.', u',');
    return s;
}

bool HaDecimali(double numero)
{
    return italian::text(Value(numero)).contains(u',');
}

bool IsInteger(const Value& numero, Avvisi& avvisi)
{
    switch (rules::integerTest(numero)) {
    case rules::IntegerTest::Integer:
        return true;
    case rules::IntegerTest::NotInteger:
        return false;
    case rules::IntegerTest::NotNumeric:
        avvisi.avvisa(QStringLiteral("Valore non numerico"), Tono::Semplice);
        // This call must not return: the case has no break and would run on into the next one.
        throwTypeMismatch(Modulo);
    case rules::IntegerTest::Overflow:
        break;
    }
    throw ComError(ComError::Overflow, Modulo, QStringLiteral("Overflow"));
}

bool VerificaPI(const QString& partitaIva)
{
    return rules::vatNumberValid(partitaIva);
}

bool ControlloCodFis(const QString& codice, Avvisi& avvisi)
{
    // An empty text means the code is accepted; otherwise it is the message to show.
    const QString rifiuto = rules::fiscalCodeRefusal(codice);
    if (rifiuto.isEmpty())
        return true;
    avvisi.avvisa(rifiuto, Tono::Semplice, QStringLiteral("Controlo Codice Fiscale"));
    return false;
}

} // namespace fx::shared
