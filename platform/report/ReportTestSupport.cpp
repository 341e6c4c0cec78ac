/*
 * Runs command-line tools on generated files and turns their output into values that tests can
 * compare. Every reader goes through run(), which waits for the tool and reports a start failure
 * to the running test, so a tool that is not installed gives empty output and a failed test.
 */
#include "platform/report/ReportTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fx::report::test {

QString run(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return QString();
    }
    p.waitForFinished(60000);
    // Written only once the program has started; after a start failure the caller's value stays as
    // it was.
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& path, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QStringList pdfPages(const QString& path)
{
    // pdftotext ends every page with a form feed, so two pages split into three pieces and the
    // empty last one is dropped. Only one piece goes, so a blank last page still counts.
    QStringList pages = pdfText(path).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int pdfPageCount(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // The match stops at the parenthesis: "595 x 842 pts (A4)" gives "595 x 842 pts".
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n(]+)")).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString pdfPaper(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Page size:[^\\n(]+\\(([^)]+)\\)")).match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList decodeBarcodes(const QImage& image)
{
    // The folder is deleted on return, so the tool has to finish before that.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(png)) {
        ADD_FAILURE() << "cannot save the picture";
        return {};
    }
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    return out.split(u'\n', Qt::SkipEmptyParts);
}

QString zipMember(const QString& path, const QString& member)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
}

} // namespace fx::report::test
