#pragma once
// The SQLite engine: one database file in WAL mode, statements and translations cached
// per connection, the schema read back from the declared column types.
//
// Column kinds are kept in the declared types, so the catalog reads them back without a
// metadata table: INTEGER PRIMARY KEY AUTOINCREMENT, INTEGER, REAL (SINGLE), MONEY,
// DATETIME (text 'YYYY-MM-DD HH:MM:SS'), BIT (-1/0), TEXT(n) and LONGTEXT (MEMO), the texts
// with COLLATE NOCASE, which every connection redefines to ignore case over all of Unicode.
// As on the server engine, the size of TEXT(n) is kept for the catalog but not enforced.
#include "platform/db/EngineConnection.h"
#include "platform/db/SqliteValues.h"
#include "platform/db/SqliteWritersGate.h"
#include "platform/db/StoredDates.h"

#include <QFile>
#include <QHash>
#include <functional>
#include <span>
#include <sqlite3.h>

namespace fx::db {

struct TableInfo {
    QString name; // as created
    bool temporary = false;
    std::vector<ColumnDef> columns;
    const ColumnDef* find(const QString& column) const;
};

// The open database handle with its caches; cursors keep it alive after the connection goes.
class SqliteSession final : public SchemaInfo {
public:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        std::vector<FieldInfo> fields;
        std::vector<ReadAs> readAs;
        int reprepares = 0; // the engine prepares it again when another connection changed the schema
        bool plain = false;
        bool setsPragma = false; // a PRAGMA with a value, as the engine reported at its prepare
        bool inUse = false;
        bool cached = false; // owned by the cache; otherwise finalized when released
        // The bytes of the bound texts, bound without a copy: they stay here until
        // the parameter is bound again or the statement goes.
        std::vector<QByteArray> bound;
    };

    explicit SqliteSession(sqlite3* db) : db_(db) { }
    ~SqliteSession() override;
    sqlite3* db() const { return db_; }
    // The writers' gate of the database, the file at path (platform/db/SqliteWritersGate.h).
    void useWritersGate(const QString& path) { gate_.use(path); }
    // Runs begin (a write transaction's start that does not wait) unless another connection
    // waits for the write lock or has the writers' turn: false then, begin not run.
    bool tryWriteLock(const std::function<void()>& begin) { return gate_.tryAlone(begin); }
    // The write transaction commits: the next writer is called to the turn.
    void callNextWriter() { gate_.callNext(); }
    // The write transaction is over: the next writer's turn.
    void leaveTurn() { gate_.leaveTurn(); }
    // The file whose touch asks the program to close the session while idle (its writers' gate,
    // whatever the path it was opened by), known from its open.
    void setLeaveSignal(const QString& absoluteGate)
    {
        leaveSignal_ = absoluteGate;
        leaveSignalFile_ = QFile::encodeName(absoluteGate);
    }
    const QString& leaveSignal() const { return leaveSignal_; }
    bool askedToLeave() const { return idleSessionsAskedToLeave(leaveSignalFile_); }
    // How long a statement waits for another connection's lock; 0 fails at once.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeoutMs_; }

    // A prepared statement for the text, from the cache when one is free. Internal
    // statements (plain) skip reading the schema for their fields.
    Statement* acquire(const QString& sql, bool plain = false);
    void release(Statement* s);
    void bind(Statement& s, const Params& params, const QString& sql) const;
    // Runs a statement to its end; returns the rows changed.
    // hint remembers the statement for the caller's next run of the same text.
    long long exec(const QString& sql, const Params& params = {}, long long* newId = nullptr, Statement** hint = nullptr);
    // The rows of a small internal query.
    std::vector<std::vector<Value>> rows(const QString& sql, const Params& params = {});
    [[noreturn]] void fail(int rc, const QString& sql) const;
    // An error met that leaves the handle unfit for another use (a damaged, unreadable or
    // vanished file, a full disk, no memory): the session is not pooled.
    bool broken() const { return broken_; }
    // From here on, every PRAGMA given a value on the session is noticed as the engine
    // prepares it (its authorizer), on whatever path the statement came, nested ones of the
    // pragma functions included; one that only reads or checks is not.
    void watchSettings();
    // Whether a statement taken for a run may have changed one of the session's settings
    // since watchSettings: a session that may carry one is not pooled.
    bool settingChanged() const { return settingChanged_; }
    // The layer's own settings, each restored on every path, are not noticed while one lives.
    class OwnSettings {
    public:
        explicit OwnSettings(SqliteSession& s) : s_(s) { ++s_.ownSettings_; }
        ~OwnSettings() { --s_.ownSettings_; }
        OwnSettings(const OwnSettings&) = delete;
        OwnSettings& operator=(const OwnSettings&) = delete;

    private:
        SqliteSession& s_;
    };

    std::shared_ptr<const TableInfo> tableInfo(const QString& table) const;
    // A table's columns from its rows of pragma_table_info: name, type, notnull, dflt_value
    // and pk from the row's column at.
    static std::vector<ColumnDef> columnsOf(std::span<const std::vector<Value>> rows, size_t at);
    void schemaChanged(); // after DDL: forget schema and statements
    // After a step: when the engine had to prepare the statement again, the schema changed
    // under this connection (DDL elsewhere): fields are read again and the caches go.
    void checkReprepared(Statement& s);
    int schemaGeneration() const { return generation_; }

    bool knowsTable(const QString& table) const override { return tableInfo(table) != nullptr; }

    StoredDates dates;
    std::optional<ColumnKind> columnKind(const QString& table, const QString& column) const override;

private:
    void describe(Statement& s, bool plain) const;
    static int authorize(void* self, int action, const char* name, const char* argument, const char*, const char*);
    int stepAnnouncingTheWait(sqlite3_stmt* st, const QString& sql);
    sqlite3* db_;
    WritersGate gate_;
    QString leaveSignal_;
    QByteArray leaveSignalFile_;
    int busyTimeoutMs_ = 0;
    mutable bool broken_ = false;
    bool preparing_ = false;
    bool preparedSetting_ = false;
    bool settingChanged_ = false;
    int ownSettings_ = 0;
    QHash<QString, Statement*> cache_;
    mutable QHash<QString, std::shared_ptr<const TableInfo>> tables_;
    int generation_ = 0;
};

class SqliteConnection;

class SqliteCatalog final : public Catalog {
public:
    explicit SqliteCatalog(SqliteConnection& c) : c_(c) { }
    QStringList tables() override;
    bool tableExists(const QString& table) override;
    std::vector<ColumnDef> columns(const QString& table) override;
    bool columnExists(const QString& table, const QString& column) override;
    int columnSize(const QString& table, const QString& column) override;
    std::vector<IndexDef> indexes(const QString& table) override;
    std::vector<TableDef> snapshot(const QStringList& tables) override;
    void createTable(const QString& table, const std::vector<ColumnDef>& columns, bool temporary) override;
    void dropTable(const QString& table) override;
    void addColumn(const QString& table, const ColumnDef& column) override;
    void alterColumn(const QString& table, const ColumnDef& column) override;
    void dropColumn(const QString& table, const QString& column) override;
    void createIndex(const IndexDef& index) override;
    void dropIndex(const QString& table, const QString& index) override;

private:
    SqliteSession& s();
    std::shared_ptr<const TableInfo> existing(const QString& table);
    // The column a rebuild changes: before null for a column added; changed null for one dropped.
    struct ColumnChange {
        const ColumnDef* before = nullptr;
        const ColumnDef* changed = nullptr;
    };
    // Rebuilds the table with the given columns, each filled from its source expression, and makes
    // its value checks again over the change, inside the same savepoint: the table is never left
    // without them.
    void rebuild(const TableInfo& old, const std::vector<ColumnDef>& columns, const QStringList& sources, ColumnChange change);
    SqliteConnection& c_;
};

class SqliteConnection final : public EngineConnection {
public:
    SqliteConnection(const ConnectionString& cs, bool create);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::SQLite; }
    const QString& connectionString() const override { return cs_.raw; }
    bool isOpen() const override { return session_ != nullptr; }
    void close() override;

    long long execute(const QString& sql, const Params& params) override;
    std::unique_ptr<Recordset> openRecordset(const QString& sql, CursorType cursor, const Params& params) override;
    long long insertGetId(const QString& insertSql, const Params& params) override;

    bool tryBeginWriteTrans() override;
    void withoutRowChecks(const std::function<void()>& body) override;
    void lockCounter(const QString&) override { }

    Catalog& catalog() override { return catalog_; }
    void copyTo(const QString& destinationPath) override;
    void compact() override;
    void rebuildIndexes() override;
    bool integrityCheck() override;
    QString translate(const QString& jetSql) const override;

    const Dialect& dialect() const override { return dialect_; }
    std::unique_ptr<RowCursor> openCursor(const QString& engineSql, const Params& params) override;
    long long executeEngine(const QString& engineSql, const Params& params, long long* newId) override;
    QString rowKeyColumn(const QString&) override { return QStringLiteral("rowid"); }
    QString translated(const QString& jetSql) override;

    SqliteSession& session() const;
    void schemaChanged();
    class Idle;

protected:
    void runTransactionStatement(const QString& engineSql) override;
    void transactionEnded() override;
    void transactionCommitting() override;
    bool engineEndedTransaction() const override;
    void rolledBack() override;

private:
    bool schemaChangedInTransaction_ = false; // the caches hold what a rollback may undo
    // The pool's side of open and close: a session taken from the pool, or given back to it
    // when nothing of this use is left on it.
    bool takePooled();
    bool giveBack();
    ConnectionString cs_;
    int lockWaitMs_; // the string's wait for another connection's lock, read once
    std::shared_ptr<SqliteSession> session_;
    unsigned long long device_ = 0, inode_ = 0; // the file opened, told from one put at its path later
    SqliteDialect dialect_;
    SqliteCatalog catalog_{*this};
    struct Prepared {
        QString sql;
        SqliteSession::Statement* hint = nullptr; // valid while the schema generation is the same
    };
    Prepared& prepared(const QString& jetSql);
    void forgetTranslations();
    long long run(const QString& jetSql, const Params& params, long long* newId);
    QHash<QString, Prepared> translations_;
    // The statement text of the last lookup, shared with the caller's string, and its entry:
    // a loop that runs one text again finds it without hashing it.
    QString lastJet_;
    Prepared* last_ = nullptr;
    Prepared uncached_;
    int translationsGeneration_ = 0;
};

} // namespace fx::db
