/*
 * Reads and updates named rows of TConfig with bound parameters, and checks IMEI codes by pure
 * arithmetic without the database.
 */
#include "shared/modFixora.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"

namespace fx::shared {

QString LeggiSetting(const QString& nome, db::Connection& connessione)
{
    auto rs = connessione.openRecordset(
        QStringLiteral("Select * From TConfig Where NomeSetting = ?"), db::CursorType::ForwardOnly, {Value(nome)});
    if (rs->eof())
        return QString();
    return rs->value(QStringLiteral("ValoreSetting")).toString();
}

void ScriviSetting(const QString& nome, const QString& valore, db::Connection& connessione)
{
    connessione.execute(
        QStringLiteral("Update TConfig Set ValoreSetting = ? Where NomeSetting = ?"), {Value(valore), Value(nome)});
}

bool ImeiValido(const QString& codice)
{
    const auto n = codice.size();
    if (n < 15 || n > 17 || !italian::isNumeric(codice))
        return false;
    const QChar controllo = codice.back();
    // Checked apart because a point inside the code may count as 1, but the check digit must be a
    // real digit.
    if (controllo < u'0' || controllo > u'9')
        return false;
    // For 490154203237518 the odd positions add up to 22 and the doubled even ones to 30: 52 in
    // all, so the check digit must be 8.
    int somma = 0;
    for (qsizetype i = n - 2; i >= 0; --i) {
        const QChar c = codice[i];
        const int cifra = (c >= u'0' && c <= u'9') ? c.unicode() - '0' : 1;
        const bool posizioneDispari = (i + 1) % 2 == 1;
        if (posizioneDispari) {
            somma += cifra;
        } else {
            const int doppio = 2 * cifra;
            somma += doppio / 10 + doppio % 10;
        }
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of 10.
    const int atteso = (10 - somma % 10) % 10;
    return controllo.unicode() - '0' == atteso;
}

} // namespace fx::shared
