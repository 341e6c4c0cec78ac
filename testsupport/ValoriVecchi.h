#pragma once
// What an older release left in an SQLite database of this one: the statements run by the sqlite3
// shell, as that release wrote, with the checks this release makes dropped for them (a text or a
// blob in a number column), and the checks made again afterwards, as the next start makes them.
// The shell's exit code and what it wrote.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/LimitiValori.h"
#include "testsupport/Sqlite3Tool.h"

#include <QString>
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

} // namespace fx::test
