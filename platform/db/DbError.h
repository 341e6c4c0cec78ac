#pragma once
#include "platform/types/Error.h"

namespace fx::db {

// A database failure with the number and description shown in the message boxes.
class DbError : public Error {
public:
    enum Code {
        Generic = Error::Generic,
        ItemNotFound = 3265, // no such field in the recordset
        NoCurrentRecord = 3021, // EOF/BOF, or no row to update
        FileNotFound = 3024, // database file missing
        Busy = 3260, // locked by another user, retries exhausted
        SyntaxError = 3075, // statement the translator or the engine rejects
        Constraint = 3022, // duplicate key / not-null / check
        TableExists = 3010,
        NoSuchTable = 3078,
        NoSuchColumn = 3265,
        ReadOnly = 3027, // the recordset or column cannot be written
        NotSupported = 3251, // operation the cursor type does not offer
        Closed = 3704, // connection closed
        ServerSilent = 3234, // the server sent nothing for the silence limit, given up
    };
    DbError(int number, const QString& description, const QString& sql = QString())
        : Error(number, QStringLiteral("Database"), description), sql_(sql)
    {
    }
    const QString& sql() const { return sql_; }

private:
    QString sql_;
};

} // namespace fx::db
