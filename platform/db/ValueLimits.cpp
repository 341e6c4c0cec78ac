#include "platform/db/ValueLimits.h"

#include "platform/db/DbError.h"
#include "platform/db/EngineConnection.h"
#include "platform/db/LockWait.h"
#include "platform/db/PgDialect.h"
#include "platform/types/ItalianFormat.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace fx::db {

namespace {

// A double PostgreSQL's real takes: not past the float range (it would become infinite) and
// not so small that it would become 0.
constexpr double SingleOverflow = 3.4028235677973366e38; // 2^128 - 2^103: rounds to infinity
constexpr double SingleUnderflow = 7.006492321624085e-46; // half the least float: rounds to 0

const QLatin1String Prefix("limiti_");

// How long the making of a table's checks waits for its lock on PostgreSQL (see enforceLimits).
constexpr int ChecksLockWaitMs = 250;

// A text's length as the engines count it: in characters, a pair of UTF-16 surrogates one.
qsizetype characters(const QString& text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

QString grouped(long long v)
{
    return italian::format(double(v), QStringLiteral("#,##0"));
}

QString sqlText(const QString& text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

QString moneyMessage(const ColumnLimits& c)
{
    return numberOutOfRangeMessage(
        c.table, c.column, QStringLiteral("-99.999.999.999,9999"), QStringLiteral("99.999.999.999,9999"));
}

QString singleMessage(const ColumnLimits& c)
{
    return numberOutOfRangeMessage(c.table, c.column, QStringLiteral("-3,4E+38"), QStringLiteral("3,4E+38"));
}

// The condition, in the engine's SQL, under which the new value of the column does not fit;
// none when every value fits by the engine's own type. Written for the cost per row: SQLite
// runs them on every row written.
struct Condition {
    QString test;
    QString message;
    // A narrower refusal among those of test, told by its own message.
    QString narrower = {};
    QString narrowerMessage = {};
};

// SQLite: a text or a blob is above every number, so "v NOT BETWEEN min AND max" (v read once)
// refuses them too. A fraction (or a whole number past 64 bits, kept as real) in a whole-number
// column makes the sum of the row's whole numbers a real: only then is each compared with its
// whole part (see sqliteStatements), a test a column would cost as much as the range's. A single
// keeps infinity, as PostgreSQL's real does. In a text column Null and the empty text stop at the
// first comparison; a blob, above every text, is refused. A text's bytes bound its characters
// from above, so length() (which copies a bound text to end it with NUL) is reached only by a text
// longer in bytes than its column's size; it stops at a NUL, so such a text holding one is
// refused too. A NUL in a text within its size is refused by the layer alone: looking for it in
// every text written (instr) would cost the engine about as much again as all the other checks.
std::optional<Condition> sqliteCondition(const ColumnLimits& c)
{
    const QString v = QStringLiteral("NEW.") + quoted(c.column);
    switch (c.kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
    case ColumnKind::Bit:
        return Condition{QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(v).arg(c.whole.minimum).arg(c.whole.maximum),
            numberOutOfRangeMessage(c.table, c.column, grouped(c.whole.minimum), grouped(c.whole.maximum))};
    case ColumnKind::Money:
        return Condition{
            QStringLiteral("%1 NOT BETWEEN -%2 AND %2").arg(v, number(std::nextafter(MoneyLimit, 0.0))), moneyMessage(c)};
    case ColumnKind::Single:
        return Condition{QStringLiteral("((%1 NOT BETWEEN -%2 AND %2 AND %1 <> 9e999 AND %1 <> -9e999) OR (%1 <> 0 AND %1 "
                                        "BETWEEN -%3 AND %3))")
                             .arg(v, number(std::nextafter(SingleOverflow, 0.0)), number(SingleUnderflow)),
            singleMessage(c)};
    case ColumnKind::Text:
        if (c.size > 0)
            return Condition{QStringLiteral("(%1 > '' AND (%1 >= x'' OR (length(CAST(%1 AS BLOB)) > %2 AND (length(%1) > %2 OR "
                                            "instr(%1, char(0)) > 0))))")
                                 .arg(v)
                                 .arg(c.size),
                textTooLongMessage(c.table, c.column, c.size), QStringLiteral("%1 >= x''").arg(v),
                notTextMessage(c.table, c.column)};
        return std::nullopt;
    case ColumnKind::DateTime:
    case ColumnKind::Memo:
        return std::nullopt;
    }
    return std::nullopt;
}

// PostgreSQL's own types refuse the numbers: what is left is the texts' size and the ranges the
// schema holds narrower than the type.
std::optional<Condition> pgCondition(const ColumnLimits& c, bool narrowed)
{
    const QString v = QStringLiteral("NEW.") + PgDialect::identifier(c.column);
    if (c.kind == ColumnKind::Text && c.size > 0)
        return Condition{
            QStringLiteral("char_length(%1) > %2").arg(v).arg(c.size), textTooLongMessage(c.table, c.column, c.size)};
    if (c.kind == ColumnKind::Money)
        return Condition{QStringLiteral("abs(%1) >= %2").arg(v, number(MoneyLimit)), moneyMessage(c)};
    if (narrowed)
        return Condition{QStringLiteral("(%1 < %2 OR %1 > %3)").arg(v).arg(c.whole.minimum).arg(c.whole.maximum),
            numberOutOfRangeMessage(c.table, c.column, grouped(c.whole.minimum), grouped(c.whole.maximum))};
    return std::nullopt;
}

bool checkedOn(Engine engine, const ColumnLimits& c, bool narrowed)
{
    switch (c.kind) {
    case ColumnKind::Text:
        return c.size > 0;
    case ColumnKind::Money:
        return true;
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
    case ColumnKind::Bit:
    case ColumnKind::Single:
        return engine == Engine::SQLite || narrowed;
    case ColumnKind::DateTime:
    case ColumnKind::Memo:
        return false;
    }
    return false;
}

using Checked = CheckedColumn;

// The columns of the table that the engine's checks test, with their limits.
std::vector<Checked> checkedColumns(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    std::vector<Checked> out;
    if (engine == Engine::MariaDB)
        return out;
    for (const ColumnDef& def : table.columns) {
        Checked k{ColumnLimits::of(table.name, def)};
        for (const NarrowColumn& n : narrower)
            if (k.limits.isWhole() && n.column.compare(def.name, Qt::CaseInsensitive) == 0) {
                k.limits.whole = n.range;
                k.narrowed = true;
            }
        if (checkedOn(engine, k.limits, k.narrowed))
            out.push_back(std::move(k));
    }
    return out;
}

// FNV-1a, alike on every workstation.
QString hashOf(const QString& d)
{
    std::uint32_t h = 2166136261u;
    for (const QChar ch : d) {
        h ^= ch.unicode();
        h *= 16777619u;
    }
    return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0'));
}

// The mark in the checks' names: what they check (the form of the engine's checks, then each column's
// name, kind, size and range), never the text of their messages, so that two builds of the same
// description keep each other's checks.
QString mark(Engine engine, const QString& table, const std::vector<Checked>& columns)
{
    QString d = checksForm(engine) + u'|' + table;
    for (const Checked& k : columns) {
        d += u'|';
        d += k.limits.column;
        d += u':';
        d += QString::number(int(k.limits.kind));
        d += u':';
        d += QString::number(k.limits.kind == ColumnKind::Text ? k.limits.size : 0);
        if (k.limits.isWhole()) {
            d += u':';
            d += QString::number(k.limits.whole.minimum);
            d += u':';
            d += QString::number(k.limits.whole.maximum);
        }
    }
    return hashOf(d);
}

QStringList namesOf(Engine engine, const QString& table, const std::vector<Checked>& columns)
{
    if (columns.empty())
        return {};
    const QString m = mark(engine, table, columns);
    if (engine == Engine::SQLite)
        return {Prefix + table + QStringLiteral("_ins_") + m, Prefix + table + QStringLiteral("_upd_") + m};
    return {(Prefix + table + u'_' + m).toLower()};
}

// The statements that make the checks named names. worded false puts one text in place of every
// message: the statements as the form of the checks sees them.
QStringList sqliteStatements(const QString& table, const std::vector<Checked>& columns, const QStringList& names, bool worded)
{
    QStringList onInsert, onUpdate, updated, whole, wholeOnInsert, wholeOnUpdate;
    for (const Checked& k : columns) {
        const std::optional<Condition> c = sqliteCondition(k.limits);
        if (!c)
            continue;
        const QString v = QStringLiteral("NEW.") + quoted(k.limits.column);
        const auto refusal = [&](const QString& message) {
            return QStringLiteral("RAISE(ABORT, %1)").arg(sqlText(worded ? message : QStringLiteral("?")));
        };
        const QString raise = QStringLiteral(" THEN ")
            + (c->narrower.isEmpty() ? refusal(c->message)
                                     : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
                                           .arg(c->narrower, refusal(c->narrowerMessage), refusal(c->message)));
        // An update is checked on what it changes, and only when it sets a checked column. The
        // value is tested first: only one that does not fit is compared with the old one, byte
        // for byte (a text column's NOCASE would take a change of case for no change).
        const QString changed = QStringLiteral(" AND %1 IS NOT OLD.%2 COLLATE BINARY").arg(v, quoted(k.limits.column));
        onInsert << QStringLiteral("WHEN ") + c->test + raise;
        onUpdate << QStringLiteral("WHEN ") + c->test + changed + raise;
        updated << quoted(k.limits.column);
        // The key takes whole numbers alone; a yes/no is tested on its range only (a fraction in
        // it reads as yes, as any number but 0 does).
        if (k.limits.kind == ColumnKind::Integer) {
            const QString fraction = QStringLiteral("WHEN CAST(%1 AS INTEGER) <> %1").arg(v);
            whole << v;
            wholeOnInsert << fraction + raise;
            wholeOnUpdate << fraction + changed + raise;
        }
    }
    if (!whole.isEmpty()) {
        // A Null among them makes the sum Null, and each is compared.
        const QString sum
            = QStringLiteral("WHEN typeof(%1) <> 'integer' THEN CASE %2 END").arg(whole.join(QStringLiteral(" + ")));
        onInsert << sum.arg(wholeOnInsert.join(u' '));
        onUpdate << sum.arg(wholeOnUpdate.join(u' '));
    }
    return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN SELECT CASE %3 END; END")
                .arg(quoted(names[0]), quoted(table), onInsert.join(u' ')),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN SELECT CASE %4 END; END")
            .arg(quoted(names[1]), updated.join(QStringLiteral(", ")), quoted(table), onUpdate.join(u' '))};
}

QString pgFunction(const QString& table)
{
    return PgDialect::identifier(Prefix + table);
}

// One trigger function a table. A row whose every value fits is let through by one test of all
// its columns, a single expression that the server prepares once a transaction; only a row that
// fails it meets the column-by-column tests, which let an update keep a value it does not change
// and name the column. A WHEN clause on the trigger would spare the call, but the server
// prepares it again for every statement, which made a single-row save dearer.
// What the checks test, kept on PostgreSQL in their function's comment so that a change of a
// column can make them again over what they tested (remakeChecks): a line a column, its name,
// kind, size, range and whether the schema holds it narrower, tab-separated.
QString description(const std::vector<Checked>& columns)
{
    QStringList lines;
    for (const Checked& k : columns)
        lines << QStringList{k.limits.column, QString::number(int(k.limits.kind)), QString::number(k.limits.size),
            QString::number(k.limits.whole.minimum), QString::number(k.limits.whole.maximum), QString::number(int(k.narrowed))}
                     .join(u'\t');
    return lines.join(u'\n');
}

std::optional<std::vector<Checked>> describedColumns(const QString& table, const QString& text)
{
    std::vector<Checked> out;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() != 6)
            return std::nullopt;
        Checked k;
        k.limits.table = table;
        k.limits.column = f[0];
        k.limits.kind = ColumnKind(f[1].toInt());
        k.limits.size = f[2].toInt();
        k.limits.whole = {f[3].toLongLong(), f[4].toLongLong()};
        k.narrowed = f[5] == u"1";
        out.push_back(std::move(k));
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

QStringList pgStatements(const QString& table, const std::vector<Checked>& columns, const QStringList& names, bool worded)
{
    QStringList tests, fits;
    for (const Checked& k : columns) {
        const std::optional<Condition> c = pgCondition(k.limits, k.narrowed);
        if (!c)
            continue;
        // A text is compared as text: citext would take a change of case for no change.
        const QString v
            = PgDialect::identifier(k.limits.column) + (k.limits.kind == ColumnKind::Text ? QStringLiteral("::text") : QString());
        // OLD is Null on an insert: every value counts as changed.
        tests << QStringLiteral("IF (TG_OP = 'INSERT' OR NEW.%1 IS DISTINCT FROM OLD.%1) AND %2 THEN "
                                "RAISE EXCEPTION USING ERRCODE = '22001', MESSAGE = %3; END IF;")
                     .arg(v, c->test, sqlText(worded ? c->message : QStringLiteral("?")));
        fits << c->test;
    }
    // A test that is Null (a Null value) lets the row through, as the column's own test does.
    const QString body = QStringLiteral("BEGIN IF (%1) IS NOT TRUE THEN RETURN NEW; END IF; %2 RETURN NEW; END")
                             .arg(fits.join(QStringLiteral(" OR ")), tests.join(u' '));
    return {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $limiti$ %2 $limiti$")
                .arg(pgFunction(table), body),
        QStringLiteral("COMMENT ON FUNCTION %1() IS %2").arg(pgFunction(table), sqlText(description(columns))),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
            .arg(PgDialect::identifier(names[0]), PgDialect::identifier(table), pgFunction(table))};
}

QStringList statementsOf(
    Engine engine, const QString& table, const std::vector<Checked>& columns, const QStringList& names, bool worded)
{
    return engine == Engine::SQLite ? sqliteStatements(table, columns, names, worded)
                                    : pgStatements(table, columns, names, worded);
}

// A table with a column of every kind, one of them held narrower: what the form of the checks is
// composed from.
std::vector<Checked> everyKind(Engine engine)
{
    std::vector<Checked> out;
    int n = 0;
    for (const ColumnKind kind : {ColumnKind::AutoIncrement, ColumnKind::Integer, ColumnKind::Integer, ColumnKind::Bit,
             ColumnKind::Money, ColumnKind::Single, ColumnKind::Text, ColumnKind::Memo, ColumnKind::DateTime}) {
        ColumnDef def;
        def.name = QStringLiteral("c%1").arg(++n);
        def.kind = kind;
        def.size = kind == ColumnKind::Text ? 5 : 0;
        Checked k{ColumnLimits::of(QStringLiteral("t"), def)};
        if (n == 3) {
            k.limits.whole = WholeRange::of<qint16>();
            k.narrowed = true;
        }
        if (checkedOn(engine, k.limits, k.narrowed))
            out.push_back(std::move(k));
    }
    return out;
}

// An identifier as the engine SQL spells it, without its quotes.
QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// The pieces of a list split at its commas outside parentheses and quotes.
QStringList topLevelItems(QStringView list)
{
    QStringList items;
    int depth = 0;
    QChar quote;
    qsizetype from = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            items << list.mid(from, i - from).trimmed().toString();
            from = i + 1;
        }
    }
    items << list.mid(from).trimmed().toString();
    return items;
}

// The number n of an item that is the bound value $n (with a cast or not), else 0.
int parameterOf(const QString& item)
{
    static const QRegularExpression re(QStringLiteral(R"re(^\$(\d+)(\s*::\s*\w+)?$)re"));
    const QRegularExpressionMatch m = re.match(item);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The value of an item that is a literal, a text or a number (with a cast or not); Missing else.
Value literalOf(const QString& item)
{
    static const QRegularExpression text(QStringLiteral(R"re(^'((?:[^']|'')*)'(\s*::\s*\w+)?$)re"));
    static const QRegularExpression number(QStringLiteral(R"re(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)re"));
    if (const QRegularExpressionMatch m = text.match(item); m.hasMatch())
        return Value(m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")));
    if (number.match(item).hasMatch())
        return Value(item.toDouble());
    return Value{};
}

struct Target {
    struct Column {
        QString name;
        int parameter = 0; // $n, or 0 for a literal
        Value literal;
    };
    QString table;
    std::vector<Column> columns;
};

// The rows of a VALUES list: each parenthesised list at the top level, without its parentheses.
QStringList rowsOf(QStringView values)
{
    QStringList rows;
    for (const QString& item : topLevelItems(values))
        if (item.size() >= 2 && item.startsWith(u'(') && item.endsWith(u')'))
            rows << item.mid(1, item.size() - 2);
    return rows;
}

void addItem(Target& t, const QString& column, const QString& item)
{
    if (const int n = parameterOf(item))
        t.columns.push_back({unquoted(column), n, {}});
    else if (const Value v = literalOf(item); !v.isMissing())
        t.columns.push_back({unquoted(column), 0, v});
}

Target targetOf(const QString& sql)
{
    static const QRegularExpression insert(
        QStringLiteral(
            R"re(^\s*INSERT\s+INTO\s+("(?:[^"]|"")+"|[\w$.]+)\s*\(([^)]*)\)\s*VALUES\s*(\(.*\))\s*(?:RETURNING\s+[^()]*)?$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression update(
        QStringLiteral(R"re(^\s*UPDATE\s+("(?:[^"]|"")+"|[\w$.]+)(?:\s+(?:AS\s+)?\w+)?\s+SET\s+(.*?)(?:\s+WHERE\s+.*)?$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    Target t;
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        t.table = unquoted(m.captured(1));
        const QStringList columns = topLevelItems(m.capturedView(2));
        // Every row of a multi-row insert, its values column by column.
        for (const QString& row : rowsOf(m.capturedView(3))) {
            const QStringList values = topLevelItems(row);
            for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) addItem(t, columns[i], values[i]);
        }
    } else if (const QRegularExpressionMatch u = update.match(sql); u.hasMatch()) {
        t.table = unquoted(u.captured(1));
        for (const QString& assignment : topLevelItems(u.capturedView(2))) {
            const qsizetype eq = assignment.indexOf(u'=');
            if (eq > 0)
                addItem(t, assignment.left(eq), assignment.mid(eq + 1).trimmed());
        }
    }
    return t;
}

QString rangeMessage(const QString& table, const QString& column, const WholeRange& range)
{
    return numberOutOfRangeMessage(table, column, grouped(range.minimum), grouped(range.maximum));
}

// The refusal of a whole number given to a column that the server could not read into its type,
// as the checks word it. A whole number within 32 bits was refused by a 16-bit type; a fraction,
// which no whole-number type reads, is told the 32 bits of the columns that take whole numbers
// (a yes/no, the one 16-bit type, is given none).
QString wholeRefusal(const QString& table, const QString& column, const Value& given)
{
    bool ok = given.type() != Value::Type::Text;
    const double d = ok ? given.toDouble() : given.toString().trimmed().toDouble(&ok);
    if (!ok)
        return {};
    const bool whole = std::isfinite(d) && std::trunc(d) == d;
    for (const WholeRange range : {WholeRange::of<qint32>(), WholeRange::of<qint16>()})
        if (!whole || !range.contains(qint64(std::clamp(d, -1e18, 1e18))))
            return rangeMessage(table, column, range);
    return {};
}

// The range of the whole-number type a refusal of the server names (its messages keep the types'
// English names whatever their language), before the value it quotes.
std::optional<WholeRange> namedRange(const QString& message)
{
    static const QRegularExpression smallint(QStringLiteral(R"re(\bsmallint\b)re"));
    static const QRegularExpression integer(QStringLiteral(R"re(\binteger\b)re"));
    if (smallint.match(message).hasMatch())
        return WholeRange::of<qint16>();
    if (integer.match(message).hasMatch())
        return WholeRange::of<qint32>();
    return std::nullopt;
}

EngineConnection& engineOf(Connection& conn)
{
    auto* e = dynamic_cast<EngineConnection*>(&conn);
    if (!e)
        throw DbError(DbError::NotSupported, QStringLiteral("Connessione senza motore per i controlli dei valori."));
    return *e;
}

// The table a check's name is for, lower case: the name without its prefix, its kind and its mark.
QString tableOfCheck(const QString& name, Engine engine)
{
    QString t = name.toLower();
    t.chop(9); // "_" and the mark
    if (engine == Engine::SQLite)
        t.chop(4); // "_ins", "_upd"
    return t.mid(Prefix.size());
}

void dropCheck(EngineConnection& e, const QString& name, const QString& table)
{
    if (e.engine() == Engine::SQLite)
        e.executeEngine(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoted(name), {}, nullptr);
    else
        e.executeEngine(
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(PgDialect::identifier(name), PgDialect::identifier(table)), {},
            nullptr);
}

} // namespace

WholeRange wholeRangeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
        return WholeRange::of<qint32>();
    case ColumnKind::Bit:
        return WholeRange::of<qint16>();
    default:
        return {};
    }
}

ColumnLimits ColumnLimits::of(const QString& table, const ColumnDef& def)
{
    ColumnLimits c;
    c.table = table;
    c.column = def.name;
    c.kind = def.kind;
    c.size = def.kind == ColumnKind::Text ? def.size : 0;
    c.whole = wholeRangeOf(def.kind);
    return c;
}

bool ColumnLimits::isWhole() const
{
    return kind == ColumnKind::AutoIncrement || kind == ColumnKind::Integer || kind == ColumnKind::Bit;
}

QString ColumnLimits::refusal(const Value& v) const
{
    if (v.isMissing())
        return {};
    if (v.type() == Value::Type::Text && holdsNul(v.toString()))
        return nulCharacterMessage();
    if (kind == ColumnKind::Text) {
        if (size > 0 && characters(v.toString()) > size)
            return textTooLongMessage(table, column, size);
        return {};
    }
    const bool number = v.type() == Value::Type::Int || v.type() == Value::Type::Double || v.type() == Value::Type::Currency;
    if (!number)
        return {};
    const double d = v.toDouble();
    if (isWhole()) {
        const bool fits = v.type() == Value::Type::Int
            ? whole.contains(v.toInt())
            : std::isfinite(d) && d >= double(whole.minimum) - 0.5 && d < double(whole.maximum) + 0.5;
        return fits ? QString() : numberOutOfRangeMessage(table, column, grouped(whole.minimum), grouped(whole.maximum));
    }
    if (kind == ColumnKind::Money && !(std::abs(d) < MoneyLimit))
        return moneyMessage(*this);
    // As PostgreSQL's real: infinity and NaN are kept, a finite value must stay finite and not 0.
    if (kind == ColumnKind::Single && std::isfinite(d)
        && (std::abs(d) >= SingleOverflow || (d != 0 && std::abs(d) <= SingleUnderflow)))
        return singleMessage(*this);
    return {};
}

QString textTooLongMessage(const QString& table, const QString& column, int size)
{
    return QStringLiteral("Il testo del campo \"%1\" (tabella %2) supera i %3 caratteri che il campo può contenere: non è stato "
                          "scritto nulla. Accorciarlo e riprovare.")
        .arg(column, table)
        .arg(size);
}

QString numberOutOfRangeMessage(const QString& table, const QString& column, const QString& from, const QString& to)
{
    return QStringLiteral("Il numero del campo \"%1\" (tabella %2) è fuori dai limiti del campo (da %3 a %4): non è stato "
                          "scritto nulla. Correggerlo e riprovare.")
        .arg(column, table, from, to);
}

QString notTextMessage(const QString& table, const QString& column)
{
    return QStringLiteral("Il campo \"%1\" (tabella %2) può contenere solo testo e il valore dato è un dato binario: non è "
                          "stato scritto nulla. Correggerlo e riprovare.")
        .arg(column, table);
}

QString nulCharacterMessage()
{
    return QStringLiteral("Un testo contiene il carattere nullo (codice 0), che il database non può conservare: non è stato "
                          "scritto né cercato nulla. Togliere il carattere e riprovare.");
}

void refuseUnstorableTexts(const Params& params, const QString& sql)
{
    for (const Value& v : params)
        if (v.type() == Value::Type::Text && holdsNul(v.toString()))
            throw DbError(ValueDoesNotFit, nulCharacterMessage(), sql);
}

QString wholeNumberRefusal(const QString& engineSql, const Params& params, const QString& serverMessage)
{
    const Target t = targetOf(engineSql);
    // The text the server could not read, when it quotes one.
    const qsizetype close = serverMessage.lastIndexOf(u'"');
    const qsizetype open = close > 0 ? serverMessage.lastIndexOf(u'"', close - 1) : -1;
    const QString unread = open >= 0 ? serverMessage.mid(open + 1, close - open - 1) : QString();
    // The column's own type, where the server names it: a value it could not read (a fraction)
    // is refused within the type's range too.
    const std::optional<WholeRange> named = namedRange(open >= 0 ? serverMessage.left(open) : serverMessage);
    const std::vector<WholeRange> ranges
        = named ? std::vector<WholeRange>{*named} : std::vector<WholeRange>{WholeRange::of<qint32>(), WholeRange::of<qint16>()};
    // A value as it was bound (BoundParams) or written.
    const auto bound
        = [](const Value& v) { return v.type() == Value::Type::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString(); };
    // Without its type named, the server refuses a value past its type's 32 bits first, then one
    // past 16.
    QString number, text;
    for (const WholeRange range : ranges)
        for (const Target::Column& column : t.columns) {
            if (column.parameter > int(params.size()))
                continue;
            const Value& given = column.parameter > 0 ? params[size_t(column.parameter - 1)] : column.literal;
            if (!unread.isEmpty() && bound(given) != unread && !(column.parameter == 0 && given.toString() == unread))
                continue;
            Value v = given;
            if (v.type() == Value::Type::Text) {
                bool ok = false;
                const double d = v.toString().trimmed().toDouble(&ok);
                if (!ok)
                    continue;
                v = Value(d);
            }
            ColumnLimits c;
            c.table = t.table;
            c.column = column.name;
            c.kind = ColumnKind::Integer;
            c.whole = range;
            QString refusal = c.refusal(v);
            if (refusal.isEmpty() && named && !unread.isEmpty())
                refusal = rangeMessage(c.table, c.column, range);
            if (refusal.isEmpty())
                continue;
            // A number given is surely for a number column; a text might be a text column's.
            QString& found = given.type() == Value::Type::Text ? text : number;
            if (found.isEmpty())
                found = refusal;
        }
    return number.isEmpty() ? text : number;
}

QString copiedNumberRefusal(const QString& table, const QStringList& columns, const QString& context)
{
    // "COPY tlimiti, line 2, column lungo: "99999999999""
    static const QRegularExpression re(
        QStringLiteral(R"re(, column ([^:]+): "(.*)"\s*$)re"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(context.section(u'\n', 0, 0));
    if (!m.hasMatch())
        return {};
    const QString native = m.captured(1);
    for (const QString& column : columns)
        if (unquoted(PgDialect::identifier(column)) == native)
            return wholeRefusal(table, column, Value(m.captured(2)));
    return {};
}

QStringList checksFormStatements(Engine engine)
{
    if (engine == Engine::MariaDB)
        return {};
    return statementsOf(engine, QStringLiteral("t"), everyKind(engine), {QStringLiteral("n1"), QStringLiteral("n2")}, false);
}

QString checksForm(Engine engine)
{
    static const QString sqlite = hashOf(checksFormStatements(Engine::SQLite).join(u'\n'));
    static const QString pg = hashOf(checksFormStatements(Engine::PostgreSQL).join(u'\n'));
    return engine == Engine::SQLite ? sqlite : pg;
}

TableChecks tableChecks(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    const std::vector<Checked> columns = checkedColumns(engine, table, narrower);
    if (columns.empty())
        return {};
    TableChecks t;
    t.names = namesOf(engine, table.name, columns);
    t.statements = statementsOf(engine, table.name, columns, t.names, true);
    return t;
}

QStringList checkNames(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    return namesOf(engine, table.name, checkedColumns(engine, table, narrower));
}

QStringList presentChecks(Connection& conn)
{
    EngineConnection& e = engineOf(conn);
    QString sql;
    switch (conn.engine()) {
    case Engine::SQLite:
        sql = QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND lower(substr(name, 1, 7)) = 'limiti_'");
        break;
    case Engine::PostgreSQL:
        sql = QStringLiteral("SELECT t.tgname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                             "WHERE c.relnamespace = current_schema()::regnamespace AND left(t.tgname, 7) = 'limiti_'");
        break;
    case Engine::MariaDB:
        return {};
    }
    QStringList names;
    const auto cursor = e.openCursor(sql, {});
    Value row[1];
    while (cursor->next(row)) names << row[0].toString().toLower();
    return names;
}

QStringList enforceLimits(
    Connection& conn, const std::vector<std::pair<TableDef, std::vector<NarrowColumn>>>& tables, const QStringList& present)
{
    if (!conn.inTransaction()) {
        QStringList left;
        conn.writeTransaction([&] { left = enforceLimits(conn, tables, present); });
        return left;
    }
    EngineConnection& e = engineOf(conn);
    const bool pg = conn.engine() == Engine::PostgreSQL;
    const QSet<QString> have(present.cbegin(), present.cend());
    QStringList left;
    QString lockTimeout;
    const auto setLockTimeout = [&](const QString& wait) {
        e.executeEngine(QStringLiteral("SELECT set_config('lock_timeout', $1, true)"), {Value(wait)}, nullptr);
    };
    for (const auto& [table, narrower] : tables) {
        QSet<QString> wanted;
        for (const QString& n : checkNames(conn.engine(), table, narrower)) wanted.insert(n.toLower());
        QStringList stale;
        for (const QString& old : present)
            if (!wanted.contains(old) && tableOfCheck(old, conn.engine()) == table.name.toLower())
                stale << old;
        const bool complete = std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& n) { return have.contains(n); });
        if (complete && stale.isEmpty())
            continue;
        const bool unchecked
            = stale.isEmpty() && std::none_of(wanted.cbegin(), wanted.cend(), [&](const QString& n) { return have.contains(n); });
        // On PostgreSQL dropping a trigger waits for every reader of its table, and every reader
        // after it would wait behind it: the table's checks wait for their locks only briefly,
        // in a savepoint of their own, and when a workstation is reading the table they are left
        // as they are (the old ones keep checking) for the next start to make. A table with no
        // checks at all is not left so: it waits the transaction's whole wait, told, and past it
        // the start fails naming the table.
        if (pg && lockTimeout.isEmpty()) {
            const auto cursor = e.openCursor(QStringLiteral("SELECT current_setting('lock_timeout')"), {});
            Value row[1];
            cursor->next(row);
            lockTimeout = row[0].toString();
            setLockTimeout(QString::number(ChecksLockWaitMs));
        }
        // The binding's names passed as plain references: clang 14 lets no lambda capture them.
        const auto make = [&, &table = table, &narrower = narrower] {
            for (const QString& old : stale) dropCheck(e, old, table.name);
            for (const QString& n : wanted)
                if (have.contains(n))
                    dropCheck(e, n, table.name);
            for (const QString& s : tableChecks(conn.engine(), table, narrower).statements) e.executeEngine(s, {}, nullptr);
        };
        if (!pg) {
            make();
            continue;
        }
        const QString point = QStringLiteral("fx_limiti");
        conn.savepoint(point);
        try {
            make();
        } catch (const DbError& err) {
            if (err.number() != DbError::Busy)
                throw;
            conn.rollbackToSavepoint(point);
            if (!unchecked) {
                left << table.name;
            } else {
                const LockWait told;
                setLockTimeout(lockTimeout);
                try {
                    make();
                } catch (const DbError& again) {
                    if (again.number() != DbError::Busy)
                        throw;
                    // Not Busy: a write transaction would try it again, wait upon wait.
                    throw DbError(DbError::Generic,
                        QStringLiteral("I controlli dei valori della tabella %1 mancano e non si possono creare: un'altra "
                                       "postazione sta scrivendo nella tabella. Chiudere Fixora sulle altre postazioni e "
                                       "riavviare il programma.")
                            .arg(table.name));
                }
                setLockTimeout(QString::number(ChecksLockWaitMs));
            }
        }
        conn.releaseSavepoint(point);
    }
    if (!lockTimeout.isEmpty())
        setLockTimeout(lockTimeout);
    return left;
}

QStringList enforceLimits(Connection& conn, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    return enforceLimits(conn, {{table, narrower}}, presentChecks(conn));
}

namespace {

// SQLite: what the table's insert trigger tests, read from its own SQL (the form's conditions name
// each column as NEW."name", a whole number with its range): a column at its kind's range where an
// older form words the range otherwise.
std::optional<std::vector<CheckedColumn>> sqliteChecked(
    EngineConnection& e, const QString& table, const std::vector<ColumnDef>& columns)
{
    const auto cursor = e.openCursor(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'trigger' "
                                                    "AND tbl_name = ?1 COLLATE NOCASE AND name LIKE ?2 ESCAPE '\\' LIMIT 1"),
        {Value(table), Value(QStringLiteral("limiti\\_%\\_ins\\_%"))});
    Value row[1];
    if (!cursor->next(row))
        return std::nullopt;
    const QString body = row[0].toString();
    std::vector<CheckedColumn> checked;
    for (const ColumnDef& def : columns) {
        CheckedColumn k{ColumnLimits::of(table, def)};
        const QString v = QStringLiteral("NEW.") + quoted(def.name);
        if (!checkedOn(Engine::SQLite, k.limits, false) || !body.contains(v))
            continue;
        if (k.limits.isWhole()) {
            const QRegularExpression range(QRegularExpression::escape(v) + QStringLiteral(" NOT BETWEEN (-?\\d+) AND (-?\\d+)"));
            if (const QRegularExpressionMatch m = range.match(body); m.hasMatch()) {
                const WholeRange r{m.captured(1).toLongLong(), m.captured(2).toLongLong()};
                if (r != k.limits.whole) {
                    k.limits.whole = r;
                    k.narrowed = true;
                }
            }
        }
        checked.push_back(std::move(k));
    }
    return checked;
}

} // namespace

std::optional<std::vector<CheckedColumn>> takeChecks(
    Connection& conn, const QString& table, const std::vector<ColumnDef>& columns)
{
    EngineConnection& e = engineOf(conn);
    if (conn.engine() == Engine::SQLite) {
        auto checked = sqliteChecked(e, table, columns);
        if (checked)
            dropChecks(conn, table);
        return checked;
    }
    if (conn.engine() != Engine::PostgreSQL)
        return std::nullopt;
    const auto cursor = e.openCursor(QStringLiteral("SELECT coalesce(obj_description(p.oid, 'pg_proc'), ''), p.prosrc "
                                                    "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                                    "JOIN pg_proc p ON p.oid = t.tgfoid "
                                                    "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = $1 "
                                                    "AND left(t.tgname, 7) = 'limiti_' LIMIT 1"),
        {Value(unquoted(PgDialect::identifier(table)))});
    Value row[2];
    if (!cursor->next(row))
        return std::nullopt;
    std::optional<std::vector<CheckedColumn>> checked = describedColumns(table, row[0].toString());
    if (!checked) {
        // An older form's function, without its description: the columns it names, at their kind's
        // range (a narrower one comes back at the next start).
        checked.emplace();
        const QString body = row[1].toString();
        for (const ColumnDef& def : columns) {
            CheckedColumn k{ColumnLimits::of(table, def)};
            if (checkedOn(Engine::PostgreSQL, k.limits, false)
                && body.contains(QStringLiteral("NEW.") + PgDialect::identifier(def.name)))
                checked->push_back(std::move(k));
        }
    }
    dropChecks(conn, table);
    return checked;
}

void remakeChecks(
    Connection& conn, const QString& table, std::vector<CheckedColumn> checked, const ColumnDef& before, const ColumnDef* changed)
{
    const auto at = std::find_if(checked.begin(), checked.end(),
        [&](const CheckedColumn& k) { return k.limits.column.compare(before.name, Qt::CaseInsensitive) == 0; });
    if (!changed) {
        if (at != checked.end())
            checked.erase(at);
    } else {
        CheckedColumn k{ColumnLimits::of(table, *changed)};
        k.limits.column = before.name;
        if (at != checked.end() && at->narrowed && k.limits.isWhole()) {
            k.limits.whole = at->limits.whole;
            k.narrowed = true;
        }
        const bool wanted = checkedOn(conn.engine(), k.limits, k.narrowed);
        if (at != checked.end()) {
            if (wanted)
                *at = std::move(k);
            else
                checked.erase(at);
        } else if (wanted && !checkedOn(conn.engine(), ColumnLimits::of(table, before), false)) {
            // A column the checks could test and did not (a sealed secret) stays out.
            checked.push_back(std::move(k));
        }
    }
    makeChecks(conn, table, checked);
}

void makeChecks(Connection& conn, const QString& table, const std::vector<CheckedColumn>& checked)
{
    if (checked.empty())
        return;
    EngineConnection& e = engineOf(conn);
    const QStringList names = namesOf(conn.engine(), table, checked);
    for (const QString& s : statementsOf(conn.engine(), table, checked, names, true)) e.executeEngine(s, {}, nullptr);
}

void dropChecks(Connection& conn, const QString& table)
{
    EngineConnection& e = engineOf(conn);
    for (const QString& name : presentChecks(conn))
        if (tableOfCheck(name, conn.engine()) == table.toLower())
            dropCheck(e, name, table);
}

} // namespace fx::db
