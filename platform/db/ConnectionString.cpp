/*
 * Takes connection strings apart and puts SQLite ones together. One splitter yields key and value
 * pairs in text order; parse() turns them into the fields of a ConnectionString and throws a
 * DbError for an unknown provider or a number out of range. The two timeouts get no field: parse()
 * only checks them and keeps the whole text in raw, from which sqliteLockWaitMs() and
 * connectTimeoutOf() read them later with the same checks and their own defaults.
 */
#include "platform/db/ConnectionString.h"

#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"

#include <QStringList>

namespace fx::db {

namespace {

// Splits "k=v;k2="v;2"" into pairs; a value may be quoted to hold ';'.
std::vector<std::pair<QString, QString>> pairs(const QString& text)
{
    std::vector<std::pair<QString, QString>> out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        // Both positions are sought from i: the nearer one tells whether the item has a value. In
        // "a;b=1" the ';' comes before the '=', so "a" goes out with an empty value and the scan
        // resumes at "b".
        const int eq = int(text.indexOf(u'=', i));
        const int semi = int(text.indexOf(u';', i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString rest = text.mid(i, semi < 0 ? -1 : semi - i).trimmed();
            if (!rest.isEmpty())
                out.emplace_back(rest, QString());
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        int v = eq + 1;
        while (v < n && text[v].isSpace()) ++v;
        QString value;
        if (v < n && (text[v] == u'"' || text[v] == u'\'')) {
            const QChar quote = text[v];
            // The earlier semi may lie inside the quotes, so the item's end is sought again after
            // the closing quote, and whatever stands between the two is skipped. A quote never
            // closed takes the rest of the text.
            const int close = int(text.indexOf(quote, v + 1));
            value = text.mid(v + 1, close < 0 ? -1 : close - v - 1);
            i = close < 0 ? n : close + 1;
            const int next = int(text.indexOf(u';', i));
            i = next < 0 ? n : next + 1;
        } else {
            const int end = semi < 0 ? n : semi;
            value = text.mid(eq + 1, end - eq - 1).trimmed();
            // Without a last ';' this is n + 1, which ends the loop just as n does.
            i = end + 1;
        }
        out.emplace_back(key, value);
    }
    return out;
}

// Whole keys are compared, so "Timeout" does not match "Connect Timeout".
bool is(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A key's whole number within its range, or the error that names the key and the range.
int wholeWithin(const QString& value, const char* key, int least, int most, const char* unit)
{
    // The ok flag is needed beside the range: "abc" converts to 0, which the lock wait's range
    // from 0 to 600000 would accept.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < least || n > most)
        throw DbError(DbError::Generic,
            QStringLiteral("%1 '%2' non valido (da %3 a %4 %5).")
                .arg(QLatin1String(key), value, QString::number(least), QString::number(most), QLatin1String(unit)));
    return n;
}

int connectTimeoutSeconds(const QString& value)
{
    return wholeWithin(value, "Connect Timeout", 2, 600, "secondi");
}

int lockWaitMs(const QString& value)
{
    return wholeWithin(value, "Timeout", 0, 600000, "millisecondi");
}

} // namespace

// The first Timeout item decides, 5000 ms when there is none. On a result of parse() this does not
// throw, as parse() has checked each such item already.
int sqliteLockWaitMs(const ConnectionString& cs)
{
    for (const auto& [key, value] : pairs(cs.raw))
        if (is(key, "Timeout"))
            return lockWaitMs(value);
    return 5000;
}

int connectTimeoutOf(const ConnectionString& cs)
{
    for (const auto& [key, value] : pairs(cs.raw))
        if (is(key, "Connect Timeout"))
            return connectTimeoutSeconds(value);
    return 10;
}

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString cs;
    cs.raw = text;
    bool provider = false;
    for (const auto& [key, value] : pairs(text)) {
        if (is(key, "Provider")) {
            provider = true;
            if (value.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
                cs.engine = Engine::SQLite;
            else if (value.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
                cs.engine = Engine::PostgreSQL;
            else
                throw DbError(DbError::Generic, QStringLiteral("Provider '%1' non supportato.").arg(value));
        } else if (is(key, "Data Source")) {
            cs.dataSource = value;
        } else if (is(key, "Host") || is(key, "Server")) {
            cs.host = value;
        } else if (is(key, "Port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw DbError(DbError::Generic, QStringLiteral("Porta '%1' non valida.").arg(value));
            cs.port = port;
        } else if (is(key, "Database") || is(key, "Initial Catalog")) {
            cs.database = value;
        } else if (is(key, "User ID") || is(key, "User")) {
            cs.user = value;
        } else if (is(key, "Connect Timeout")) {
            // Called for its exception alone: a bad value is refused at parsing, not when a
            // connection is being opened.
            connectTimeoutSeconds(value);
        } else if (is(key, "Timeout")) {
            lockWaitMs(value);
        } else if (is(key, "Mode")) {
            // Only the exact word Read sets it; "ReadWrite|Share Deny None" compares unequal and
            // leaves the connection writable.
            cs.readOnly = value.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
        } else if (is(key, "Plain")) {
            cs.plain = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        }
    }
    // A Data Source alone is enough, since the engine field starts as SQLite.
    if (!provider && cs.dataSource.isEmpty())
        throw DbError(DbError::Generic, QStringLiteral("Stringa di connessione senza Provider."));
    return cs;
}

QString ConnectionString::sqlite(const QString& path)
{
    // Quoted only when needed: unquoted, "/tmp/x;y.db" would be cut to "/tmp/x" by the splitter.
    const QString source = path.contains(u';') ? u'"' + path + u'"' : path;
    return QStringLiteral("Provider=SQLite;Data Source=%1;Mode=ReadWrite|Share Deny None;Persist Security Info=True").arg(source);
}

QString ConnectionString::plainSqlite(const QString& path)
{
    const QString source = path.contains(u';') ? u'"' + path + u'"' : path;
    return QStringLiteral("Provider=SQLite;Data Source=%1;Plain=True").arg(source);
}

QString ConnectionString::withoutPassword(const QString& text)
{
    QStringList kept;
    for (const QString& item : text.split(u';')) {
        const QString key = item.section(u'=', 0, 0).trimmed();
        if (!is(key, "Password") && !is(key, "Pwd"))
            kept << item;
    }
    return kept.join(u';');
}

} // namespace fx::db
