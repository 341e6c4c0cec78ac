#pragma once
// The MariaDB / MySQL engine of the layer (libmariadb), for databases kept in MySQL's own
// dialect: statements pass through as they are written, with no Jet translation. Values go
// in as bound parameters ("?") of server-side prepared statements; a statement without
// parameters runs as text, so that statements the server cannot prepare still run.
//
// "Provider=MariaDB;Socket=/run/mysqld/mysqld.sock;Database=conta;User ID=shop"
// "Provider=MySQL;Server=host;Port=3306;Database=conta;User ID=shop;Password=..."
// The password may also come from the client's option file (Option File=<path>).
#include "platform/db/EngineConnection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;

namespace fx::db {

// The parts of a MariaDB connection string (keys ignoring case).
struct MariaConnectionString {
    QString host;
    int port = 0; // 0: the client's default
    QString socket;
    QString database;
    QString user;
    QString password;
    QString optionFile;
    QString raw;

    static MariaConnectionString parse(const QString& text); // throws DbError on a bad port
};

// True when the string's Provider names MySQL or MariaDB.
bool isMariaConnectionString(const QString& connectionString);

class MariaDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::MariaDB; }
    QString quoteIdentifier(const QString& name) const override;
    QString dateLiteral(const QDateTime& when) const override;
    QString boolLiteral(bool value) const override;
    QString trueTest(bool negated) const override;
    QString ampConcat(const QStringList& operands) const override;
    QString plusConcat(const QStringList& operands) const override;
    QString limitClause(long long rows) const override;
    QString functionName(const QString& jetUpperName) const override;
    QString parameter(int oneBasedIndex) const override;
    QString beginTransaction(bool) const override { return QStringLiteral("START TRANSACTION"); }
};

class MariaConnection;

// The schema as the server's information_schema describes it (MariaCatalog.cpp): read only.
std::unique_ptr<Catalog> mariaCatalog(MariaConnection& c);

class MariaConnection final : public EngineConnection {
public:
    // Connects to an existing database; an unknown one is DbError FileNotFound.
    explicit MariaConnection(const QString& connectionString);
    ~MariaConnection() override;

    // CREATE DATABASE on the server, then connects to it.
    static std::unique_ptr<MariaConnection> createDatabase(const QString& connectionString);

    Engine engine() const override { return Engine::MariaDB; }
    const QString& connectionString() const override { return cs_.raw; }
    // False too once a statement met the session ended by the server (killed, restarted, timed out).
    bool isOpen() const override { return conn_ != nullptr && !lost_; }
    void close() override;

    long long execute(const QString& sql, const Params& params = {}) override;
    std::unique_ptr<Recordset> openRecordset(
        const QString& sql, CursorType cursor = CursorType::ForwardOnly, const Params& params = {}) override;
    long long insertGetId(const QString& insertSql, const Params& params = {}) override;
    std::vector<ServerWarning> takeWarnings() override;

    void lockCounter(const QString& counter) override;

    Catalog& catalog() override;

    void copyTo(const QString& destinationPath) override;
    void compact() override;
    void rebuildIndexes() override;
    bool integrityCheck() override;

    // The statement as it is written: this engine speaks the database's own dialect.
    QString translate(const QString& sql) const override { return sql; }

    const Dialect& dialect() const override { return dialect_; }
    std::unique_ptr<RowCursor> openCursor(const QString& engineSql, const Params& params) override;
    long long executeEngine(const QString& engineSql, const Params& params, long long* newId) override;
    QString rowKeyColumn(const QString&) override { return QStringLiteral("ID"); }
    QString translated(const QString& sql) override { return sql; }
    QString sourceName(const QString& name) const override { return dialect_.quoteIdentifier(name); }

protected:
    void runTransactionStatement(const QString& engineSql) override;
    // The server's locks outlive a commit: the connection gives them back itself.
    void transactionEnded() override;
    // A lost session ended its transaction with it.
    bool engineEndedTransaction() const override { return lost_ || !conn_; }

private:
    void connect();
    void renewIfLost();
    // Connects session (its options set) to the string's server and database.
    bool reach(st_mysql* session) const;
    // Ends the session the operator gave up on, on the server too (endOnServer), keeping the
    // connection for the next statement.
    // sent: when the call that waited went to the server, the session then known as ours.
    void giveUpSession(std::chrono::steady_clock::time_point sent);
    void endOnServer(unsigned long thread, std::chrono::steady_clock::time_point sent) const;
    [[noreturn]] void fail(const QString& sql) const;
    void requireOpen(const QString& sql) const;
    struct TextRun {
        long long affected;
        long long insertId;
        unsigned int warnings;
    };
    TextRun runText(const QString& sql);
    // The client's calls that wait for the server, run by its non-blocking interface within
    // the server-silence limit: given up, the session is ended (the next statement connects
    // again) and DbError ServerSilent thrown. Each returns what the blocking call would.
    template <class Ret, class Start, class Cont> Ret awaited(const Start& start, const Cont& cont, const QString& sql);
    int realQuery(const QByteArray& q, const QString& sql);
    st_mysql_res* storeResult(const QString& sql);
    int nextResult(const QString& sql);
    int stmtPrepare(st_mysql_stmt* stmt, const QByteArray& q, const QString& sql);
    int stmtExecute(st_mysql_stmt* stmt, const QString& sql);
    int stmtStoreResult(st_mysql_stmt* stmt, const QString& sql);
    void releaseCounterLocks();
    // Keeps the warnings the statement just run left.
    void noteWarnings(unsigned int count);
    static constexpr size_t kWarningsKept = 64;
    // The layer's number for a client error code; a code that says the session is gone marks it.
    int noted(unsigned int code) const;

    MariaConnectionString cs_;
    st_mysql* conn_ = nullptr;
    mutable bool lost_ = false;
    bool renewal_ = false; // a lost session is to be replaced, the connect having failed so far
    QStringList counterLocks_;
    std::vector<ServerWarning> warnings_;
    MariaDialect dialect_;
    std::unique_ptr<Catalog> catalog_;
};

} // namespace fx::db
