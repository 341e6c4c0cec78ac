#pragma once
// Reading generated reports back with the Debian tools: pdftotext, pdfinfo, zbarimg, unzip.
#include <QImage>
#include <QString>
#include <QStringList>

namespace fx::report::test {

// Runs a program (no shell) and returns its standard output; fails the test on a start error.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr);
// The text of a PDF file, laid out (-layout) or in reading order; pages are separated by \f.
QString pdfText(const QString& path, bool layout = false);
QStringList pdfPages(const QString& path); // one text per page
int pdfPageCount(const QString& path);
QString pdfPageSize(const QString& path); // pdfinfo's "Page size" line, e.g. "283.46 x 226.77 pts"
QString pdfPaper(const QString& path); // the paper pdfinfo names for that size ("A4"), empty for none
// The barcodes zbarimg reads in a picture, one "TYPE:data" per symbol.
QStringList decodeBarcodes(const QImage& image);
// A member of a zip file (an xlsx workbook).
QString zipMember(const QString& path, const QString& member);

} // namespace fx::report::test
