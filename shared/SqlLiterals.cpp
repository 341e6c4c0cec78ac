/*
 * Turns values into pieces of SQL through the platform's text rules, and refreshes the read cache
 * of a connection that is open.
 */
#include "shared/SqlLiterals.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"

namespace fx::shared {

QString SostituisciApici(const Value& valore)
{
    // Numbers pass through their Italian text, with a decimal comma; an amount meant as a number
    // literal goes through ValutaPerSQL instead.
    return sqltext::quoteFilter(italian::text(valore));
}

QString ValutaPerSQL(Currency importo)
{
    return sqltext::amount(importo);
}

QString DataInglese(const QString& data)
{
    if (auto testo = sqltext::englishDate(data))
        return *testo;
    throwTypeMismatch(QStringLiteral("modUtilFunc"));
}

void AggiornaCacheJet(db::Connection& connessione)
{
    if (connessione.isOpen())
        connessione.refreshCache();
}

} // namespace fx::shared
