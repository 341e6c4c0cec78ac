#pragma once
#include <QString>

namespace fx::db {

enum class Engine { SQLite, PostgreSQL, MariaDB };

// "Provider=SQLite;Data Source=<path>;Mode=ReadWrite|Share Deny None;Persist Security Info=True"
// "Provider=SQLite;Data Source=<path>;Plain=True": a plain SQLite file for another program
//   (no suite functions nor collations, its own journal mode, statements in SQLite's dialect untranslated)
// "Provider=PostgreSQL;Host=<host or socket folder>;Port=5432;Database=fixora;User ID=shop"
// Keys compare ignoring case, values are trimmed, unknown keys are kept and ignored.
// A PostgreSQL string never carries a password: libpq's password or service file holds it.
struct ConnectionString {
    Engine engine = Engine::SQLite;
    QString dataSource; // SQLite file path
    QString host;
    int port = 5432;
    QString database;
    QString user;
    bool readOnly = false; // Mode=Read
    bool plain = false; // Plain=True (SQLite only)
    QString raw;

    static ConnectionString parse(const QString& text); // throws DbError on an unknown provider
    static QString sqlite(const QString& path);
    static QString plainSqlite(const QString& path);
    // The text without its "Password" and "Pwd" items: a password never travels on a
    // command line nor reaches a log.
    static QString withoutPassword(const QString& text);
};

} // namespace fx::db
