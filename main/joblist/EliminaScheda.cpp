/*
 * Deletes one card in a write transaction; a flag set inside it decides the log entry and the
 * return value.
 */
#include "main/joblist/EliminaScheda.h"

#include "platform/db/Connection.h"
#include "shared/LogComandi.h"

namespace fx::joblist {

bool EliminaScheda(db::Connection& conn, long long id, const QString& operatore)
{
    // The id is written in, not bound, so the log shows the complete statement.
    const QString elimina = QStringLiteral("Delete From TApparecchi Where ID = ") + QString::number(id);
    bool eliminata = false;
    conn.writeTransaction([&] {
        // Read before the delete, while the row still holds its number.
        const Value numero = conn.scalar(QStringLiteral("Select NumeroScheda From TApparecchi Where ID = ?"), {id});
        eliminata = conn.execute(elimina) > 0;
        if (!eliminata || numero.isMissing())
            return;
        // The results belong to a card number, which an imported card may share.
        const long long altre
            = conn.scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = ?"), {numero}).toInt();
        // The deleted card is no longer counted: of two cards numbered 203, deleting one leaves 1
        // and keeps the results.
        if (altre == 0)
            conn.execute(QStringLiteral("Delete From TTestCQSchede Where NumScheda = ?"), {numero});
    });
    if (eliminata)
        shared::ScriviLogComandi(operatore + QStringLiteral(" - ") + elimina);
    return eliminata;
}

} // namespace fx::joblist
