/*
 * Answers questions about a MariaDB schema by querying information_schema over the connection it
 * is given, limited to the database that connection has selected. Rows are read by position: two
 * shared field lists fix the order of the selected fields, and two static helpers turn rows in
 * that order into column and index definitions. Single-table calls and the bulk snapshot use the
 * same helpers, so both describe a table alike. Nothing is cached, and calls that would alter the
 * schema throw.
 */
#include "platform/db/MariaConnection.h"

namespace fx::db {

namespace {

// The schema as the server's information_schema describes it. The database of this engine
// is kept by its own tools: the layer reads its schema but changes none of it.
class MariaCatalog final : public Catalog {
public:
    explicit MariaCatalog(MariaConnection& c) : c_(c) { }

    QStringList tables() override
    {
        QStringList out;
        // The TABLE_TYPE condition leaves views out of the list.
        auto rs = c_.openRecordset(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                  "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' "
                                                  "ORDER BY TABLE_NAME"));
        for (; !rs->eof(); rs->moveNext()) out << rs->value(0).toString();
        return out;
    }
    bool tableExists(const QString& table) override
    {
        // Both sides are lowered so that the spelling of the name does not matter whatever the
        // server's rule for table names. The constant 1 is there to tell a row from no row: a null
        // scalar means no match.
        return !c_.scalar(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                         "AND LOWER(TABLE_NAME) = LOWER(?)"),
                      {table})
                    .isNull();
    }
    std::vector<ColumnDef> columns(const QString& table) override
    {
        std::vector<ColumnDef> out;
        // TABLE_NAME goes first because columnAt reads from position 1 on; without it every field
        // would shift by one.
        auto rs = c_.openRecordset(QStringLiteral("SELECT TABLE_NAME, ") + kColumnFields
                + QStringLiteral(" FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND LOWER(TABLE_NAME) = LOWER(?) ORDER BY ORDINAL_POSITION"),
            CursorType::ForwardOnly, {table});
        for (; !rs->eof(); rs->moveNext()) out.push_back(columnAt(*rs));
        return out;
    }
    // Existence rests on columnSize keeping -1 for a column that was not found.
    bool columnExists(const QString& table, const QString& column) override { return columnSize(table, column) >= 0; }
    int columnSize(const QString& table, const QString& column) override
    {
        // Each call reads the columns of the whole table from the server, so a caller asking about
        // many columns does better with one call to columns().
        for (const ColumnDef& d : columns(table))
            if (d.name.compare(column, Qt::CaseInsensitive) == 0)
                return d.size;
        return -1;
    }
    std::vector<IndexDef> indexes(const QString& table) override
    {
        std::vector<IndexDef> out;
        // The order by index and then by position inside it is a precondition of addIndexColumn,
        // which looks only at the last index it added.
        auto rs = c_.openRecordset(QStringLiteral("SELECT ") + kIndexFields
                + QStringLiteral(" FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND LOWER(TABLE_NAME) = LOWER(?) ORDER BY INDEX_NAME, SEQ_IN_INDEX"),
            CursorType::ForwardOnly, {table});
        for (; !rs->eof(); rs->moveNext()) addIndexColumn(out, *rs);
        return out;
    }
    std::vector<TableDef> snapshot(const QStringList& tables) override
    {
        std::vector<TableDef> out;
        // An empty list has to stop here, since it would produce "IN ()", which is not valid SQL.
        if (tables.isEmpty())
            return out;
        Params names;
        QStringList marks;
        for (const QString& t : tables) {
            names.push_back(t.toLower());
            marks << QStringLiteral("?");
        }
        // Three tables give "IN (?, ?, ?)". The %1 is filled later, with "t." in the joined query,
        // where a bare TABLE_NAME would be ambiguous, and with nothing in the query on a single
        // table.
        const QString named = QStringLiteral(" AND LOWER(%1TABLE_NAME) IN (") + marks.join(QStringLiteral(", ")) + u')';
        // Holds positions in the result, not pointers, because the vector may move its elements as
        // it grows.
        QHash<QString, size_t> byName;
        // One query covers the columns of all requested tables. The left join keeps a table for
        // which no column row is found: it arrives as one row with a null COLUMN_NAME.
        auto rs = c_.openRecordset(QStringLiteral("SELECT t.TABLE_NAME, ") + kColumnFields
                + QStringLiteral(" FROM information_schema.TABLES t LEFT JOIN information_schema.COLUMNS c "
                                 "ON c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = t.TABLE_NAME "
                                 "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE'")
                + named.arg(QStringLiteral("t.")) + QStringLiteral(" ORDER BY t.TABLE_NAME, c.ORDINAL_POSITION"),
            CursorType::ForwardOnly, names);
        for (; !rs->eof(); rs->moveNext()) {
            const QString name = rs->value(0).toString();
            // The table is added at its first row, before the null test below, so a table without
            // columns still gets an entry.
            if (!byName.contains(name)) {
                byName.insert(name, out.size());
                out.push_back(TableDef{name, {}, {}});
            }
            if (!rs->value(1).isNull())
                out[byName.value(name)].columns.push_back(columnAt(*rs));
        }
        rs = c_.openRecordset(QStringLiteral("SELECT ") + kIndexFields
                + QStringLiteral(" FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()") + named.arg(QString())
                + QStringLiteral(" ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"),
            CursorType::ForwardOnly, names);
        // The lookup skips index rows whose table the first query did not return, for instance one
        // created between the two queries. Each table has its own index list, so the PRIMARY of
        // one table is not merged with that of the next.
        for (; !rs->eof(); rs->moveNext())
            if (const auto t = byName.constFind(rs->value(1).toString()); t != byName.cend())
                addIndexColumn(out[*t].indexes, *rs);
        return out;
    }

    // The arguments are ignored: these overrides exist to satisfy the Catalog interface and all
    // end in refuse().
    void createTable(const QString&, const std::vector<ColumnDef>&, bool) override { refuse(); }
    void dropTable(const QString&) override { refuse(); }
    void addColumn(const QString&, const ColumnDef&) override { refuse(); }
    void alterColumn(const QString&, const ColumnDef&) override { refuse(); }
    void dropColumn(const QString&, const QString&) override { refuse(); }
    void createIndex(const IndexDef&) override { refuse(); }
    void dropIndex(const QString&, const QString&) override { refuse(); }

private:
    [[noreturn]] static void refuse()
    {
        throw DbError(DbError::NotSupported,
            QStringLiteral("Lo schema di un database MariaDB si modifica con le istruzioni SQL del server."));
    }

    // A column from the second field on, the fields of kColumnFields.
    static ColumnDef columnAt(const Recordset& rs)
    {
        // Position 0 is the table name, so COLUMN_NAME is 1 and COLUMN_TYPE is 7, in step with
        // kColumnFields.
        ColumnDef d;
        d.name = rs.value(1).toString();
        const QString type = rs.value(2).toString().toLower();
        d.notNull = rs.value(4).toString() == QLatin1String("NO");
        d.primaryKey = rs.value(6).toString() == QLatin1String("PRI");
        // The order of the tests matters. An auto_increment column is also an integer, and
        // "tinyint" contains "int", so the narrower cases come first: tinyint(1) gives Bit,
        // tinyint(4) falls through to Integer.
        if (rs.value(5).toString().contains(QLatin1String("auto_increment")))
            d.kind = ColumnKind::AutoIncrement;
        else if (rs.value(7).toString().toLower() == QLatin1String("tinyint(1)") || type == QLatin1String("bit"))
            d.kind = ColumnKind::Bit;
        else if (type.contains(QLatin1String("int")))
            d.kind = ColumnKind::Integer;
        else if (type == QLatin1String("decimal"))
            d.kind = ColumnKind::Money;
        else if (type == QLatin1String("float") || type == QLatin1String("double"))
            d.kind = ColumnKind::Single;
        else if (type.contains(QLatin1String("date")) || type == QLatin1String("timestamp"))
            d.kind = ColumnKind::DateTime;
        else if (type.contains(QLatin1String("text")) || type.contains(QLatin1String("blob")))
            d.kind = ColumnKind::Memo;
        else {
            d.kind = ColumnKind::Text;
            // Only text columns take their size from the server: a varchar(50) gives 50, and a
            // type without a character length gives 0 through the COALESCE.
            d.size = int(rs.value(3).toInt());
        }
        return d;
    }
    // The row's column of its index (the fields of kIndexFields), the rows in order of index and column.
    static void addIndexColumn(std::vector<IndexDef>& out, const Recordset& rs)
    {
        // A new definition starts when the name changes. Rows (PRIMARY, id), (ix_name, last),
        // (ix_name, first) give two indexes, the second with two columns in that order.
        const QString name = rs.value(0).toString();
        if (out.empty() || out.back().name != name)
            out.push_back(IndexDef{name, rs.value(1).toString(), {}, rs.value(3).toInt() == 0});
        out.back().columns << rs.value(2).toString();
    }

    // The names carry no table prefix, so the list serves both the plain query and the join.
    // Adding or moving a field means changing the positions in columnAt too.
    inline static const QString kColumnFields = QStringLiteral(
        "COLUMN_NAME, DATA_TYPE, COALESCE(CHARACTER_MAXIMUM_LENGTH, 0), IS_NULLABLE, EXTRA, COLUMN_KEY, COLUMN_TYPE");
    // Read by position in addIndexColumn; snapshot also takes the table name from position 1.
    inline static const QString kIndexFields = QStringLiteral("INDEX_NAME, TABLE_NAME, COLUMN_NAME, NON_UNIQUE");
    // A reference, not owned: the connection must outlive the catalog.
    MariaConnection& c_;
};

} // namespace

std::unique_ptr<Catalog> mariaCatalog(MariaConnection& c)
{
    return std::make_unique<MariaCatalog>(c);
}

} // namespace fx::db
