// A second workstation for the database tests, run as a child process:
//   db_test_worker number <database> <count>   takes <count> numbers, "Max + 1" in a write transaction
//   db_test_worker hold <database>             inserts rows in an open write transaction, prints "ready", waits
//   db_test_worker write <database>            commits rows in a loop, prints "ready" after the first commit
//   db_test_worker reserve <database>          reserves 1000 numbers, inserts their rows, prints "ready", waits
//   db_test_worker pool <database>             opens and closes connections as windows do, prints the server
//                                              sessions they had, leaves a process that keeps their sockets
//                                              until its standard input ends, and exits
//   db_test_worker idle <database>             writes a row, closes its connection (its session idle in the
//                                              pool), prints "ready" and stays until its standard input ends
//   db_test_worker gate <file>                 holds the SQLite file's writers' gate alone, prints "ready",
//                                              and lets it go when its standard input ends
// Those that wait on their standard input end by themselves after two minutes, should the test not.
// <database> is the SQLite file, or a server's connection string ("Provider=PostgreSQL;...").
// Exit code 0 when done, 2 with the error on stderr when the layer reports one.
#include "platform/db/Connection.h"
#include "platform/db/Counters.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

using namespace fx;
using namespace fx::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 1;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const auto untilTheInputEnds = [] {
        std::printf("ready\n");
        std::fflush(stdout);
        ::alarm(120);
        char c;
        while (::read(0, &c, 1) > 0) { }
    };
    if (mode == u"gate") {
        const int gate = ::open(QFile::encodeName(path + QStringLiteral("-scritture")).constData(), O_RDWR | O_CREAT, 0600);
        if (gate < 0 || ::flock(gate, LOCK_EX) != 0)
            return 2;
        untilTheInputEnds();
        return 0;
    }
    try {
        auto db = Connection::open(path.contains(u'=') ? path : ConnectionString::sqlite(path));
        const long long pid = QCoreApplication::applicationPid();
        if (mode == u"number") {
            const int count = QByteArray(argv[3]).toInt();
            for (int i = 0; i < count; ++i) {
                db->writeTransaction([&] {
                    const long long next = db->scalar("Select Max(Numero) From TNumeri").toInt() + 1;
                    db->execute("Insert Into TNumeri (Numero, Processo) Values (?, ?)", {Value(next), Value(pid)});
                });
            }
            return 0;
        }
        if (mode == u"hold") {
            db->beginWriteTrans();
            for (int i = 0; i < 1000; ++i)
                db->execute("Insert Into TNumeri (Numero, Processo) Values (?, ?)", {Value(100000 + i), Value(pid)});
            std::printf("ready\n");
            std::fflush(stdout);
            QThread::sleep(120);
            return 0;
        }
        if (mode == u"reserve") {
            writeWithReservedNumbers(
                *db, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"), 1000, [&](long long first) {
                    for (int i = 0; i < 1000; ++i)
                        db->execute("Insert Into TNumeri (Numero, Processo) Values (?, ?)", {Value(first + i), Value(pid)});
                    std::printf("ready\n");
                    std::fflush(stdout);
                    QThread::sleep(120);
                    return TransactionEnd::Commit;
                });
            return 0;
        }
        if (mode == u"pool") {
            const auto session = [](Connection& c) {
                return c.engine() == Engine::PostgreSQL ? c.scalar("Select pg_backend_pid()").toInt() : 0LL;
            };
            std::set<long long> sessions{session(*db)};
            db->execute("Insert Into TNumeri (Numero, Processo) Values (1, ?)", {Value(pid)});
            db.reset();
            for (int i = 0; i < 3; ++i) {
                auto a = Connection::open(path.contains(u'=') ? path : ConnectionString::sqlite(path));
                auto b = Connection::open(a->connectionString());
                sessions.insert(session(*a));
                sessions.insert(session(*b));
                b->execute("Insert Into TNumeri (Numero, Processo) Values (2, ?)", {Value(pid)});
            }
            for (long long s : sessions) std::printf("%lld ", s);
            std::printf("\n");
            std::fflush(stdout);
            // The sockets stay open in a process of its own: only the program's end, not the
            // system's, can end the sessions on the server.
            if (::fork() == 0) {
                ::close(1);
                ::close(2);
                char c;
                while (::read(0, &c, 1) > 0) { }
                ::_exit(0);
            }
            return 0;
        }
        if (mode == u"idle") {
            db->execute("Insert Into TNumeri (Numero, Processo) Values (1, ?)", {Value(pid)});
            db->close();
            untilTheInputEnds();
            return 0;
        }
        if (mode == u"write") {
            for (long long n = 0;; ++n) {
                db->writeTransaction([&] {
                    for (int i = 0; i < 50; ++i)
                        db->execute("Insert Into TNumeri (Numero, Processo, Nota) Values (?, ?, ?)",
                            {Value(n * 50 + i), Value(pid), Value(QString(200, u'x'))});
                });
                if (n == 0) {
                    std::printf("ready\n");
                    std::fflush(stdout);
                }
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%d %s\n", e.number(), e.description().toLocal8Bit().constData());
        return 2;
    }
    return 1;
}
