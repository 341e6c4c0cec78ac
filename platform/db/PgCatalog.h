#pragma once
// The schema calls on PostgreSQL. Kinds: AUTOINCREMENT integer identity, INTEGER
// integer, SINGLE real, MONEY numeric(19,4), DATETIME timestamp(0), BIT smallint -1/0,
// TEXT(n) and MEMO citext (the size is not enforced, as on SQLite; the comment keeps it).
#include "platform/db/Catalog.h"
#include "platform/db/PgStatements.h"

namespace fx::db {

class PgConnection;

class PgCatalog : public Catalog {
public:
    explicit PgCatalog(PgConnection& conn) : conn_(conn) { }

    QStringList tables() override;
    bool tableExists(const QString& table) override;
    std::vector<ColumnDef> columns(const QString& table) override;
    bool columnExists(const QString& table, const QString& column) override;
    int columnSize(const QString& table, const QString& column) override;
    std::vector<IndexDef> indexes(const QString& table) override;
    std::vector<TableDef> snapshot(const QStringList& tables) override;

    void createTable(const QString& table, const std::vector<ColumnDef>& columns, bool temporary = false) override;
    void dropTable(const QString& table) override;
    void addColumn(const QString& table, const ColumnDef& column) override;
    void alterColumn(const QString& table, const ColumnDef& column) override;
    void dropColumn(const QString& table, const QString& column) override;
    void createIndex(const IndexDef& index) override;
    void dropIndex(const QString& table, const QString& index) override;

    // A column's comment: "Spelling" or "Spelling|size" for TEXT(n).
    static QString comment(const ColumnDef& column);
    static pg::ColumnMeta parseComment(const QString& comment, const QString& pgName);
    // The native type of a kind, and the column's definition in CREATE/ADD.
    static QString typeSql(ColumnKind kind);
    static QString columnSql(const ColumnDef& column);
    static QString defaultSql(const ColumnDef& column);
    // The kind of a native column type (citext and text: Text when sized, else Memo).
    static ColumnKind kindOf(unsigned int typeOid, unsigned int citextOid, bool identity, int size);

private:
    std::vector<ColumnDef> readColumns(const QString& table);
    pg::Result columnRows(const QString& where, const Params& params = {});
    ColumnDef columnAt(const pg::Result& r, int row) const;
    pg::Result indexRows(const QString& where, const Params& params = {});
    static IndexDef indexAt(const pg::Result& r, int row);
    QString columnComment(const QString& table, const ColumnDef& column) const;

    PgConnection& conn_;
};

} // namespace fx::db
