/*
 * Sums quantity times direction over the movement lines, either at once for one code or as a
 * correlated subquery to embed in a larger statement.
 */
#include "parts_registry/Giacenza.h"

#include "platform/db/Connection.h"

namespace fx::registry {

long long Giacenza(db::Connection& cn, const QString& codice)
{
    return cn.scalar(QStringLiteral("Select Sum(Qta * EU) From TRicambiMovim Where CodiceArticolo = ?"), {codice}).toInt();
}

QString sqlGiacenza(const QString& colonnaCodice)
{
    return QStringLiteral("(Select Sum(g.Qta * g.EU) From TRicambiMovim g Where g.CodiceArticolo = ") + colonnaCodice
        + QStringLiteral(")");
}

} // namespace fx::registry
