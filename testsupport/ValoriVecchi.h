#pragma once
// What an older release left in an SQLite database of this one: the statements run by the sqlite3
// shell, as that release wrote, with the checks this release makes dropped for them (a text or a
// blob in a number column), and the checks made again afterwards, as the next start makes them.
// The shell's exit code and what it wrote. The one way a test writes such a value.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/LimitiValori.h"
#include "testsupport/Sqlite3Tool.h"

#include <QString>
#include <stdexcept>
#include <utility>

namespace fx::test {

inline std::pair<int, QString> scriviComeVersioneVecchia(const QString& strConn, const QString& statements)
{
    QString script = QStringLiteral("BEGIN;");
    {
        auto cn = db::Connection::open(strConn);
        for (const QString& nome : db::presentChecks(*cn)) script += QStringLiteral("DROP TRIGGER [%1];").arg(nome);
    }
    script += statements + QStringLiteral("COMMIT;");
    const auto esito = sqlite3Tool(db::ConnectionString::parse(strConn).dataSource, script);
    if (esito.first == 0) {
        auto cn = db::Connection::open(strConn);
        schema::assicuraLimitiValori(*cn);
    }
    return esito;
}

// Sets the column of the row whose column chiave holds id to the SQL literal ('abc', x'01') in
// the same way; a failure, or no such row, throws std::runtime_error: the test fails.
inline void scriviValoreVecchio(const QString& strConn, const QString& tabella, const QString& colonna, long long id,
    const QString& letterale, const QString& chiave = QStringLiteral("ID"))
{
    const auto [codice, uscita] = scriviComeVersioneVecchia(strConn,
        QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [%4] = %5; SELECT changes();")
            .arg(tabella, colonna, letterale, chiave)
            .arg(id));
    if (codice != 0 || uscita != QLatin1String("1"))
        throw std::runtime_error(
            QStringLiteral("%1.%2 della riga %3 = %4: %5").arg(tabella, colonna, chiave).arg(id).arg(uscita).toStdString());
}

// The column's value in the row, as quote() writes it ('abc', X'01', 12.5), to compare after a
// window's save.
inline QString valoreMemorizzato(const QString& strConn, const QString& tabella, const QString& colonna, long long id,
    const QString& chiave = QStringLiteral("ID"))
{
    const auto [codice, uscita] = sqlite3Tool(db::ConnectionString::parse(strConn).dataSource,
        QStringLiteral("SELECT quote([%1]) FROM [%2] WHERE [%3] = %4;").arg(colonna, tabella, chiave).arg(id));
    if (codice != 0 || uscita.isEmpty())
        throw std::runtime_error(
            QStringLiteral("nessuna riga %1 = %2 in %3: %4").arg(chiave).arg(id).arg(tabella, uscita).toStdString());
    return uscita;
}

} // namespace fx::test
