#pragma once
// For the tests of a program's start: a real SQLite database file that shows whether a
// program opened it. It is made in rollback-journal mode, and the suite's connection turns
// every file it opens for writing to WAL, so an open leaves the header changed (or a -wal,
// -shm or -journal file beside it).
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fx::test {

class DatabaseSorvegliato {
public:
    explicit DatabaseSorvegliato(const QString& percorso) : percorso_(percorso)
    {
        sqlite3* h = nullptr;
        const QByteArray nome = QFile::encodeName(percorso);
        if (sqlite3_open(nome.constData(), &h) != SQLITE_OK
            || sqlite3_exec(h, "PRAGMA journal_mode = DELETE; Create Table TProva (ID INTEGER)", nullptr, nullptr, nullptr)
                != SQLITE_OK)
            ADD_FAILURE() << "database di prova non creato: " << nome.constData();
        sqlite3_close(h);
        contenuto_ = leggi();
    }
    QString connessione() const { return QStringLiteral("Provider=SQLite;Data Source=") + percorso_; }
    // The same bytes as made, and nothing beside it.
    bool intatto() const
    {
        for (const char* suffisso : {"-wal", "-shm", "-journal"})
            if (QFile::exists(percorso_ + QLatin1String(suffisso)))
                return false;
        return !contenuto_.isEmpty() && leggi() == contenuto_;
    }

private:
    QByteArray leggi() const
    {
        QFile f(percorso_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString percorso_;
    QByteArray contenuto_;
};

} // namespace fx::test
