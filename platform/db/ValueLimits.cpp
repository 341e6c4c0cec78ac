#include "platform/db/ValueLimits.h"

#include "platform/db/DbError.h"
#include "platform/db/EngineConnection.h"
#include "platform/db/PgDialect.h"
#include "platform/types/ItalianFormat.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace fx::db {

namespace {

// A double PostgreSQL's real takes: not past the float range (it would become infinite) and
// not so small that it would become 0.
constexpr double SingleOverflow = 3.4028235677973366e38; // 2^128 - 2^103: rounds to infinity
constexpr double SingleUnderflow = 7.006492321624085e-46; // half the least float: rounds to 0

const QLatin1String Prefix("limiti_");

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

QString moneyMessage(const QString& table, const QString& column)
{
    return numberOutOfRangeMessage(table, column, QStringLiteral("-99.999.999.999,9999"), QStringLiteral("99.999.999.999,9999"));
}

// The condition, in SQL both engines read, under which the new value of the column (new.c)
// does not fit; empty when every value fits by the engine's own type.
struct Condition {
    QString test;
    QString message;
};

std::vector<Condition> sqliteConditions(const QString& table, const ColumnLimits& c)
{
    const QString v = QStringLiteral("NEW.") + quoted(c.column);
    const QString isNumber = QStringLiteral("typeof(%1) IN ('integer', 'real') AND ").arg(v);
    switch (c.kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
    case ColumnKind::Bit:
        return {{isNumber + QStringLiteral("(%1 < %2 OR %1 > %3)").arg(v).arg(c.whole.minimum).arg(c.whole.maximum),
            numberOutOfRangeMessage(table, c.column, grouped(c.whole.minimum), grouped(c.whole.maximum))}};
    case ColumnKind::Money:
        return {{isNumber + QStringLiteral("(%1 >= %2 OR %1 <= -%2)").arg(v, number(MoneyLimit)), moneyMessage(table, c.column)}};
    case ColumnKind::Single:
        return {{isNumber
                + QStringLiteral("(%1 >= %2 OR %1 <= -%2 OR (%1 <> 0 AND %1 BETWEEN -%3 AND %3)) AND %1 NOT IN (9e999, -9e999)")
                      .arg(v, number(SingleOverflow), number(SingleUnderflow)),
            numberOutOfRangeMessage(table, c.column, QStringLiteral("-3,4E+38"), QStringLiteral("3,4E+38"))}};
    case ColumnKind::Text:
        if (c.size > 0)
            return {{QStringLiteral("length(%1) > %2").arg(v).arg(c.size), textTooLongMessage(table, c.column, c.size)}};
        return {};
    case ColumnKind::DateTime:
    case ColumnKind::Memo:
        return {};
    }
    return {};
}

// PostgreSQL's own types refuse the numbers: what is left is the texts' size and the ranges the
// schema holds narrower than the type.
std::vector<Condition> pgConditions(const QString& table, const ColumnLimits& c, bool narrowed)
{
    const QString v = QStringLiteral("NEW.") + PgDialect::identifier(c.column);
    if (c.kind == ColumnKind::Text && c.size > 0)
        return {{QStringLiteral("char_length(%1) > %2").arg(v).arg(c.size), textTooLongMessage(table, c.column, c.size)}};
    if (c.kind == ColumnKind::Money)
        return {{QStringLiteral("abs(%1) >= %2").arg(v, number(MoneyLimit)), moneyMessage(table, c.column)}};
    if (narrowed)
        return {{QStringLiteral("(%1 < %2 OR %1 > %3)").arg(v).arg(c.whole.minimum).arg(c.whole.maximum),
            numberOutOfRangeMessage(table, c.column, grouped(c.whole.minimum), grouped(c.whole.maximum))}};
    return {};
}

QString mark(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

ColumnLimits limitsOf(const QString& table, const ColumnDef& def, const std::vector<NarrowColumn>& narrower, bool* narrowed)
{
    ColumnLimits c = ColumnLimits::of(table, def);
    *narrowed = false;
    for (const NarrowColumn& n : narrower)
        if (n.column.compare(def.name, Qt::CaseInsensitive) == 0 && c.isWhole()) {
            c.whole = n.range;
            *narrowed = true;
        }
    return c;
}

TableChecks sqliteChecks(const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    QStringList onInsert, onUpdate;
    for (const ColumnDef& def : table.columns) {
        bool narrowed = false;
        const ColumnLimits c = limitsOf(table.name, def, narrower, &narrowed);
        for (const Condition& k : sqliteConditions(table.name, c)) {
            const QString raise = QStringLiteral(" THEN RAISE(ABORT, %1)").arg(sqlText(k.message));
            onInsert << QStringLiteral("WHEN ") + k.test + raise;
            // An update is checked on what it changes.
            onUpdate << QStringLiteral("WHEN NEW.%1 IS NOT OLD.%1 AND ").arg(quoted(c.column)) + k.test + raise;
        }
    }
    if (onInsert.isEmpty())
        return {};
    const QString insertBody = QStringLiteral("SELECT CASE ") + onInsert.join(u' ') + QStringLiteral(" END;");
    const QString updateBody = QStringLiteral("SELECT CASE ") + onUpdate.join(u' ') + QStringLiteral(" END;");
    const QString m = mark(table.name + insertBody + updateBody);
    TableChecks t;
    t.names << Prefix + table.name + QStringLiteral("_ins_") + m << Prefix + table.name + QStringLiteral("_upd_") + m;
    t.statements << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END")
                        .arg(quoted(t.names[0]), quoted(table.name), insertBody)
                 << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 BEGIN %3 END")
                        .arg(quoted(t.names[1]), quoted(table.name), updateBody);
    return t;
}

QString pgFunction(const QString& table)
{
    return PgDialect::identifier(Prefix + table);
}

TableChecks pgChecks(const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    QStringList tests;
    for (const ColumnDef& def : table.columns) {
        bool narrowed = false;
        const ColumnLimits c = limitsOf(table.name, def, narrower, &narrowed);
        const QString v = PgDialect::identifier(c.column);
        for (const Condition& k : pgConditions(table.name, c, narrowed))
            // OLD is Null on an insert: every value counts as changed.
            tests << QStringLiteral("IF (TG_OP = 'INSERT' OR NEW.%1 IS DISTINCT FROM OLD.%1) AND %2 THEN "
                                    "RAISE EXCEPTION USING ERRCODE = '22001', MESSAGE = %3; END IF;")
                         .arg(v, k.test, sqlText(k.message));
    }
    if (tests.isEmpty())
        return {};
    const QString body = QStringLiteral("BEGIN ") + tests.join(u' ') + QStringLiteral(" RETURN NEW; END");
    const QString name = (Prefix + table.name + u'_' + mark(table.name + body)).toLower();
    TableChecks t;
    t.names << name;
    t.statements << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $limiti$ %2 $limiti$")
                        .arg(pgFunction(table.name), body)
                 << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
                        .arg(PgDialect::identifier(name), PgDialect::identifier(table.name), pgFunction(table.name));
    return t;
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
        if (size > 0 && v.toString().size() > size)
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
        return moneyMessage(table, column);
    // As PostgreSQL's real: infinity and NaN are kept, a finite value must stay finite and not 0.
    if (kind == ColumnKind::Single && std::isfinite(d)
        && (std::abs(d) >= SingleOverflow || (d != 0 && std::abs(d) <= SingleUnderflow)))
        return numberOutOfRangeMessage(table, column, QStringLiteral("-3,4E+38"), QStringLiteral("3,4E+38"));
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

TableChecks tableChecks(Engine engine, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    switch (engine) {
    case Engine::SQLite:
        return sqliteChecks(table, narrower);
    case Engine::PostgreSQL:
        return pgChecks(table, narrower);
    case Engine::MariaDB:
        return {};
    }
    return {};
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

void enforceLimits(
    Connection& conn, const std::vector<std::pair<TableDef, std::vector<NarrowColumn>>>& tables, const QStringList& present)
{
    EngineConnection& e = engineOf(conn);
    const QSet<QString> have(present.cbegin(), present.cend());
    for (const auto& [table, narrower] : tables) {
        const TableChecks t = tableChecks(conn.engine(), table, narrower);
        QSet<QString> wanted;
        for (const QString& n : t.names) wanted.insert(n.toLower());
        QStringList stale;
        for (const QString& old : present)
            if (!wanted.contains(old) && tableOfCheck(old, conn.engine()) == table.name.toLower())
                stale << old;
        const bool complete = std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& n) { return have.contains(n); });
        if (complete && stale.isEmpty())
            continue;
        for (const QString& old : stale) dropCheck(e, old, table.name);
        for (const QString& n : wanted)
            if (have.contains(n))
                dropCheck(e, n, table.name);
        for (const QString& s : t.statements) e.executeEngine(s, {}, nullptr);
    }
}

void enforceLimits(Connection& conn, const TableDef& table, const std::vector<NarrowColumn>& narrower)
{
    enforceLimits(conn, {{table, narrower}}, presentChecks(conn));
}

} // namespace fx::db
