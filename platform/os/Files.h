#pragma once
// Temporary names and whole-file reads and writes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace fx::os {

// The user's private temporary folder (TMPDIR/fixora-<uid>, mode 0700), created when
// missing; empty with `error` set when it exists but is not a folder of this user.
QString privateTempDir(QString* error = nullptr);

// A new temporary name in the private folder: prefix + n + "." + suffix. The number n is
// reserved by creating the empty file prefix + n + ".TMP" exclusively, which stays there,
// so no two calls ever get the same name; the name returned is not created (with the
// suffix "TMP" it is the marker itself). Empty with `error` set on failure.
QString temporaryName(const QString& prefix, const QString& suffix, QString* error = nullptr);

// Replaces the file with `data` atomically: a failed write keeps the old file whole.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// The whole file; empty optional with `error` set when it is missing or unreadable
// (nothing is created).
std::optional<QByteArray> readWholeFile(const QString& path, QString* error = nullptr);

} // namespace fx::os
