#pragma once
// The CSV files of the job-card import: the bytes read as UTF-8 when they are valid UTF-8
// (with or without a byte-order mark), otherwise as Windows-1252; CR LF, LF and a last line
// without an end are read alike. Fields are separated by ";" with no quoting.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fx::cardimport {

// The file's text in its encoding, the UTF-8 byte-order mark dropped.
QString decodificaCsv(const QByteArray& byte);

// The lines of the text, without their ends; a line end at the very end gives no further
// empty line.
QStringList righeCsv(const QString& testo);

// Every line of the file. Throws fx::Error when the file cannot be read or holds no line.
QStringList leggiFileCsv(const QString& percorso);

// The first line of the file split on ";" (no trimming): the column headings.
QStringList intestazioniCsv(const QString& percorso);

} // namespace fx::cardimport
