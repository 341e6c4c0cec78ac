#include "platform/types/ValoreLetto.h"

#include "platform/types/ComError.h"

namespace fx {

namespace {

QString righe(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QChar(0x2029), u'\n');
    return t;
}

} // namespace

bool testoIntatto(const QString& mostrato, const QString& ora)
{
    return mostrato == ora || righe(mostrato) == righe(ora);
}

std::optional<Value> valoreDaSalvare(
    const std::optional<ValoreLetto>& letto, const QString& ora, const ConversioneValore& converti)
{
    if (letto && testoIntatto(letto->mostrato, ora))
        return letto->letto;
    return converti(ora);
}

void rifiutaValore(const QString& etichetta, const QString& testo)
{
    // The conversion of a text that is no number: the type mismatch, as the box's value would give.
    throw ComError(ComError::TypeMismatch, QStringLiteral("Salvataggio"),
        QStringLiteral("Il valore di \"%1\" non è valido: \"%2\". Nulla è stato salvato: correggerlo e salvare di nuovo.")
            .arg(etichetta, testo));
}

} // namespace fx
