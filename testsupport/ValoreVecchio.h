#pragma once
// A value an older release left in an SQLite file where this release's checks refuse it (a text
// or a blob in a number column), written as that release would: outside the suite's layer, the
// table's checks (its triggers) dropped for the write and made again from their own SQL, all in
// one transaction. And a column's value as stored, in SQLite's quote() form ('abc', X'01', 12.5),
// to compare after a window's save. Failures throw std::runtime_error: the test fails.
#include "platform/db/ConnectionString.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace fx::test {

namespace valorevecchio {

struct Base {
    explicit Base(const QString& strConn)
    {
        const QByteArray file = QFile::encodeName(db::ConnectionString::parse(strConn).dataSource);
        if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("file non aperto: " + file.toStdString());
        sqlite3_busy_timeout(h, 5000);
    }
    ~Base() { sqlite3_close(h); }
    void esegui(const QString& sql)
    {
        char* errore = nullptr;
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &errore) != SQLITE_OK) {
            const std::string testo = sql.toStdString() + ": " + (errore ? errore : "");
            sqlite3_free(errore);
            throw std::runtime_error(testo);
        }
    }
    std::vector<QString> colonna(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql.toStdString() + ": " + sqlite3_errmsg(h));
        std::vector<QString> valori;
        while (sqlite3_step(s) == SQLITE_ROW)
            valori.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_finalize(s);
        return valori;
    }
    sqlite3* h = nullptr;
};

} // namespace valorevecchio

// Sets the column of the row whose column chiave holds id to the SQL literal ('abc', x'01').
inline void scriviValoreVecchio(const QString& strConn, const QString& tabella, const QString& colonna, long long id,
    const QString& letterale, const QString& chiave = QStringLiteral("ID"))
{
    valorevecchio::Base b(strConn);
    b.esegui(QStringLiteral("BEGIN IMMEDIATE"));
    const std::vector<QString> nomi = b.colonna(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1' ORDER BY name").arg(tabella));
    const std::vector<QString> sql = b.colonna(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1' ORDER BY name").arg(tabella));
    for (const QString& n : nomi) b.esegui(QStringLiteral("DROP TRIGGER \"%1\"").arg(n));
    b.esegui(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5").arg(tabella, colonna, letterale, chiave).arg(id));
    if (sqlite3_changes(b.h) != 1)
        throw std::runtime_error(QStringLiteral("nessuna riga %1 = %2 in %3").arg(chiave).arg(id).arg(tabella).toStdString());
    for (const QString& s : sql) b.esegui(s);
    b.esegui(QStringLiteral("COMMIT"));
}

// The column's value in the row, as quote() writes it.
inline QString valoreMemorizzato(const QString& strConn, const QString& tabella, const QString& colonna, long long id,
    const QString& chiave = QStringLiteral("ID"))
{
    valorevecchio::Base b(strConn);
    const std::vector<QString> v
        = b.colonna(QStringLiteral("SELECT quote(%1) FROM %2 WHERE %3 = %4").arg(colonna, tabella, chiave).arg(id));
    if (v.size() != 1)
        throw std::runtime_error(QStringLiteral("nessuna riga %1 = %2 in %3").arg(chiave).arg(id).arg(tabella).toStdString());
    return v[0];
}

} // namespace fx::test
