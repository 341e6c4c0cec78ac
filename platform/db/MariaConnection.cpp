/*
 * Connects to a MariaDB server through the C client library and runs statements for the rest of
 * the database layer. Statements without parameters go as text, the others as prepared statements,
 * and both paths yield the same typed values. Their network steps pass through one wait loop that
 * can abandon a silent server. A session that is lost or given up is only marked as such; the next
 * statement replaces it, unless a transaction or a named lock depended on it. Server warnings are
 * gathered right after a statement, and client error numbers become the layer's own codes.
 */
#include "platform/db/MariaConnection.h"

#include "platform/db/ServerSilence.h"
#include "platform/db/ValueLimits.h"

#include <QDateTime>
#include <QStringList>
#include <cstring>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace fx::db {

namespace {

// The character set number the client library reports for binary data, that is, bytes without a
// text encoding.
constexpr unsigned int kBinaryCharset = 63;
// Shared by the wait for row locks and the wait for a counter's named lock, so both give up after
// the same time.
constexpr int kLockWaitSeconds = 30;

// Groups server codes into the few kinds callers tell apart. A lock timeout and a deadlock both
// become Busy, and codes not listed become Generic.
int errorNumber(unsigned int code)
{
    switch (code) {
    case ER_DUP_ENTRY:
    case ER_NO_REFERENCED_ROW_2:
    case ER_ROW_IS_REFERENCED_2:
    case ER_BAD_NULL_ERROR:
        return DbError::Constraint;
    case ER_NO_SUCH_TABLE:
    case ER_BAD_TABLE_ERROR:
        return DbError::NoSuchTable;
    case ER_BAD_FIELD_ERROR:
        return DbError::NoSuchColumn;
    case ER_TABLE_EXISTS_ERROR:
    case ER_DB_CREATE_EXISTS:
        return DbError::TableExists;
    case ER_BAD_DB_ERROR:
        return DbError::FileNotFound;
    case ER_LOCK_WAIT_TIMEOUT:
    case ER_LOCK_DEADLOCK:
        return DbError::Busy;
    case ER_PARSE_ERROR:
    case ER_SYNTAX_ERROR:
        return DbError::SyntaxError;
    // These two come from the client library, not the server, so mysqld_error.h has no names for
    // them.
    case 2006:
    case 2013:
        return DbError::Closed; // server gone, connection lost
    default:
        return DbError::Generic;
    }
}

bool isKey(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The provider named in a connection string, empty when there is none.
QString providerOf(const QString& text)
{
    for (const QString& item : text.split(u';')) {
        // Only the first "=" separates key and value, so later ones stay in the value. An item
        // with nothing before the "=" is skipped.
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && isKey(item.left(eq).trimmed(), "Provider"))
            return item.mid(eq + 1).trimmed();
    }
    return QString();
}

FieldInfo fieldInfoOf(const MYSQL_FIELD& f)
{
    // The original table and column names come from the server's metadata, so they hold even when
    // the query uses aliases.
    FieldInfo info;
    info.name = QString::fromUtf8(f.name, int(f.name_length));
    info.baseTable = QString::fromUtf8(f.org_table, int(f.org_table_length));
    info.baseColumn = QString::fromUtf8(f.org_name, int(f.org_name_length));
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        // Auto increment wins over the width test, so a tinyint(1) counter is still AutoIncrement.
        // Of the rest, only a TINY of display width 1 counts as Bit.
        info.kind = (f.flags & AUTO_INCREMENT_FLAG)        ? ColumnKind::AutoIncrement
            : (f.type == MYSQL_TYPE_TINY && f.length == 1) ? ColumnKind::Bit
                                                           : ColumnKind::Integer;
        // Marks a Bit column whose type on the server is an integer.
        info.tinyInteger = info.kind == ColumnKind::Bit;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // The limit of four decimals must match the one in valueOfCell, so that the announced kind
        // agrees with the values: DECIMAL(10,2) is Money, DECIMAL(10,6) is Single.
        info.kind = f.decimals <= 4 ? ColumnKind::Money : ColumnKind::Single;
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        info.kind = ColumnKind::Single;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_NEWDATE:
        info.kind = ColumnKind::DateTime;
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        info.kind = ColumnKind::Memo;
        break;
    default:
        info.kind = ColumnKind::Text;
        // The server gives the length in bytes, at four per character in utf8mb4, the session's
        // character set. A VARCHAR(50) reports 200 and yields 50; binary data counts one byte per
        // unit.
        info.definedSize = int(f.length / (f.charsetnr == kBinaryCharset ? 1 : 4));
        break;
    }
    return info;
}

// A cell as the server sent it in text form, typed by its column.
Value valueOfCell(const MYSQL_FIELD& f, const char* data, unsigned long length)
{
    // A null pointer is how the client library hands over SQL NULL; an empty string has a pointer
    // and length 0.
    if (!data)
        return Value::null();
    // Built with the explicit length, since a cell may contain zero bytes.
    const QByteArray bytes(data, qsizetype(length));
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return Value(bytes.toLongLong());
    case MYSQL_TYPE_BIT: {
        long long v = 0;
        // BIT arrives as raw bytes, highest first: 0x01 0x80 gives 1 * 256 + 128 = 384. The cast
        // prevents a byte from 0x80 up from being sign-extended and overwriting the bits already
        // gathered.
        for (char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
        return Value(v);
    }
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // Parsing as Currency keeps the decimal digits exact. A text it cannot take falls through
        // to double instead of failing the read.
        if (f.decimals <= 4) {
            if (const auto c = Currency::parse(QString::fromLatin1(bytes)))
                return Value(*c);
        }
        return Value(bytes.toDouble());
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return Value(bytes.toDouble());
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: {
        const QString text = QString::fromLatin1(bytes);
        // Cutting at 19 characters drops fractions of a second: "2024-03-05 14:07:09.250000" is
        // read as 14:07:09. A plain date has only ten characters, fails this format and is read
        // below as midnight.
        QDateTime when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            when = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        // The zero date "0000-00-00" stands for no date.
        return when.isValid() ? Value(when) : Value::null();
    }
    default:
        // Binary string types are still decoded as text; other binary cells stay raw bytes. TEXT
        // columns arrive with a BLOB type too, and it is their character set that sends them to
        // the text branch.
        if (f.charsetnr == kBinaryCharset && f.type != MYSQL_TYPE_VAR_STRING && f.type != MYSQL_TYPE_STRING)
            return Value(bytes);
        return Value(QString::fromUtf8(bytes));
    }
}

// The values of a statement's parameters, kept alive while the statement runs.
struct BoundParams {
    // The binds hold pointers into the other vectors, so those are sized once and must not grow
    // afterwards. A copy of this struct would still point into the original's storage.
    std::vector<MYSQL_BIND> binds;
    // Each vector has a slot for every parameter, used or not, so that one index serves them all.
    std::vector<QByteArray> store;
    std::vector<long long> ints;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;

    explicit BoundParams(const Params& params)
        : binds(params.size()), store(params.size()), ints(params.size()), doubles(params.size()), times(params.size())
    {
        for (size_t i = 0; i < params.size(); ++i) {
            MYSQL_BIND& b = binds[i];
            // Zeroing leaves the optional pointers null; with no length pointer, the client takes
            // the size from buffer_length.
            std::memset(&b, 0, sizeof b);
            const Value& v = params[i];
            switch (v.type()) {
            case Value::Type::Empty:
            case Value::Type::Null:
                b.buffer_type = MYSQL_TYPE_NULL;
                break;
            case Value::Type::Bool:
                ints[i] = v.toBool() ? 1 : 0;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case Value::Type::Int:
                ints[i] = v.toInt();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case Value::Type::Double:
                doubles[i] = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &doubles[i];
                break;
            case Value::Type::DateTime: {
                const QDateTime when = v.toDateTime();
                // An invalid date is sent as NULL, the counterpart of valueOfCell, which reads a
                // zero date as null.
                if (!when.isValid()) {
                    b.buffer_type = MYSQL_TYPE_NULL;
                    break;
                }
                MYSQL_TIME& t = times[i];
                // The sign and the fraction of a second stay zero, so milliseconds are not sent.
                std::memset(&t, 0, sizeof t);
                t.year = unsigned(when.date().year());
                t.month = unsigned(when.date().month());
                t.day = unsigned(when.date().day());
                t.hour = unsigned(when.time().hour());
                t.minute = unsigned(when.time().minute());
                t.second = unsigned(when.time().second());
                t.time_type = MYSQL_TIMESTAMP_DATETIME;
                b.buffer_type = MYSQL_TYPE_DATETIME;
                b.buffer = &t;
                break;
            }
            case Value::Type::Blob:
                store[i] = v.toBlob();
                b.buffer_type = MYSQL_TYPE_BLOB;
                break;
            case Value::Type::Currency:
                // Sent as decimal text, so the amount does not pass through a double and pick up
                // rounding.
                store[i] = v.toCurrency().toPlainText().toLatin1();
                b.buffer_type = MYSQL_TYPE_NEWDECIMAL;
                break;
            case Value::Type::Text:
                // Text with a NUL character is refused here, before the statement is executed.
                if (holdsNul(v.toString()))
                    throw DbError(ValueDoesNotFit, nulCharacterMessage());
                store[i] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
            }
            if (b.buffer_type == MYSQL_TYPE_STRING || b.buffer_type == MYSQL_TYPE_BLOB
                || b.buffer_type == MYSQL_TYPE_NEWDECIMAL) {
                // The pointer is taken only after the slot has its final content, since assigning
                // to a QByteArray can change where its data lies.
                b.buffer = store[i].data();
                b.buffer_length = static_cast<unsigned long>(store[i].size());
            }
        }
    }
};

// During unwinding from a silent server a statement handle is closed after its connection. The
// client library detaches open statements when the connection closes, so this order is allowed.
struct StmtCloser {
    void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
using Stmt = std::unique_ptr<MYSQL_STMT, StmtCloser>;

struct ResultFreer {
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFreer>;

// The rows of one statement, read whole: the connection stays free for the statements that
// a loop over a recordset runs.
class MariaCursor final : public RowCursor {
public:
    // The statement runs inside the constructor, so its errors appear when the cursor is opened,
    // not at the first next().
    MariaCursor(std::function<void(std::vector<FieldInfo>&, std::vector<std::vector<Value>>&)> run) : run_(std::move(run))
    {
        run_(fields_, rows_);
    }
    const std::vector<FieldInfo>& fields() const override { return fields_; }
    bool next(Value* row) override
    {
        if (at_ >= rows_.size())
            return false;
        // The caller's array must have room for as many values as fields() has entries.
        std::copy(rows_[at_].begin(), rows_[at_].end(), row);
        ++at_;
        return true;
    }
    void restart() override
    {
        // The statement is sent again, so the rows show the data as it is now. Both lists are
        // emptied first because the callback appends to them.
        fields_.clear();
        rows_.clear();
        at_ = 0;
        run_(fields_, rows_);
    }

private:
    // The callback refers to the connection, which must therefore still exist when restart() is
    // called.
    std::function<void(std::vector<FieldInfo>&, std::vector<std::vector<Value>>&)> run_;
    std::vector<FieldInfo> fields_;
    std::vector<std::vector<Value>> rows_;
    size_t at_ = 0;
};

} // namespace

// --- connection string --------------------------------------------------------------------

MariaConnectionString MariaConnectionString::parse(const QString& text)
{
    MariaConnectionString cs;
    cs.raw = text;
    // There is no quoting: a semicolon always ends an item. Unknown keys, Provider among them, are
    // passed over, and if a key is repeated the last value wins.
    for (const QString& item : text.split(u';')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        if (isKey(key, "Host") || isKey(key, "Server") || isKey(key, "Data Source"))
            cs.host = value;
        else if (isKey(key, "Socket"))
            cs.socket = value;
        else if (isKey(key, "Database") || isKey(key, "Initial Catalog"))
            cs.database = value;
        else if (isKey(key, "User ID") || isKey(key, "User") || isKey(key, "UID"))
            cs.user = value;
        else if (isKey(key, "Password") || isKey(key, "Pwd"))
            cs.password = value;
        else if (isKey(key, "Option File"))
            cs.optionFile = value;
        else if (isKey(key, "Port")) {
            bool ok = false;
            cs.port = value.toInt(&ok);
            // The range is checked here so that "70000" or "abc" is reported by its text rather
            // than surfacing as a failed connection.
            if (!ok || cs.port <= 0 || cs.port > 65535)
                throw DbError(DbError::Generic, QStringLiteral("Porta '%1' non valida.").arg(value));
        }
    }
    return cs;
}

// A string that names no provider is not taken as MariaDB.
bool isMariaConnectionString(const QString& connectionString)
{
    const QString provider = providerOf(connectionString);
    return provider.compare(QLatin1String("MariaDB"), Qt::CaseInsensitive) == 0
        || provider.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0;
}

// --- dialect ------------------------------------------------------------------------------

QString MariaDialect::quoteIdentifier(const QString& name) const
{
    // Works on a copy because replace() changes the string in place. A backtick inside the name is
    // doubled: a`b becomes `a``b`.
    QString n = name;
    return u'`' + n.replace(u'`', QStringLiteral("``")) + u'`';
}

QString MariaDialect::dateLiteral(const QDateTime& when) const
{
    // Written to the second, matching what a bound date sends.
    return u'\'' + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
}

QString MariaDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
QString MariaDialect::trueTest(bool negated) const
{
    // The positive test accepts any number other than zero, not just 1.
    return negated ? QStringLiteral(" = 0") : QStringLiteral(" <> 0");
}
QString MariaDialect::ampConcat(const QStringList& operands) const
{
    QStringList parts;
    // CONCAT returns NULL as soon as one operand is NULL; the COALESCE makes a null operand count
    // as an empty string instead.
    for (const QString& o : operands) parts << QStringLiteral("COALESCE(%1, '')").arg(o);
    return QStringLiteral("CONCAT(%1)").arg(parts.join(QStringLiteral(", ")));
}
QString MariaDialect::plusConcat(const QStringList& operands) const
{
    // Here the operands go in bare, so one NULL makes the whole result NULL, unlike ampConcat.
    return QStringLiteral("CONCAT(%1)").arg(operands.join(QStringLiteral(", ")));
}
QString MariaDialect::limitClause(long long rows) const
{
    return QStringLiteral(" LIMIT %1").arg(rows);
}
QString MariaDialect::functionName(const QString&) const
{
    // The answer is the empty string whatever function is asked about.
    return QString();
}
QString MariaDialect::parameter(int) const
{
    // The marks have no numbers, so values are matched purely by order and the index is unused.
    return QStringLiteral("?");
}

// --- connection ---------------------------------------------------------------------------

MariaConnection::MariaConnection(const QString& connectionString) : cs_(MariaConnectionString::parse(connectionString))
{
    connect();
}

void MariaConnection::connect()
{
    // The options must be set between mysql_init and the connection attempt. This function is
    // called by the constructor and by renewIfLost, and leaves conn_ null whenever it throws.
    conn_ = mysql_init(nullptr);
    if (!conn_)
        throw DbError(DbError::Generic, QStringLiteral("Memoria insufficiente per la connessione a MariaDB."));
    const unsigned int timeout = 10;
    mysql_optionsv(conn_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Text is converted as UTF-8 throughout, and fieldInfoOf divides by four on the strength of
    // this setting.
    mysql_optionsv(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The statements go through the client's non-blocking calls, so that a silent server is
    // noticed (awaited).
    mysql_optionsv(conn_, MYSQL_OPT_NONBLOCK, nullptr);
    if (!reach(conn_)) {
        // The code and the message belong to the handle, so they are copied out before it is
        // closed.
        const unsigned int code = mysql_errno(conn_);
        const QString message = QString::fromUtf8(mysql_error(conn_));
        mysql_close(conn_);
        conn_ = nullptr;
        throw DbError(code == ER_BAD_DB_ERROR ? DbError::FileNotFound : DbError::Generic,
            QStringLiteral("Connessione al server MariaDB non riuscita: ") + message);
    }
    // A bounded wait for row locks: a busy database is reported, as on the other engines.
    try {
        // Uses runText because it does not call renewIfLost; executeEngine would, and would come
        // back here while a renewal is under way.
        runText(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(kLockWaitSeconds));
    } catch (...) {
        // When the constructor throws, the destructor does not run, so the handle is closed here.
        // It may already be null if the wait for the server gave the session up; mysql_close
        // accepts that.
        mysql_close(std::exchange(conn_, nullptr));
        lost_ = false;
        throw;
    }
}

bool MariaConnection::reach(st_mysql* session) const
{
    // Takes the session as an argument so that the main connection and the short-lived one in
    // endOnServer log in with the same settings.
    const QByteArray optionFile = cs_.optionFile.toLocal8Bit();
    if (!optionFile.isEmpty()) {
        mysql_optionsv(session, MYSQL_READ_DEFAULT_FILE, optionFile.constData());
        mysql_optionsv(session, MYSQL_READ_DEFAULT_GROUP, "client");
    }
    // These arrays keep the converted bytes alive until the connect call returns, since only
    // pointers are passed.
    const QByteArray host = cs_.host.toUtf8(), user = cs_.user.toUtf8(), password = cs_.password.toUtf8(),
                     db = cs_.database.toUtf8(), socket = cs_.socket.toLocal8Bit();
    // Empty settings are passed as null, which leaves them to the option file or to the client's
    // defaults. CLIENT_FOUND_ROWS makes an UPDATE count the rows it matched: setting a value a row
    // already has counts 1, not 0.
    return mysql_real_connect(session, host.isEmpty() ? nullptr : host.constData(), user.isEmpty() ? nullptr : user.constData(),
               cs_.password.isEmpty() ? nullptr : password.constData(), db.isEmpty() ? nullptr : db.constData(),
               unsigned(cs_.port), socket.isEmpty() ? nullptr : socket.constData(), CLIENT_FOUND_ROWS)
        != nullptr;
}

// The server does not look at a session's socket while its statement runs (a long read, a wait
// for a lock): the statement given up would run on, holding its locks, and the session with it.
// A session of its own ends it there, with a second to connect and a second to answer; a server
// that does not leaves the session to end when the server meets its closed socket.
void MariaConnection::endOnServer(unsigned long thread, std::chrono::steady_clock::time_point sent) const
{
    // Best effort: a failure at any step just ends the attempt, and nothing is reported to the
    // caller.
    MYSQL* side = mysql_init(nullptr);
    if (!side)
        return;
    const unsigned int second = 1;
    // The calls on this session are the blocking ones, so these timeouts are what bounds them.
    mysql_optionsv(side, MYSQL_OPT_CONNECT_TIMEOUT, &second);
    mysql_optionsv(side, MYSQL_OPT_READ_TIMEOUT, &second);
    mysql_optionsv(side, MYSQL_OPT_WRITE_TIMEOUT, &second);
    // A server started again meanwhile gives its sessions the numbers from the first: the
    // session is ended only where the server has run since before the call was sent, so that
    // it is ours. The time since then counts every wait, the question's on the screen with the
    // silences, and is read after the server's answer. The server's uptime is a difference of
    // whole seconds of its clock, up to a second more than it has run: a second less is sure.
    static const QByteArray uptime = "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'UPTIME'";
    if (reach(side) && mysql_real_query(side, uptime.constData(), static_cast<unsigned long>(uptime.size())) == 0) {
        // Stays -1 when no uptime could be read, and then nothing is killed.
        long long up = -1;
        if (MYSQL_RES* r = mysql_store_result(side)) {
            if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0])
                up = QByteArray(row[0]).toLongLong();
            mysql_free_result(r);
        }
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        // With 45 seconds since the call, an uptime of 60 gives 59000 >= 45000 and the session is
        // killed. An uptime of 20 gives 19000, so the server has restarted and the number may
        // belong to someone else.
        if (up >= 1 && (up - 1) * 1000 >= since.count()) {
            const QByteArray kill = "KILL CONNECTION " + QByteArray::number(qulonglong(thread));
            mysql_real_query(side, kill.constData(), static_cast<unsigned long>(kill.size()));
        }
    }
    mysql_close(side);
}

// A session the server ended is replaced before the next statement, unless it held what a new
// one would lack (a transaction, a server lock). One try for each statement: a server still
// away fails this command alone, and the next one tries again.
void MariaConnection::renewIfLost()
{
    // Two states ask for a new session: one already given up (renewal_) and one still open but
    // marked lost. With a transaction or locks pending nothing is renewed, so the statement fails
    // instead of running without them.
    if ((!renewal_ && !(conn_ && lost_)) || inTransaction() || !counterLocks_.empty())
        return;
    if (conn_)
        mysql_close(std::exchange(conn_, nullptr));
    lost_ = false;
    // Set before connecting and cleared only on success: if connect() throws, the mark stays and
    // the next statement tries again.
    renewal_ = true;
    connect();
    renewal_ = false;
}

// The server's locks went with a lost session; a live one gives them back.
void MariaConnection::transactionEnded()
{
    // Releasing on a lost session would mean sending statements that can only fail, so the list is
    // just forgotten.
    if (lost_ || !conn_)
        counterLocks_.clear();
    else
        releaseCounterLocks();
}

MariaConnection::~MariaConnection()
{
    close();
}

std::unique_ptr<MariaConnection> MariaConnection::createDatabase(const QString& connectionString)
{
    const MariaConnectionString cs = MariaConnectionString::parse(connectionString);
    {
        // The database is left out of the first login because it does not exist yet, and naming it
        // would make the connection fail.
        QStringList withoutDb;
        for (const QString& item : connectionString.split(u';')) {
            const QString key = item.section(u'=', 0, 0).trimmed();
            if (!isKey(key, "Database") && !isKey(key, "Initial Catalog"))
                withoutDb << item;
        }
        MariaConnection admin(withoutDb.join(u';'));
        // There is no IF NOT EXISTS: a database already present raises an error, which errorNumber
        // turns into TableExists.
        admin.runText(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                          .arg(admin.dialect().quoteIdentifier(cs.database)));
    }
    // The administrative session is closed by the end of the block above, before this one logs in
    // with the full string.
    return std::make_unique<MariaConnection>(connectionString);
}

// The session is ended; the next statement connects again, once the server answers.
void MariaConnection::giveUpSession(std::chrono::steady_clock::time_point sent)
{
    // The thread number has to be read first, as closing the handle frees it.
    const unsigned long thread = mysql_thread_id(conn_);
    mysql_close(std::exchange(conn_, nullptr));
    endOnServer(thread, sent);
    lost_ = false;
    // This mark separates a session given up from a connection closed on purpose; only the former
    // is opened again.
    renewal_ = true;
    counterLocks_.clear(); // the session's locks went with it
    sessionGivenUp();
}

void MariaConnection::close()
{
    if (conn_)
        mysql_close(conn_);
    // A session given up counts as open here, although its handle is null. A second call to
    // close() finds neither and does not mark again.
    if (conn_ || renewal_)
        markClosed();
    conn_ = nullptr;
    lost_ = false;
    // Without this, the next statement would reopen a connection the caller has closed.
    renewal_ = false;
    counterLocks_.clear();
}

void MariaConnection::requireOpen(const QString& sql) const
{
    // Call this after renewIfLost, which may still supply a session. The statement's text serves
    // only the error.
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
}

// Translates a code and, in passing, records that the session is gone. It does not reconnect: that
// is left to renewIfLost at the next statement.
int MariaConnection::noted(unsigned int code) const
{
    // Server gone or lost (2006, 2013, 2055), the session killed (1927), ended as idle (4031) or
    // by a shutdown (1053).
    if (code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 4031 || code == 1053)
        lost_ = true;
    return errorNumber(code);
}

// Always throws. It reads the handle's last error, so no other client call may come between the
// failure and this one.
void MariaConnection::fail(const QString& sql) const
{
    throw DbError(noted(mysql_errno(conn_)), QString::fromUtf8(mysql_error(conn_)), sql);
}

// Drives one non-blocking client call to its end: start() returns the events it waits for, or 0
// when done, and cont() resumes it with those that came. The result is the call's own return
// value, so ordinary errors are left to the caller; only a closed connection or a silent server
// throws from here.
template <class Ret, class Start, class Cont>
Ret MariaConnection::awaited(const Start& start, const Cont& cont, const QString& sql)
{
    requireOpen(sql);
    Ret ret{};
    // Taken before the call is sent, because endOnServer compares it with the server's uptime.
    const auto sent = std::chrono::steady_clock::now();
    int status = start(&ret);
    long long waited = 0;
    while (status) {
        short events = 0;
        if (status & MYSQL_WAIT_READ)
            events |= POLLIN;
        if (status & MYSQL_WAIT_WRITE)
            events |= POLLOUT;
        if (status & MYSQL_WAIT_EXCEPT)
            events |= POLLPRI;
        // Zero means the wait was given up. The count of time waited is kept across the turns of
        // the loop.
        const short came = awaitServer(int(mysql_get_socket(conn_)), events, waited);
        if (!came) {
            // The call is taken to its end on the socket shut, where it fails at once; the
            // server ends the session, and its transaction, as it meets the closed socket.
            ::shutdown(int(mysql_get_socket(conn_)), SHUT_RDWR);
            while (status) status = cont(&ret, MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
            // After this conn_ is null, so code that catches the error must not use the handle.
            giveUpSession(sent);
            throw serverSilentError(waited, sql);
        }
        int ready = 0;
        // A hang-up or socket error is passed on as readable, so that the client library meets the
        // failure itself and sets its error code.
        if (came & (POLLIN | POLLHUP | POLLERR))
            ready |= MYSQL_WAIT_READ;
        if (came & POLLOUT)
            ready |= MYSQL_WAIT_WRITE;
        if (came & POLLPRI)
            ready |= MYSQL_WAIT_EXCEPT;
        status = cont(&ret, ready);
    }
    return ret;
}

// Zero means success. The bytes of q must stay alive until the call returns, since the client
// reads them as it sends.
int MariaConnection::realQuery(const QByteArray& q, const QString& sql)
{
    return awaited<int>(
        [&](int* r) { return mysql_real_query_start(r, conn_, q.constData(), static_cast<unsigned long>(q.size())); },
        [&](int* r, int ready) { return mysql_real_query_cont(r, conn_, ready); }, sql);
}

// Null has two meanings, a statement without a result set or a failure; mysql_errno tells them
// apart.
MYSQL_RES* MariaConnection::storeResult(const QString& sql)
{
    return awaited<MYSQL_RES*>([&](MYSQL_RES** r) { return mysql_store_result_start(r, conn_); },
        [&](MYSQL_RES** r, int ready) { return mysql_store_result_cont(r, conn_, ready); }, sql);
}

// Returns 0 when another result follows, -1 when there are no more, and a positive number on an
// error.
int MariaConnection::nextResult(const QString& sql)
{
    return awaited<int>([&](int* r) { return mysql_next_result_start(r, conn_); },
        [&](int* r, int ready) { return mysql_next_result_cont(r, conn_, ready); }, sql);
}

int MariaConnection::stmtPrepare(MYSQL_STMT* stmt, const QByteArray& q, const QString& sql)
{
    return awaited<int>(
        [&](int* r) { return mysql_stmt_prepare_start(r, stmt, q.constData(), static_cast<unsigned long>(q.size())); },
        [&](int* r, int ready) { return mysql_stmt_prepare_cont(r, stmt, ready); }, sql);
}

int MariaConnection::stmtExecute(MYSQL_STMT* stmt, const QString& sql)
{
    return awaited<int>([&](int* r) { return mysql_stmt_execute_start(r, stmt); },
        [&](int* r, int ready) { return mysql_stmt_execute_cont(r, stmt, ready); }, sql);
}

// Brings all rows to the client, which leaves the connection free for other statements while the
// rows are fetched.
int MariaConnection::stmtStoreResult(MYSQL_STMT* stmt, const QString& sql)
{
    return awaited<int>([&](int* r) { return mysql_stmt_store_result_start(r, stmt); },
        [&](int* r, int ready) { return mysql_stmt_store_result_cont(r, stmt, ready); }, sql);
}

// Sends a statement as text and throws away any rows. It does not renew a lost session, so callers
// other than connect() do that first when they need it.
MariaConnection::TextRun MariaConnection::runText(const QString& sql)
{
    requireOpen(sql);
    const QByteArray q = sql.toUtf8();
    if (realQuery(q, sql) != 0)
        fail(sql);
    // The temporary owner frees the result at once; a statement without rows gives null, which is
    // not freed.
    Result(storeResult(sql));
    // What the statement did, before the look for further results resets it.
    const TextRun done{static_cast<long long>(mysql_affected_rows(conn_)), static_cast<long long>(mysql_insert_id(conn_)),
        mysql_warning_count(conn_)};
    // Every result of the statement is consumed, so that the connection is free again.
    while (nextResult(sql) == 0) Result(storeResult(sql));
    // The loop stops both at the end of the results and on an error, so the error number decides
    // which it was.
    if (mysql_errno(conn_) != 0)
        fail(sql);
    return done;
}

std::unique_ptr<RowCursor> MariaConnection::openCursor(const QString& engineSql, const Params& params)
{
    renewIfLost();
    requireOpen(engineSql);
    // The statement and its parameters are captured by value because the cursor may run this again
    // long after openCursor has returned.
    auto run = [this, engineSql, params](std::vector<FieldInfo>& fields, std::vector<std::vector<Value>>& rows) {
        // The first run follows directly on the check above, but a later restart() may find the
        // session lost in the meantime.
        renewIfLost();
        requireOpen(engineSql);
        const QByteArray q = engineSql.toUtf8();
        if (params.empty()) {
            if (realQuery(q, engineSql) != 0)
                fail(engineSql);
            Result res(storeResult(engineSql));
            if (!res) {
                // No result and no error means a statement that returns no rows: the cursor stays
                // without fields.
                if (mysql_errno(conn_) != 0)
                    fail(engineSql);
                return;
            }
            const unsigned int n = mysql_num_fields(res.get());
            MYSQL_FIELD* f = mysql_fetch_fields(res.get());
            for (unsigned int i = 0; i < n; ++i) fields.push_back(fieldInfoOf(f[i]));
            while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
                // The lengths belong to the current row only and must be read again after each
                // fetch.
                const unsigned long* lengths = mysql_fetch_lengths(res.get());
                std::vector<Value> values(n);
                for (unsigned int i = 0; i < n; ++i) values[i] = valueOfCell(f[i], row[i], lengths[i]);
                rows.push_back(std::move(values));
            }
            // The count is saved before the further results reset it, while SHOW WARNINGS can only
            // be sent once they are consumed.
            const unsigned int warnings = mysql_warning_count(conn_);
            while (nextResult(engineSql) == 0) Result(storeResult(engineSql));
            noteWarnings(warnings);
            return;
        }
        Stmt stmt(mysql_stmt_init(conn_));
        if (!stmt || stmtPrepare(stmt.get(), q, engineSql) != 0)
            throw DbError(noted(mysql_stmt_errno(stmt.get())), QString::fromUtf8(mysql_stmt_error(stmt.get())), engineSql);
        BoundParams bound(params);
        // The client reads as many binds as the statement has marks, so a shorter list would be
        // read past its end. The count is compared before binding.
        if (mysql_stmt_param_count(stmt.get()) != params.size())
            throw DbError(DbError::SyntaxError, QStringLiteral("Numero di parametri errato."), engineSql);
        auto stmtFail = [&] {
            throw DbError(noted(mysql_stmt_errno(stmt.get())), QString::fromUtf8(mysql_stmt_error(stmt.get())), engineSql);
        };
        if (mysql_stmt_bind_param(stmt.get(), bound.binds.data()) || stmtExecute(stmt.get(), engineSql))
            stmtFail();
        // Null here means that the statement returns no rows. Otherwise the field data belongs to
        // this object, which must live as long as f is used.
        Result meta(mysql_stmt_result_metadata(stmt.get()));
        if (!meta) {
            noteWarnings(unsigned(mysql_stmt_warning_count(stmt.get())));
            return;
        }
        const unsigned int n = mysql_num_fields(meta.get());
        MYSQL_FIELD* f = mysql_fetch_fields(meta.get());
        for (unsigned int i = 0; i < n; ++i) fields.push_back(fieldInfoOf(f[i]));
        // Every column read as text into a growing buffer, then typed as the text protocol does.
        std::vector<MYSQL_BIND> out(n);
        // The buffers stay at 64 bytes for the whole read. A cell of 200 bytes reports its full
        // length, 200 > 64, and is fetched again below into an array of its own.
        std::vector<QByteArray> buffers(n, QByteArray(64, '\0'));
        std::vector<unsigned long> lengths(n);
        // my_bool elements have addresses of their own to hand to the client, which those of a
        // vector<bool> do not.
        std::vector<my_bool> nulls(n), errors(n);
        for (unsigned int i = 0; i < n; ++i) {
            std::memset(&out[i], 0, sizeof out[i]);
            out[i].buffer_type = MYSQL_TYPE_STRING;
            out[i].buffer = buffers[i].data();
            out[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
            out[i].length = &lengths[i];
            out[i].is_null = &nulls[i];
            out[i].error = &errors[i];
        }
        if (mysql_stmt_bind_result(stmt.get(), out.data()) || stmtStoreResult(stmt.get(), engineSql))
            stmtFail();
        for (;;) {
            // A truncated row returns a code of its own, neither 1 nor MYSQL_NO_DATA, and goes on
            // as a normal row, since oversized cells are read again.
            const int rc = mysql_stmt_fetch(stmt.get());
            if (rc == MYSQL_NO_DATA)
                break;
            if (rc == 1)
                stmtFail();
            std::vector<Value> values(n);
            for (unsigned int i = 0; i < n; ++i) {
                // Tested before the length, which has no meaning for a null cell.
                if (nulls[i]) {
                    values[i] = Value::null();
                    continue;
                }
                QByteArray cell;
                if (lengths[i] > out[i].buffer_length) {
                    cell = QByteArray(qsizetype(lengths[i]), '\0');
                    MYSQL_BIND whole;
                    std::memset(&whole, 0, sizeof whole);
                    whole.buffer_type = MYSQL_TYPE_STRING;
                    whole.buffer = cell.data();
                    whole.buffer_length = lengths[i];
                    // Offset 0 reads the cell from its start, so the part already in the small
                    // buffer is not joined on.
                    if (mysql_stmt_fetch_column(stmt.get(), &whole, i, 0))
                        stmtFail();
                } else {
                    // Only lengths[i] bytes count: the buffer is reused for every row and may
                    // still hold the tail of a longer value before it.
                    cell = QByteArray(buffers[i].constData(), qsizetype(lengths[i]));
                }
                values[i] = valueOfCell(f[i], cell.constData(), static_cast<unsigned long>(cell.size()));
            }
            rows.push_back(std::move(values));
        }
        // The rows are already stored on the client, so SHOW WARNINGS can be sent although the
        // statement is still open.
        noteWarnings(unsigned(mysql_stmt_warning_count(stmt.get())));
    };
    return std::make_unique<MariaCursor>(run);
}

// Runs a statement for its effect and returns the affected rows. newId may be null; if given, it
// receives the generated key, or 0 if the statement made none.
long long MariaConnection::executeEngine(const QString& engineSql, const Params& params, long long* newId)
{
    renewIfLost();
    requireOpen(engineSql);
    if (params.empty()) {
        const TextRun done = runText(engineSql);
        if (newId)
            *newId = done.insertId;
        noteWarnings(done.warnings);
        return done.affected;
    }
    const QByteArray q = engineSql.toUtf8();
    Stmt stmt(mysql_stmt_init(conn_));
    BoundParams bound(params);
    // The steps stop at the first failure, and their order matters: the parameter count must be
    // known to match before the values are bound.
    if (!stmt || stmtPrepare(stmt.get(), q, engineSql) != 0 || mysql_stmt_param_count(stmt.get()) != params.size()
        || mysql_stmt_bind_param(stmt.get(), bound.binds.data()) || stmtExecute(stmt.get(), engineSql) != 0) {
        // Every other step leaves an error number on the statement, so a zero here means that the
        // parameter count did not match.
        if (stmt && mysql_stmt_errno(stmt.get()) == 0)
            throw DbError(DbError::SyntaxError, QStringLiteral("Numero di parametri errato."), engineSql);
        throw DbError(noted(stmt ? mysql_stmt_errno(stmt.get()) : mysql_errno(conn_)),
            QString::fromUtf8(stmt ? mysql_stmt_error(stmt.get()) : mysql_error(conn_)), engineSql);
    }
    if (newId)
        *newId = static_cast<long long>(mysql_stmt_insert_id(stmt.get()));
    const auto affected = static_cast<long long>(mysql_stmt_affected_rows(stmt.get()));
    noteWarnings(unsigned(mysql_stmt_warning_count(stmt.get())));
    return affected;
}

// The server keeps the warnings of the last statement alone: they are read at once.
void MariaConnection::noteWarnings(unsigned int count)
{
    // With no warnings the extra trip to the server is saved. Once the list is full, further
    // warnings are dropped until takeWarnings empties it.
    if (count == 0 || warnings_.size() >= kWarningsKept)
        return;
    static const QByteArray show("SHOW WARNINGS");
    // Goes straight to realQuery, since executeEngine would call back here for this statement's
    // own warnings. An error answer is ignored: the statement itself has already succeeded.
    if (realQuery(show, QString::fromLatin1(show)) != 0)
        return;
    Result res(storeResult(QString::fromLatin1(show)));
    if (!res || mysql_num_fields(res.get()) < 3)
        return;
    while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
        // Tested at each row too, because a single statement can bring more warnings than there is
        // room for.
        if (warnings_.size() >= kWarningsKept)
            break;
        warnings_.push_back({QByteArray(row[1] ? row[1] : "0").toLongLong(), QString::fromUtf8(row[2] ? row[2] : "")});
    }
}

std::vector<ServerWarning> MariaConnection::takeWarnings()
{
    // Hands over the list and leaves an empty one, so each warning is delivered once and there is
    // room for new ones.
    return std::exchange(warnings_, {});
}

long long MariaConnection::execute(const QString& sql, const Params& params)
{
    return executeEngine(sql, params, nullptr);
}

std::unique_ptr<Recordset> MariaConnection::openRecordset(const QString& sql, CursorType cursor, const Params& params)
{
    return recordsetOver(sql, cursor, params);
}

long long MariaConnection::insertGetId(const QString& insertSql, const Params& params)
{
    long long id = 0;
    // For an INSERT of several rows the server reports the key generated for the first.
    executeEngine(insertSql, params, &id);
    return id;
}

void MariaConnection::runTransactionStatement(const QString& engineSql)
{
    // While a transaction is open this does nothing, so a COMMIT on a lost session fails instead
    // of appearing to succeed on a new one that has nothing to commit.
    renewIfLost();
    runText(engineSql);
}

// A named server lock held to the end of the transaction: the server's locks outlive a
// commit, so the connection gives them back itself.
void MariaConnection::lockCounter(const QString& counter)
{
    // Lowered so that "Orders" and "orders" take the same lock.
    const QString name = QStringLiteral("fixora.") + counter.toLower();
    // The server counts repeated GET_LOCK calls by one session and would want as many releases;
    // asking only once keeps one release enough.
    if (counterLocks_.contains(name))
        return;
    const Value got = scalar(QStringLiteral("SELECT GET_LOCK(?, ?)"), {name, kLockWaitSeconds});
    // GET_LOCK answers 1 when the lock is obtained, 0 when the wait runs out and NULL on an error.
    if (got.isNull() || got.toInt() != 1)
        throw DbError(DbError::Busy, QStringLiteral("Il contatore %1 è bloccato da un'altra postazione.").arg(counter));
    // Recorded only once granted, so releaseCounterLocks gives back nothing that is not held. A
    // name in this list also keeps renewIfLost from replacing the session.
    counterLocks_ << name;
}

void MariaConnection::releaseCounterLocks()
{
    // The list is emptied before the first release, so names do not linger in it if one of the
    // calls throws.
    for (const QString& name : std::exchange(counterLocks_, {})) scalar(QStringLiteral("SELECT RELEASE_LOCK(?)"), {name});
}

Catalog& MariaConnection::catalog()
{
    // Created at first use and kept. It goes through this object rather than the client handle, so
    // it stays usable after a reconnection.
    if (!catalog_)
        catalog_ = mariaCatalog(*this);
    return *catalog_;
}

// Copies and maintenance of a MariaDB database belong to the server's own tools
// (mariadb-dump, mariadb-check); the layer does not stand in for them.
void MariaConnection::copyTo(const QString&)
{
    throw DbError(DbError::NotSupported, QStringLiteral("La copia di un database MariaDB si fa con mariadb-dump."));
}

void MariaConnection::compact()
{
    throw DbError(DbError::NotSupported, QStringLiteral("La compattazione di un database MariaDB si fa con mariadb-check."));
}

void MariaConnection::rebuildIndexes()
{
    // Relies on compact() to throw, so the caller gets the message that points to mariadb-check.
    compact();
}

bool MariaConnection::integrityCheck()
{
    compact();
    // Not reached, since compact() throws; it is there because the function must return a value.
    return false;
}

std::unique_ptr<Connection> openMariaConnection(const QString& connectionString, bool create)
{
    // With create set, an existing database is an error rather than being opened.
    if (create)
        return MariaConnection::createDatabase(connectionString);
    return std::make_unique<MariaConnection>(connectionString);
}

} // namespace fx::db
