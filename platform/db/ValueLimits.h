#pragma once
// What a column can hold, and the engine refusing the rest on every write.
//
// PostgreSQL refuses by its types a whole number past 32 bits, an amount of 10^15 or more and
// a single past its range; SQLite stores any of them. Neither engine bounds a text by its
// declared size (citext has no length, SQLite keeps anything). So every permanent table gets,
// from its columns' kinds and sizes, a check the engine runs on each row written, whoever
// writes it (windows, imports, web sync, COPY, statements with literals):
//   SQLite      two triggers in plain SQL (built-in functions only, the file stays readable
//               by the sqlite3 tool): numbers out of their kind's range or not numbers, texts
//               past their size or not texts (a blob);
//   PostgreSQL  one trigger function per table: texts past their size, amounts past what
//               Currency holds and whole numbers the schema holds narrower than their type
//               (a 16-bit setting in an integer); its own types refuse the other numbers.
// Triggers rather than CHECK constraints: a CHECK runs on every column an update sets, changed
// or not, and SQLite adds one to a filled table only by rebuilding the table.
// An update checks only the values it changes: a row an older release stored too long is
// saved again unchanged. The refusal is a DbError ValueDoesNotFit whose Italian description
// names the table and the column; nothing of the statement is written.
//
// A text holding the NUL character is refused when bound, on every engine (PostgreSQL would
// cut it there, and a search for it would match every row).
#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"
#include "platform/types/Value.h"

#include <QStringList>
#include <limits>
#include <optional>
#include <vector>

namespace fx::db {

class Connection;

// Jet's "field too small for the data": a value that does not fit its column, refused.
inline constexpr int ValueDoesNotFit = 3163;

struct WholeRange {
    long long minimum = 0;
    long long maximum = 0;
    bool contains(long long v) const { return v >= minimum && v <= maximum; }
    bool operator==(const WholeRange&) const = default;
    template <class T> static constexpr WholeRange of() { return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()}; }
};

// An amount below this, either way, comes back whole with its four decimals on every engine:
// SQLite keeps it as a double, exact to 15 digits (PostgreSQL's numeric(19,4) would take up to
// 10^15, Currency up to 9.2 * 10^14, but SQLite would give them back rounded).
inline constexpr double MoneyLimit = 1e11;
inline constexpr double SingleLimit = double(std::numeric_limits<float>::max());

// What a column holds: its kind and size as the catalog keeps them, and for a whole number
// the range (32 bits, or narrower where the schema says so).
struct ColumnLimits {
    QString table;
    QString column;
    ColumnKind kind = ColumnKind::Text;
    int size = 0; // TEXT(n)
    WholeRange whole{}; // AUTOINCREMENT, INTEGER, BIT

    static ColumnLimits of(const QString& table, const ColumnDef& def);
    bool isWhole() const;
    // Null when v fits, else the Italian description of the refusal.
    QString refusal(const Value& v) const;
};

// The range of a whole-number kind on every engine (BIT: PostgreSQL's smallint).
WholeRange wholeRangeOf(ColumnKind kind);

// A whole-number column the schema holds narrower than its kind (Jet's Byte or Integer).
struct NarrowColumn {
    QString column;
    WholeRange range;
};

// The refusals' texts.
QString textTooLongMessage(const QString& table, const QString& column, int size);
QString numberOutOfRangeMessage(const QString& table, const QString& column, const QString& from, const QString& to);
// A text column given a blob (SQLite's checks, to another program).
QString notTextMessage(const QString& table, const QString& column);
QString nulCharacterMessage();

// Throws DbError ValueDoesNotFit when a text of params holds the NUL character.
void refuseUnstorableTexts(const Params& params, const QString& sql = {});
inline bool holdsNul(const QString& text)
{
    return text.contains(QChar(0));
}

// PostgreSQL reads a value bound into a whole-number column by itself, before any check, and
// refuses one past the column's type (1e19, 2147483647.6, "1e10" into an integer) naming no
// column: the refusal as the checks word it, found from the Insert's (every row of a multi-row
// one, a RETURNING after it) or Update's columns (engine SQL, its values as $n or literals) and
// the values given them, with the range of the column's type. serverMessage: the server's text,
// which names the type and quotes a text it could not read (a fraction: refused within the range
// too). Null when the statement does not show the column.
QString wholeNumberRefusal(const QString& engineSql, const Params& params, const QString& serverMessage);
// The same for a row of a COPY into the table's columns (their spellings): the server names the
// column and quotes the value in the error's context, not its type (see wholeRefusal). Null when
// it does not.
QString copiedNumberRefusal(const QString& table, const QStringList& columns, const QString& context);

// The checks of one table on one engine: the statements that make them (engine SQL, run as
// they stand) and the objects' names, which carry a mark of what they check (each column's name,
// kind, size and range, and the form of the checks: checksForm), never of their messages' wording:
// a change of the columns or of the SQL of the checks gives new names, and every database remakes
// its checks once; a build that words a message otherwise keeps them. Empty for a table with
// nothing to check, and on MariaDB (its strict types refuse by themselves).
//   SQLite      AFTER INSERT, and AFTER UPDATE OF the checked columns (an update that sets
//               none of them runs nothing); the refusals' texts are the triggers' own, so that
//               the sqlite3 tool refuses in the same words. AFTER: a BEFORE trigger makes SQLite
//               compose the new row twice, and seek an updated row again; the refusal undoes
//               the statement all the same (RAISE(ABORT) keeps a statement journal);
//   PostgreSQL  the trigger (its function is limiti_<table>, its comment what it tests): one
//               test of every column lets a row that fits through, the column's own tests name
//               the one that does not.
// SQLite's refuse, to any program, a text past its size (a NUL in it too) or a blob in a text
// column, a text, a blob or a fraction in a whole-number column and a text or a blob in an amount
// or a single.
struct TableChecks {
    QStringList names;
    QStringList statements; // drops nothing: see enforceLimits
};
TableChecks tableChecks(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower = {});
// The names alone, composing no statement (what a start compares with presentChecks).
QStringList checkNames(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower = {});
// The form of the engine's checks: a short hash of checksFormStatements, the statements of the
// checks of a table with a column of every kind, one text in place of every message. Derived, so
// that any change of a condition or of the triggers' shape reaches every existing database.
QString checksForm(Engine engine);
QStringList checksFormStatements(Engine engine);

// The names of the checks made on the database, lower case (one read).
QStringList presentChecks(Connection& conn);

// Makes the checks of the tables given that lack them or have another description's, dropping
// those, inside the caller's transaction; works on filled tables. present: presentChecks() as
// read. On PostgreSQL a table with another description's checks that some workstation is using
// is left as it is (its lock waited for only briefly; the old checks keep checking): the names of
// the tables so left are returned, for a later start. A table without any check waits for its
// lock the transaction's whole wait, under the lock-wait notice (LockWait), and past it is a
// DbError naming the table (not Busy: it is not tried again).
QStringList enforceLimits(
    Connection& conn, const std::vector<std::pair<TableDef, std::vector<NarrowColumn>>>& tables, const QStringList& present);
// The same for one table.
QStringList enforceLimits(Connection& conn, const TableDef& table, const std::vector<NarrowColumn>& narrower = {});
// Drops the table's checks.
void dropChecks(Connection& conn, const QString& table);

// A column checked, and whether the schema holds it narrower than its kind.
struct CheckedColumn {
    ColumnLimits limits;
    bool narrowed = false;
};
// Around a change of a column (the catalog's alterColumn and dropColumn; on PostgreSQL the server
// refuses to drop a column a trigger names, and a function left naming it would fail every write;
// on SQLite the rebuild of the table drops its triggers): takeChecks drops the table's checks and
// gives what they tested (none when the table had none); remakeChecks, once the column has
// changed (changed: its new definition, null when dropped; before: its definition), makes them
// again over what they tested, in the same transaction, so that no other workstation ever writes
// to the table unchecked; makeChecks makes them over the same columns. A start later makes the
// schema's own where these differ.
std::optional<std::vector<CheckedColumn>> takeChecks(
    Connection& conn, const QString& table, const std::vector<ColumnDef>& columns);
void remakeChecks(Connection& conn, const QString& table, std::vector<CheckedColumn> checked, const ColumnDef& before,
    const ColumnDef* changed);
void makeChecks(Connection& conn, const QString& table, const std::vector<CheckedColumn>& checked);

} // namespace fx::db
