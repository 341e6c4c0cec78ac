// The plain SQLite file: another program's file, written through the layer without the
// suite's functions, collation, journal mode or dialect.
#include "platform/db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

TEST(PlainSqliteTest, TheConnectionStringNamesAPlainFile)
{
    const ConnectionString cs = ConnectionString::parse(ConnectionString::plainSqlite(QStringLiteral("/tmp/a;b.db")));
    EXPECT_EQ(cs.engine, Engine::SQLite);
    EXPECT_EQ(cs.dataSource, "/tmp/a;b.db");
    EXPECT_TRUE(cs.plain);
    EXPECT_FALSE(ConnectionString::parse(ConnectionString::sqlite(QStringLiteral("/tmp/a.db"))).plain);
}

TEST(PlainSqliteTest, StatementsRunAsSqliteReadsThemAndTheFileStaysPlain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("piano.db"));
    {
        const auto c = Connection::create(ConnectionString::plainSqlite(file));
        // Double quotes name a column in SQLite; the Jet dialect would read a text.
        c->execute(QStringLiteral("CREATE TABLE \"T\" (\"ID\" INTEGER PRIMARY KEY, \"Nome\" TEXT, `Prezzo` REAL)"));
        c->beginTrans();
        c->execute(QStringLiteral("Insert Into \"T\" (\"ID\", \"Nome\", \"Prezzo\") values (?, ?, ?)"),
            {Value(7LL), Value(QStringLiteral("Città")), Value(2.5)});
        c->commitTrans();
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT \"Nome\" FROM \"T\" WHERE \"ID\" = 7")).toString(), QStringLiteral("Città"));
        // The declared type as written, no collation of the suite's.
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'T'")).toString(),
            QStringLiteral("CREATE TABLE \"T\" (\"ID\" INTEGER PRIMARY KEY, \"Nome\" TEXT, `Prezzo` REAL)"));
        // None of the suite's functions is there.
        EXPECT_THROW(c->scalar(QStringLiteral("SELECT fx_cat('a', 'b')")), DbError);
        EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    // Opened again, an existing plain file.
    const auto c = Connection::open(ConnectionString::plainSqlite(file));
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT \"Prezzo\" FROM \"T\"")).toDouble(), 2.5);
    c->beginTrans();
    c->execute(QStringLiteral("DELETE FROM \"T\""));
    c->rollbackTrans();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM \"T\"")).toInt(), 1);
}

} // namespace
