/*
 * Runs the folder picker and the export against scripted dialogs, with no user present. The dialog
 * tests queue their answers in the order the code will ask for them, make the call, then check the
 * recorded requests, the result or the files left in a temporary folder.
 */
#include "platform/report/ExportReports.h"

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fx::report;
using fx::ui::DialogRequest;
using fx::ui::DialogScript;
using fx::ui::MsgBoxResult;

namespace {

// The export tests search their output for this label's text, so a change here must be made in
// those checks too.
Document pages()
{
    Report report;
    report.detail().addLabel(QStringLiteral("lblTesto"), 0, 0, 4000, 300, QStringLiteral("Riga esportata"));
    return report.run();
}

TEST(ExportReports, CreaTastiAddsTheTwoToolsEachTime)
{
    QToolBar bar;
    ExportReports e;
    e.CreaTasti(&bar);
    // The second call adds a second pair, as nothing looks for tools already on the bar.
    e.CreaTasti(&bar);
    QStringList texts;
    for (QAction* a : bar.actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Export PDF", "Export Excel", "Export PDF", "Export Excel"}));
}

TEST(ExportReports, BrowseForFolderReturnsThePathWithoutTheFinalSeparator)
{
    QTemporaryDir dir;
    DialogScript dialogs;
    // One answer for each of the three calls below: a path with a final '/', a cancel, and the
    // root, which must keep its separator.
    dialogs.answerText(dir.path() + u'/').cancel().answerText(QDir::rootPath());
    BrowseFolder b;
    EXPECT_EQ(b.BrowseForFolder(nullptr, QStringLiteral("Titolo"), QStringLiteral("/tmp")), dir.path());
    // Only one dialog has been asked so far, so last() describes the first call.
    EXPECT_EQ(dialogs.last().kind, DialogRequest::Kind::Folder);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Titolo"));
    EXPECT_EQ(dialogs.last().directory, QStringLiteral("/tmp"));
    EXPECT_EQ(b.BrowseForFolder(nullptr, QStringLiteral("Titolo"), QStringLiteral("/tmp")), QString());
    EXPECT_EQ(b.BrowseForFolder(nullptr, QStringLiteral("Titolo"), QStringLiteral("/tmp")), QDir::rootPath());
}

TEST(ExportReports, ExportsToSpreadsheetWithTheExtensionAddedByExactCase)
{
    QTemporaryDir dir;
    DialogScript dialogs;
    dialogs.answerText(dir.path()).answerText(QStringLiteral("report.xls"));
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("Elenco"), QStringLiteral("XLS"));
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].title, QStringLiteral("Seleziona la destinazione"));
    EXPECT_EQ(dialogs.requests()[1].prompt, QStringLiteral("Inserisci in nome del file"));
    EXPECT_EQ(dialogs.requests()[1].title, QStringLiteral("Nome file esportazione"));
    EXPECT_EQ(dialogs.requests()[1].defaultText, QStringLiteral("Elenco"));
    // The typed name ends in ".xls", which is not ".XLS", so the extension is added after it.
    const QString path = dir.filePath(QStringLiteral("report.xls.XLS"));
    ASSERT_TRUE(QFile::exists(path));
    // The text stands in the sheet's own XML because constant-memory mode writes strings inline
    // and not in a shared table.
    EXPECT_TRUE(test::zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("Riga esportata")));
}

TEST(ExportReports, ExportsToPdf)
{
    QTemporaryDir dir;
    DialogScript dialogs;
    // The name already has the exact extension and is kept as typed; a doubled one would leave no
    // file at the path read below.
    dialogs.answerText(dir.path()).answerText(QStringLiteral("stampa.PDF"));
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("x"), QStringLiteral("PDF"));
    EXPECT_TRUE(test::pdfText(dir.filePath(QStringLiteral("stampa.PDF"))).contains(QStringLiteral("Riga esportata")));
}

TEST(ExportReports, CancellingTheFolderAsksNothingMore)
{
    DialogScript dialogs;
    dialogs.cancel();
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("x"), QStringLiteral("PDF"));
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

TEST(ExportReports, AnExistingFileIsOverwrittenOnlyOnYes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.PDF"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Known content, to tell an untouched file from an overwritten one.
        f.write("vecchio");
    }
    // No: the default name is proposed again; then an empty name ends the member.
    DialogScript dialogs;
    // "doc" becomes "doc.PDF", the file just made, so the third request is the overwrite question
    // and the fourth is the name again.
    dialogs.answerText(dir.path()).answerText(QStringLiteral("doc")).answer(MsgBoxResult::No).answerText(QString());
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("proposto"), QStringLiteral("PDF"));
    ASSERT_EQ(dialogs.requests().size(), 4u);
    EXPECT_EQ(dialogs.requests()[2].prompt, QStringLiteral("Nome file esistente. Sovrascrivere?"));
    EXPECT_EQ(dialogs.requests()[2].title, QStringLiteral("Attenzione"));
    EXPECT_EQ(dialogs.requests()[2].style, fx::ui::YesNoCancel | fx::ui::Critical);
    EXPECT_EQ(dialogs.requests()[3].defaultText, QStringLiteral("proposto"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("vecchio"));
    f.close();

    // Cancel ends the member; Yes overwrites.
    dialogs.clear();
    // The earlier requests went with clear(); otherwise the count below would be seven and not
    // three.
    dialogs.answerText(dir.path()).answerText(QStringLiteral("doc")).answer(MsgBoxResult::Cancel);
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("proposto"), QStringLiteral("PDF"));
    EXPECT_EQ(dialogs.requests().size(), 3u);
    dialogs.clear();
    dialogs.answerText(dir.path()).answerText(QStringLiteral("doc")).answer(MsgBoxResult::Yes);
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("proposto"), QStringLiteral("PDF"));
    EXPECT_TRUE(test::pdfText(path).contains(QStringLiteral("Riga esportata")));
}

TEST(ExportReports, OtherFormatsExportNothingAndUnwritableFilesFail)
{
    QTemporaryDir dir;
    DialogScript dialogs;
    // The format is looked at only after the folder and the name, so "DOC" still needs both
    // answers.
    dialogs.answerText(dir.path()).answerText(QStringLiteral("nulla"));
    ExportReports().ExportReport(nullptr, pages(), QStringLiteral("x"), QStringLiteral("DOC"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    dialogs.clear();
    // The folder "manca" does not exist, so no file of that name is found, no question is asked,
    // and the failure comes from the writer.
    dialogs.answerText(dir.filePath(QStringLiteral("manca"))).answerText(QStringLiteral("f"));
    EXPECT_THROW(ExportReports().ExportReport(nullptr, pages(), QStringLiteral("x"), QStringLiteral("PDF")), ReportError);
}

} // namespace
