#pragma once
// Texts to bytes and back through the suite's ANSI code page (Windows-1252, one byte per
// character) and through any character set the system knows by name.
#include <QByteArray>
#include <QString>
#include <optional>

namespace fx::os {

// A character the code page cannot hold becomes "?" (a surrogate pair counts as one).
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(QByteArrayView bytes);
// The code-page code of one character, -1 when the code page cannot hold it.
int windows1252Code(QChar c);

// The bytes read as text in the named character set ("utf-8", "windows-1252",
// "iso-8859-15", "unicode" for UTF-16LE...); a UTF-8 byte-order mark is skipped.
// Empty when the name is unknown.
std::optional<QString> decodeCharset(const QByteArray& bytes, const QString& charset);

} // namespace fx::os
