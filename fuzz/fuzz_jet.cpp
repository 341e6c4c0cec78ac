// Any statement text, cut anywhere, unbalanced or deeply nested: the translator and the DDL
// reader answer with a translation or a DbError, never a crash.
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
    return 0;
}
