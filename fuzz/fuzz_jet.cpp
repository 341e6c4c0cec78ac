// Any statement text, cut anywhere, unbalanced or deeply nested: the translator and the DDL
// reader answer with a translation or a DbError, never a crash. Column definitions alone are
// read inside an ALTER TABLE and a CREATE TABLE.
#include "platform/db/DbError.h"
#include "platform/db/JetDdl.h"
#include "platform/db/JetTranslate.h"
#include "platform/db/PgDialect.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const fx::db::SqliteDialect sqlite;
    static const fx::db::PgDialect pg;
    for (const fx::db::Dialect* d : {static_cast<const fx::db::Dialect*>(&sqlite), static_cast<const fx::db::Dialect*>(&pg)}) {
        try {
            (void)fx::db::translateJet(sql, *d, nullptr);
        } catch (const fx::db::DbError&) {
        }
    }
    try {
        (void)fx::db::parseJetDdl(sql);
        (void)fx::db::parseOneTableSelect(sql);
    } catch (const fx::db::DbError&) {
    }
    // The input also as a column's definition, so that random text reaches the column reader
    // (types, sizes, default values) and not only the statement's first words.
    for (const QString& ddl :
        {QStringLiteral("ALTER TABLE T ADD COLUMN ") + sql, QStringLiteral("CREATE TABLE T (") + sql + u')'}) {
        try {
            (void)fx::db::parseJetDdl(ddl);
        } catch (const fx::db::DbError&) {
        }
    }
    return 0;
}
