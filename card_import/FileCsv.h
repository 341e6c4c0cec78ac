#pragma once
// The CSV files of the job-card import: the bytes read as UTF-8 when they are UTF-8 as a
// whole (with or without a byte-order mark, a stray bad byte reported by its line),
// otherwise as Windows-1252; CR LF, LF, a lone CR and a last line without an end are read
// alike. Fields are separated by ";" with no quoting.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace fx::cardimport {

struct TestoCsv {
    QString testo; // the UTF-8 byte-order mark dropped
    // The lines (from 1) holding bytes that are not UTF-8 in a file read as UTF-8: each
    // such byte reads as U+FFFD.
    std::vector<qsizetype> righeNonUtf8;
};

// The file's text in its encoding.
TestoCsv decodificaCsvConAvvisi(const QByteArray& byte);
QString decodificaCsv(const QByteArray& byte);

// The lines of the text, without their ends; a line end at the very end gives no further
// empty line.
QStringList righeCsv(const QString& testo);

struct FileCsv {
    QStringList righe;
    std::vector<qsizetype> righeNonUtf8;
};

// Every line of the file. Throws fx::Error when the file cannot be read or holds no line.
FileCsv leggiFileCsv(const QString& percorso);

// The first line of the file split on ";" (no trimming): the column headings.
QStringList intestazioniCsv(const QString& percorso);

} // namespace fx::cardimport
