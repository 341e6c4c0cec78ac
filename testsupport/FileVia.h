#pragma once
// An SQLite database file taken away from its folder with the files beside it (the shop's share
// out of reach), and put back: a window opened meanwhile finds no database.
#include "platform/db/ConnectionString.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/SessionPool.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace fx::test {

class FileVia {
public:
    explicit FileVia(const QString& strConn) : file_(db::ConnectionString::parse(strConn).dataSource)
    {
        db::dropIdleSessions(strConn);
        for (const QString& f : parti())
            if (QFile::exists(f) && QFile::rename(f, f + QStringLiteral(".via")))
                via_ << f;
    }
    ~FileVia() { torna(); }
    FileVia(const FileVia&) = delete;
    FileVia& operator=(const FileVia&) = delete;

    // Whether the database file itself went away.
    bool via() const { return via_.contains(file_); }
    // Back where it was.
    void torna()
    {
        for (const QString& f : via_) QFile::rename(f + QStringLiteral(".via"), f);
        via_.clear();
    }

private:
    QStringList parti() const { return QStringList{file_} + db::companionFiles(file_); }

    QString file_;
    QStringList via_;
};

} // namespace fx::test
