/*
 * Reads and changes the schema of a SQLite database in terms of ColumnDef, IndexDef and TableDef.
 * Reads of one table go through SqliteSession::tableInfo, which keeps a table's columns after the
 * first read, while snapshot describes many permanent tables with two statements. Changes check
 * names against that same information, then run their SQL between two schemaChanged calls. What
 * ALTER TABLE can't do goes through rebuild, which copies the rows into a new table under a
 * savepoint and puts it in the old one's place. A table left without real columns holds a
 * placeholder column, which the listings leave out.
 */
#include "platform/db/SqliteConnection.h"
#include "platform/db/ValueLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace fx::db {

namespace {

// The one column of a table created without columns; it goes when the first real one comes.
const QString kPlaceholder = QStringLiteral("fx_placeholder");

// Quotes an identifier for SQL, doubling the quotes inside it: a"b becomes "a""b". Names can't be
// bound as parameters, so those put into the statements here pass through this.
QString q(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString literal(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// Writes a default as SQL text. It serves both the DEFAULT clause and the SELECT that fills a
// column during a rebuild, so old rows and later ones get the same value.
QString defaultLiteral(const ColumnDef& c)
{
    const Value& v = c.defaultValue;
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (c.kind) {
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return literal(v.toString());
    case ColumnKind::DateTime: {
        const Value d = normalizeForKind(v, ColumnKind::DateTime);
        return literal(canonicalDateText(d.toDateTime()));
    }
    case ColumnKind::Bit:
        // True is written as -1, not 1.
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnKind::Money:
        return v.toCurrency().toPlainText();
    case ColumnKind::Single:
        // 17 significant digits are enough for a double to come back exactly as it was.
        return QString::number(v.toDouble(), 'g', 17);
    case ColumnKind::Integer:
    case ColumnKind::AutoIncrement:
        return QString::number(v.toInt());
    }
    return QStringLiteral("NULL");
}

QString columnSql(const ColumnDef& c)
{
    QString s = q(c.name) + u' ';
    switch (c.kind) {
    case ColumnKind::AutoIncrement:
        // Returns at once, so a default or NOT NULL in the definition is not written for this
        // kind. AUTOINCREMENT also makes SQLite keep the highest number given in sqlite_sequence,
        // which rebuild carries over.
        return s + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnKind::Integer:
        s += QStringLiteral("INTEGER");
        break;
    case ColumnKind::Single:
        s += QStringLiteral("REAL");
        break;
    case ColumnKind::Money:
        s += QStringLiteral("MONEY");
        break;
    case ColumnKind::DateTime:
        s += QStringLiteral("DATETIME");
        break;
    case ColumnKind::Bit:
        s += QStringLiteral("BIT");
        break;
    case ColumnKind::Text:
        // A text without a positive size is declared TEXT(255). SQLite doesn't enforce the length;
        // it is kept in the declared type, from which columnsOf reads it back.
        s += QStringLiteral("TEXT(%1)").arg(c.size > 0 ? c.size : 255);
        break;
    case ColumnKind::Memo:
        s += QStringLiteral("LONGTEXT");
        break;
    }
    if (c.primaryKey)
        s += QStringLiteral(" PRIMARY KEY");
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT ") + defaultLiteral(c);
    // Comparisons, sorting and indexes on text columns then ignore the case of ASCII letters.
    if (c.kind == ColumnKind::Text || c.kind == ColumnKind::Memo)
        s += QStringLiteral(" COLLATE NOCASE");
    return s;
}

// Index names are unique per database on SQLite, per table in the schema's own terms.
QString physicalIndexName(const QString& table, const QString& index)
{
    // An index Numero on TNumeri is stored as TNumeri_Numero; indexesOf takes the prefix off again
    // and dropIndex puts it on.
    return table + u'_' + index;
}

// An index's columns, the indexes made by Create Index over all the rows only: one over a
// part of them (Where) is no index of columns the catalog can describe (l: pragma_index_list).
QString indexColumns(const QString& schema)
{
    return QStringLiteral("pragma_index_info(l.name, %1) AS i WHERE l.origin = 'c' AND l.partial = 0").arg(schema);
}

// The permanent tables as tables() lists them (t: pragma_table_list); a virtual table (a
// full-text index) and its shadow tables are the engine's, not the suite's.
const QString kMainTables = QStringLiteral("FROM pragma_table_list AS t");
const QString kMainTablesWhere = QStringLiteral("t.schema = 'main' AND t.type = 'table'");

using Rows = std::span<const std::vector<Value>>;

// Calls f with each run of rows that hold one text in their column at, and that text.
void eachRun(Rows rows, size_t at, const std::function<void(const QString&, Rows)>& f)
{
    for (size_t first = 0, end = 0; first < rows.size(); first = end) {
        const QString key = rows[first][at].toString();
        // The first row always equals its own key, so end moves by at least one and the outer loop
        // can't stand still.
        for (end = first; end < rows.size() && rows[end][at].toString() == key; ++end) { }
        f(key, rows.subspan(first, end - first));
    }
}

// Rows of index name, unique and column (Null for an expression) from the row's column at,
// in order of index and column.
std::vector<IndexDef> indexesOf(const QString& table, Rows rows, size_t at)
{
    std::vector<IndexDef> out;
    const QString prefix = table + u'_';
    eachRun(rows, at, [&](const QString& physical, Rows columns) {
        IndexDef d;
        // An index whose name lacks the table's prefix is reported under its full name, which
        // dropIndex also accepts.
        d.name = physical.startsWith(prefix, Qt::CaseInsensitive) ? physical.mid(prefix.size()) : physical;
        d.table = table;
        d.unique = columns[0][at + 1].toInt() != 0;
        // The return inside leaves the lambda, so the whole index is left out, not just one
        // column, and the next run goes on.
        for (const auto& c : columns) {
            // An index over an expression is no index of columns the catalog can describe.
            if (c[at + 2].isNull())
                return;
            d.columns << c[at + 2].toString();
        }
        out.push_back(std::move(d));
    });
    return out;
}

[[noreturn]] void noSuchColumn(const QString& table, const QString& column)
{
    throw DbError(DbError::NoSuchColumn, QStringLiteral("Il campo '%1' non esiste nella tabella '%2'.").arg(column, table));
}

// The inverse of defaultLiteral, for the text SQLite keeps of a DEFAULT clause. No clause at all
// gives Value(), while a written NULL gives Value::null().
Value defaultFromSql(const Value& raw, ColumnKind kind)
{
    if (raw.isNull())
        return Value();
    QString t = raw.toString().trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return Value::null();
    // The stored text 'l''anno' becomes l'anno. For kinds other than text the unquoted content
    // goes on to the switch, as a date is written in quotes too.
    if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
        t = t.mid(1, t.size() - 2);
        t.replace(QStringLiteral("''"), QStringLiteral("'"));
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo)
            return Value(t);
    }
    switch (kind) {
    case ColumnKind::DateTime:
        // A default that doesn't parse as a date, such as an expression, is kept as its text.
        if (auto d = parseJetDate(t, true))
            return Value(*d);
        return Value(t);
    case ColumnKind::Bit:
        return Value(Value(t).toBool());
    case ColumnKind::Money:
        return Value(Currency::parse(t).value_or(Currency()));
    case ColumnKind::Single:
        return Value(t.toDouble());
    case ColumnKind::Integer:
    case ColumnKind::AutoIncrement:
        return Value(t.toLongLong());
    default:
        return Value(t);
    }
}

} // namespace

// The session's own reads of the schema: a table's columns as declared, kept until it changes.

const ColumnDef* TableInfo::find(const QString& column) const
{
    // The pointer leads into this object's own vector, so a caller must hold the TableInfo for as
    // long as it uses the result.
    for (const ColumnDef& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::shared_ptr<const TableInfo> SqliteSession::tableInfo(const QString& table) const
{
    // The key is in upper case because table names are matched without regard to case; the name
    // kept in the info is the one the schema declares.
    const QString key = table.toUpper();
    if (auto it = tables_.find(key); it != tables_.end())
        return *it;
    auto* self = const_cast<SqliteSession*>(this);
    // Temporary tables are asked for first and only the first row is used, so a temporary table
    // hides a permanent one of the same name, as in SQLite's own name lookup.
    const auto names = self->rows(
        QStringLiteral("SELECT name, 1 FROM sqlite_temp_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
                       "UNION ALL SELECT name, 0 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
        {Value(table)});
    // A missing table is not remembered, so the next call asks the schema again.
    if (names.empty())
        return nullptr;
    auto info = std::make_shared<TableInfo>();
    info->name = names.front()[0].toString();
    info->temporary = names.front()[1].toInt() != 0;
    info->columns
        = columnsOf(self->rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)"),
                        {Value(info->name), Value(info->temporary ? "temp" : "main")}),
            0);
    tables_.insert(key, info);
    return info;
}

// Each row holds name, type, notnull, default and pk from position at onward: tableInfo passes 0,
// snapshot passes 1 because its rows begin with the table's name.
std::vector<ColumnDef> SqliteSession::columnsOf(std::span<const std::vector<Value>> rows, size_t at)
{
    int keys = 0;
    // pk is the column's place in the primary key counted from 1, and 0 outside it, so this counts
    // the key's columns.
    for (const auto& r : rows) keys += r[at + 4].toInt() > 0;
    std::vector<ColumnDef> out;
    for (const auto& r : rows) {
        ColumnDef c;
        c.name = r[at].toString();
        int size = 0;
        const auto kind = kindFromDecltype(r[at + 1].toString().toUtf8().constData(), size);
        // A declared type that isn't recognised is treated as Memo.
        c.kind = kind.value_or(ColumnKind::Memo);
        c.size = size;
        c.notNull = r[at + 2].toInt() != 0;
        c.primaryKey = r[at + 4].toInt() > 0;
        // A lone INTEGER primary key is SQLite's row number, which the engine assigns by itself.
        // In a key of two or more columns an integer is an ordinary value and stays Integer.
        if (c.primaryKey && keys == 1 && c.kind == ColumnKind::Integer)
            c.kind = ColumnKind::AutoIncrement;
        // The kind must be settled before this, as it decides how the text of the default is
        // parsed.
        c.defaultValue = defaultFromSql(r[at + 3], c.kind);
        out.push_back(std::move(c));
    }
    return out;
}

// No value means that either the table or the column is missing; the two aren't told apart.
std::optional<ColumnKind> SqliteSession::columnKind(const QString& table, const QString& column) const
{
    const auto info = tableInfo(table);
    if (!info)
        return std::nullopt;
    if (const ColumnDef* c = info->find(column))
        return c->kind;
    return std::nullopt;
}

SqliteSession& SqliteCatalog::s()
{
    return c_.session();
}

// Throws NoSuchTable instead of returning null. Callers keep the shared pointer through the whole
// change, so the old columns stay readable whatever happens to the cache meanwhile.
std::shared_ptr<const TableInfo> SqliteCatalog::existing(const QString& table)
{
    auto info = s().tableInfo(table);
    if (!info)
        throw DbError(DbError::NoSuchTable, QStringLiteral("La tabella '%1' non esiste.").arg(table));
    return info;
}

QStringList SqliteCatalog::tables()
{
    QStringList out;
    for (const auto& r : s().rows(QStringLiteral("SELECT t.name ") + kMainTables + QStringLiteral(" WHERE ") + kMainTablesWhere
             + QStringLiteral(" ORDER BY t.name"))) {
        const QString name = r[0].toString();
        // Leaves out the engine's own tables, such as sqlite_sequence, which appears with the
        // first AUTOINCREMENT table.
        if (!name.startsWith(QLatin1String("sqlite_")))
            out << name;
    }
    return out;
}

// Wider than tables(): tableInfo also finds temporary and virtual tables.
bool SqliteCatalog::tableExists(const QString& table)
{
    return s().tableInfo(table) != nullptr;
}

// A table that has only the placeholder gives an empty list; a missing table throws.
std::vector<ColumnDef> SqliteCatalog::columns(const QString& table)
{
    std::vector<ColumnDef> out;
    for (const ColumnDef& c : existing(table)->columns)
        if (c.name != kPlaceholder)
            out.push_back(c);
    return out;
}

bool SqliteCatalog::columnExists(const QString& table, const QString& column)
{
    const auto info = s().tableInfo(table);
    return info && column.compare(kPlaceholder, Qt::CaseInsensitive) != 0 && info->find(column);
}

int SqliteCatalog::columnSize(const QString& table, const QString& column)
{
    const auto info = s().tableInfo(table);
    const ColumnDef* c = info ? info->find(column) : nullptr;
    // -1 stands for a missing table or column, with no exception.
    return c ? c->size : -1;
}

std::vector<IndexDef> SqliteCatalog::indexes(const QString& table)
{
    const auto info = existing(table);
    // The order matters: eachRun needs an index's rows side by side, and seqno gives the columns
    // in the order the index uses them.
    const auto rows = s().rows(QStringLiteral("SELECT l.name, l.\"unique\", i.name FROM pragma_index_list(?1, ?2) AS l, ")
            + indexColumns(QStringLiteral("?2")) + QStringLiteral(" ORDER BY l.name, i.seqno"),
        {Value(info->name), Value(info->temporary ? QStringLiteral("temp") : QStringLiteral("main"))});
    return indexesOf(info->name, rows, 0);
}

std::vector<TableDef> SqliteCatalog::snapshot(const QStringList& tables)
{
    std::vector<TableDef> out;
    if (tables.isEmpty())
        return out;
    // The names as one bound array: a table outside it is never opened by the pragmas, and
    // the text of the statements stays the same for the statement cache.
    const Value names(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tables)).toJson(QJsonDocument::Compact)));
    // The tables come from the schema table itself, which costs no nested pragma: a virtual
    // table has no root page, and a name that may be a virtual table's shadow (what comes
    // before its last underscore names one, the rtrim) is settled by pragma_table_list.
    const auto columns
        = s().rows(QStringLiteral("SELECT t.name, c.name, c.type, c.\"notnull\", c.dflt_value, c.pk "
                                  "FROM main.sqlite_schema AS t, pragma_table_info(t.name, 'main') AS c "
                                  "WHERE t.type = 'table' AND t.rootpage <> 0 "
                                  "AND t.name COLLATE NOCASE IN (SELECT value FROM json_each(?1)) "
                                  "AND (lower(rtrim(t.name, replace(t.name, '_', ''))) NOT IN (SELECT lower(v.name) || '_' "
                                  "FROM main.sqlite_schema AS v WHERE v.type = 'table' AND v.rootpage = 0) "
                                  "OR t.name IN (SELECT l.name FROM pragma_table_list AS l "
                                  "WHERE l.schema = 'main' AND l.type = 'table')) "
                                  "ORDER BY t.name, c.cid"),
            {names});
    eachRun(columns, 0, [&](const QString& name, Rows rows) {
        if (name.startsWith(QLatin1String("sqlite_")))
            return;
        TableDef t;
        t.name = name;
        // Column 0 is the table's name, so the definitions start at 1.
        for (ColumnDef& c : SqliteSession::columnsOf(rows, 1))
            if (c.name != kPlaceholder)
                t.columns.push_back(std::move(c));
        out.push_back(std::move(t));
    });
    // The indexes of Create Index are those with a text in the schema table, which begins
    // "CREATE UNIQUE INDEX" for a unique one. Only a text that holds "where" anywhere may be
    // of a partial index, and only for those pragma_index_list says.
    const auto indexes = s().rows(QStringLiteral("SELECT x.tbl_name, x.name, substr(x.sql, 1, 13) = 'CREATE UNIQUE', i.name "
                                                 "FROM main.sqlite_schema AS x, pragma_index_info(x.name, 'main') AS i "
                                                 "WHERE x.type = 'index' AND x.sql IS NOT NULL "
                                                 "AND x.tbl_name COLLATE NOCASE IN (SELECT value FROM json_each(?1)) "
                                                 "AND (instr(lower(x.sql), 'where') = 0 OR x.name IN (SELECT l.name "
                                                 "FROM pragma_index_list(x.tbl_name, 'main') AS l WHERE l.partial = 0)) "
                                                 "ORDER BY x.tbl_name, x.name, i.seqno"),
        {names});
    QHash<QString, TableDef*> byName;
    // These pointers lead into out, which must not grow from here on.
    for (TableDef& t : out) byName.insert(t.name.toLower(), &t);
    eachRun(indexes, 0, [&](const QString& name, Rows rows) {
        // Indexes of a table the first statement left out find no entry and are ignored.
        if (TableDef* t = byName.value(name.toLower()))
            t->indexes = indexesOf(t->name, rows, 1);
    });
    return out;
}

void SqliteCatalog::createTable(const QString& table, const std::vector<ColumnDef>& columns, bool temporary)
{
    QStringList defs;
    for (const ColumnDef& c : columns) defs << columnSql(c);
    // SQLite has no tables without columns, so an empty definition gets the placeholder.
    if (defs.isEmpty())
        defs << q(kPlaceholder) + QStringLiteral(" INTEGER");
    const QString sql = QStringLiteral("CREATE %1TABLE %2 (%3)")
                            .arg(temporary ? QStringLiteral("TEMP ") : QString(), q(table), defs.join(QStringLiteral(", ")));
    // Called on both sides of the statement, as in the other changes here: when exec throws, the
    // second call is never reached.
    c_.schemaChanged();
    s().exec(sql);
    c_.schemaChanged();
}

void SqliteCatalog::dropTable(const QString& table)
{
    const auto info = existing(table);
    c_.schemaChanged();
    // The name from the schema is used, not the caller's spelling, and the prefix makes sure a
    // temporary table is dropped from its own schema.
    s().exec(QStringLiteral("DROP TABLE %1%2").arg(info->temporary ? QStringLiteral("temp.") : QString(), q(info->name)));
    c_.schemaChanged();
}

void SqliteCatalog::addColumn(const QString& table, const ColumnDef& column)
{
    const auto info = existing(table);
    if (info->find(column.name))
        throw DbError(
            DbError::TableExists, QStringLiteral("Il campo '%1' esiste già nella tabella '%2'.").arg(column.name, table));
    const bool placeholder = info->find(kPlaceholder) != nullptr;
    // ALTER TABLE ADD COLUMN refuses a primary key, and a NOT NULL column without a default. NOT
    // NULL with default 0 can be added in place; without the default the table is rebuilt.
    const bool needsRebuild
        = column.kind == ColumnKind::AutoIncrement || column.primaryKey || (column.notNull && column.defaultValue.isMissing());
    if (needsRebuild || placeholder) {
        std::vector<ColumnDef> cols;
        QStringList sources;
        for (const ColumnDef& c : info->columns) {
            if (c.name == kPlaceholder)
                continue;
            cols.push_back(c);
            sources << q(c.name);
        }
        cols.push_back(column);
        // The copy names every column, so the DEFAULT clause never acts on old rows and their
        // value must stand in the SELECT. Without a default they get NULL, or an empty text where
        // NULL is refused.
        sources << (column.kind == ColumnKind::AutoIncrement || column.defaultValue.isMissing()
                ? (column.notNull ? QStringLiteral("''") : QStringLiteral("NULL"))
                : defaultLiteral(column));
        // NULL in an INTEGER PRIMARY KEY makes SQLite number the rows itself.
        if (column.kind == ColumnKind::AutoIncrement)
            sources.back() = QStringLiteral("NULL");
        // An empty change tells rebuild that no existing column was altered or dropped.
        rebuild(*info, cols, sources, {});
        return;
    }
    c_.schemaChanged();
    s().exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(info->name), columnSql(column)));
    c_.schemaChanged();
}

// Changes a column by rebuilding the table, with the column in the same position. If an existing
// value breaks the new definition, the copy fails and rebuild restores the old table.
void SqliteCatalog::alterColumn(const QString& table, const ColumnDef& column)
{
    const auto info = existing(table);
    const ColumnDef* old = info->find(column.name);
    if (!old)
        noSuchColumn(table, column.name);
    std::vector<ColumnDef> cols;
    QStringList sources;
    for (const ColumnDef& c : info->columns) {
        if (c.name.compare(column.name, Qt::CaseInsensitive) != 0) {
            cols.push_back(c);
            sources << q(c.name);
            continue;
        }
        ColumnDef changed = column;
        // The column keeps the spelling it was declared with, even if the caller writes it in
        // another case.
        changed.name = c.name;
        // A numbered column turned into another kind stays the primary key.
        if (c.kind == ColumnKind::AutoIncrement)
            changed.primaryKey = true;
        cols.push_back(changed);
        // Rows that hold NULL would be refused by the new NOT NULL, so they take the default: with
        // default 0 the source is coalesce("Numero", 0).
        if (changed.notNull && !changed.defaultValue.isMissing())
            sources << QStringLiteral("coalesce(%1, %2)").arg(q(c.name), defaultLiteral(changed));
        else
            sources << q(c.name);
    }
    rebuild(*info, cols, sources, {old, &column});
}

void SqliteCatalog::dropColumn(const QString& table, const QString& column)
{
    const auto info = existing(table);
    if (!info->find(column) || column.compare(kPlaceholder, Qt::CaseInsensitive) == 0)
        noSuchColumn(table, column);
    std::vector<ColumnDef> cols;
    QStringList sources;
    for (const ColumnDef& c : info->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            continue;
        cols.push_back(c);
        sources << q(c.name);
    }
    // When the last real column goes, the placeholder takes its place, so the table and its number
    // of rows remain.
    if (cols.empty()) {
        ColumnDef p;
        p.name = kPlaceholder;
        p.kind = ColumnKind::Integer;
        cols.push_back(p);
        sources << QStringLiteral("NULL");
    }
    // A column before with none after is how rebuild recognises a drop.
    rebuild(*info, cols, sources, {info->find(column), nullptr});
}

// Replaces a table by a copy with the given columns. Sources holds one SQL expression over the old
// table for each new column, in the same order. Everything the old table's removal would destroy
// (index texts, sequence, checks) is read beforehand.
void SqliteCatalog::rebuild(
    const TableInfo& old, const std::vector<ColumnDef>& columns, const QStringList& sources, ColumnChange change)
{
    const QString droppedColumn = change.before && !change.changed ? change.before->name : QString();
    SqliteSession& ss = s();
    const QString schema = old.temporary ? QStringLiteral("temp") : QStringLiteral("main");
    const QString master = old.temporary ? QStringLiteral("sqlite_temp_schema") : QStringLiteral("sqlite_schema");
    // Indexes to create again, but those over the column that goes.
    QStringList indexSql;
    // Indexes SQLite makes itself for a key have no SQL text and are not collected.
    for (const auto& r :
        ss.rows(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL").arg(master),
            {Value(old.name)})) {
        bool usesDropped = false;
        // An index over several columns is left out as a whole if the dropped column is one of
        // them.
        if (!droppedColumn.isEmpty())
            for (const auto& c : ss.rows(QStringLiteral("SELECT name FROM pragma_index_info(?1, ?2)"), {r[0], Value(schema)}))
                usesDropped = usesDropped || c[0].toString().compare(droppedColumn, Qt::CaseInsensitive) == 0;
        if (!usesDropped)
            indexSql << r[1].toString();
    }
    // The sequence table exists only once an AUTOINCREMENT table has been created; reading it
    // before would be an error.
    const bool hasSequence = !ss.rows(QStringLiteral("SELECT 1 FROM %1 WHERE name = 'sqlite_sequence'").arg(master)).empty();
    Value sequence = Value::null();
    if (hasSequence) {
        // Must be read now: dropping the old table deletes its row here.
        const auto seq
            = ss.rows(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?1").arg(schema), {Value(old.name)});
        if (!seq.empty())
            sequence = seq.front().front();
    }
    QStringList defs, names;
    for (const ColumnDef& c : columns) {
        defs << columnSql(c);
        names << q(c.name);
    }
    const QString work = q(QStringLiteral("fx_rebuild_") + old.name);
    c_.schemaChanged();
    const SqliteSession::OwnSettings own(ss);
    // A savepoint works both inside a transaction the caller has open and outside one, where BEGIN
    // would fail in the first case.
    ss.exec(QStringLiteral("SAVEPOINT fx_rebuild"));
    try {
        // Dropping the table drops its triggers.
        const auto checked = old.temporary ? std::nullopt : takeChecks(c_, old.name, old.columns);
        ss.exec(QStringLiteral("CREATE %1TABLE %2 (%3)")
                    .arg(old.temporary ? QStringLiteral("TEMP ") : QString(), work, defs.join(QStringLiteral(", "))));
        ss.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4.%5")
                    .arg(work, names.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), schema, q(old.name)));
        // The old table's indexes go with it, which frees their names for the ones created again
        // below.
        ss.exec(QStringLiteral("DROP TABLE %1.%2").arg(schema, q(old.name)));
        // In its normal mode, RENAME also checks and rewrites views and triggers. One that
        // mentions the table would make it fail here, as no table of that name exists between the
        // drop and the rename.
        ss.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        ss.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, work, q(old.name)));
        ss.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        // The stored texts name the original table, so they can run only after the rename.
        for (const QString& sql : indexSql) ss.exec(sql);
        // The copy sets the sequence to the highest number still present. If 300 was given but
        // rows above 250 were deleted, the copy gives 250 and max restores 300, so the next row
        // gets 301 and no number is used twice.
        if (!sequence.isNull())
            ss.exec(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2").arg(schema),
                {sequence, Value(old.name)});
        c_.schemaChanged();
        // A changed column is passed as it was and as it will be, with null for a drop. When a
        // column is only added, the checks are made again as they were taken.
        if (checked && change.before)
            remakeChecks(c_, old.name, *checked, *change.before, change.changed);
        else if (checked)
            makeChecks(c_, old.name, *checked);
        // Outside a transaction this commits the rebuild; inside one, the work stays part of the
        // caller's transaction.
        ss.exec(QStringLiteral("RELEASE fx_rebuild"));
    } catch (...) {
        // The first failure goes on, never the undo's: where the engine ended the whole
        // transaction (a full database, an interrupt) the savepoint is gone with it.
        try {
            // The failure may have come between ON and OFF, so the setting is put back first.
            ss.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            // Autocommit is on again when no transaction is left, and then there is no savepoint
            // to return to.
            if (!sqlite3_get_autocommit(ss.db())) {
                ss.exec(QStringLiteral("ROLLBACK TO fx_rebuild"));
                // ROLLBACK TO undoes the work but leaves the savepoint standing, so it must be
                // released too.
                ss.exec(QStringLiteral("RELEASE fx_rebuild"));
            }
        } catch (const DbError&) {
        }
        c_.schemaChanged();
        throw;
    }
    c_.schemaChanged();
}

void SqliteCatalog::createIndex(const IndexDef& index)
{
    const auto info = existing(index.table);
    QStringList cols;
    for (const QString& c : index.columns) {
        // Checked here because SQLite may take an unknown name in double quotes for a text
        // constant and index that instead.
        if (!info->find(c))
            noSuchColumn(index.table, c);
        cols << q(c);
    }
    c_.schemaChanged();
    // The schema prefix belongs to the index name; SQLite's grammar allows none on the table after
    // ON.
    s().exec(QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                 .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), info->temporary ? QStringLiteral("temp.") : QString(),
                     q(physicalIndexName(info->name, index.name)), q(info->name), cols.join(QStringLiteral(", "))));
    c_.schemaChanged();
}

// Tries the stored name first, then the name as given: for TNumeri and Numero, TNumeri_Numero and
// then Numero. With an empty table name only the second is tried. The first one found is dropped,
// and ItemNotFound is thrown if there is none.
void SqliteCatalog::dropIndex(const QString& table, const QString& index)
{
    QStringList candidates;
    if (!table.isEmpty()) {
        const auto info = existing(table);
        candidates << physicalIndexName(info->name, index);
    }
    candidates << index;
    for (const QString& name : candidates) {
        const auto found
            = s().rows(QStringLiteral("SELECT name, 'main' FROM sqlite_schema WHERE type = 'index' AND name = ?1 COLLATE NOCASE "
                                      "UNION ALL SELECT name, 'temp' FROM sqlite_temp_schema "
                                      "WHERE type = 'index' AND name = ?1 COLLATE NOCASE"),
                {Value(name)});
        if (found.empty())
            continue;
        c_.schemaChanged();
        // Schema and name both come from the row found, so the index is dropped where it lies and
        // under its declared spelling.
        s().exec(QStringLiteral("DROP INDEX %1.%2").arg(found.front()[1].toString(), q(found.front()[0].toString())));
        c_.schemaChanged();
        return;
    }
    throw DbError(DbError::ItemNotFound, QStringLiteral("L'indice '%1' non esiste.").arg(index));
}

} // namespace fx::db
