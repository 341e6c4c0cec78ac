// Several workstations on one SQLite file, each a real process.
#include "testsupport/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace fx;
using namespace fx::db;

namespace {

class Workstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ColumnDef id{"ID", ColumnKind::AutoIncrement, 0, Value(), false, true};
        ColumnDef numero{"Numero", ColumnKind::Integer, 0, Value(), false, false};
        ColumnDef processo{"Processo", ColumnKind::Integer, 0, Value(), false, false};
        ColumnDef nota{"Nota", ColumnKind::Memo, 0, Value(), false, false};
        db().catalog().createTable("TNumeri", {id, numero, processo, nota});
        db().catalog().createIndex({"Numero", "TNumeri", {"Numero"}, false});
    }
    Connection& db() { return database_.db(); }
    QString path() const { return database_.install().databasePath(); }

    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(FIXORA_DB_WORKER));
        p->setArguments(args);
        p->start();
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    static void waitReady(QProcess& p)
    {
        while (!p.canReadLine())
            ASSERT_TRUE(p.waitForReadyRead(30000)) << p.readAllStandardError().toStdString();
        ASSERT_EQ(p.readLine().trimmed(), "ready");
    }
    QByteArray fileHash() const
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    test::TestDatabase database_;
};

TEST_F(Workstations, EightProcessesNeverShareANumber)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 8; ++i)
        workers.push_back(start({"number", path(), "200"}));
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(300000));
        EXPECT_EQ(w->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Count(*) From (Select Distinct Numero From TNumeri) t").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Min(Numero) From TNumeri").toInt(), 1);
    EXPECT_EQ(db().scalar("Select Max(Numero) From TNumeri").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Count(*) From (Select Distinct Processo From TNumeri) t").toInt(), 8);
}

TEST_F(Workstations, ProcessKilledInATransactionLeavesNothing)
{
    db().execute("Insert Into TNumeri (Numero) Values (1)");
    auto holder = start({"hold", path()});
    waitReady(*holder);
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    EXPECT_EQ(holder->exitStatus(), QProcess::CrashExit);

    auto after = Connection::open(database_.connectionString());
    EXPECT_TRUE(after->integrityCheck());
    EXPECT_EQ(after->scalar("Select Count(*) From TNumeri").toInt(), 1);
    after->writeTransaction([&] { after->execute("Insert Into TNumeri (Numero) Values (2)"); });
    EXPECT_EQ(db().scalar("Select Max(Numero) From TNumeri").toInt(), 2);
}

TEST_F(Workstations, CopyWhileAnotherProcessWrites)
{
    auto writer = start({"write", path()});
    waitReady(*writer);
    for (int i = 0; i < 3; ++i) {
        const QString copy = database_.install().path(QStringLiteral("Archivi/Backup/copia%1.db").arg(i));
        db().copyTo(copy);
        auto c = Connection::open(ConnectionString::sqlite(copy));
        EXPECT_TRUE(c->integrityCheck());
        const long long rows = c->scalar("Select Count(*) From TNumeri").toInt();
        EXPECT_GE(rows, 50);
        EXPECT_EQ(rows % 50, 0) << "a copy holds whole transactions only";
    }
    writer->kill();
    writer->waitForFinished(10000);
}

TEST_F(Workstations, CompactionFailsAndLeavesTheFileWhileAnotherWrites)
{
    db().execute("Insert Into TNumeri (Numero) Values (1)");
    auto holder = start({"hold", path()});
    waitReady(*holder);
    const QByteArray before = fileHash();
    try {
        db().compact();
        ADD_FAILURE() << "compaction succeeded while another process writes";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Busy);
        EXPECT_TRUE(e.description().contains(QStringLiteral("compattare")));
    }
    EXPECT_EQ(fileHash(), before);
    holder->kill();
    holder->waitForFinished(10000);
    db().compact();
    EXPECT_TRUE(db().integrityCheck());
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 1);
}

} // namespace
