/*
 * Checks which requests reach the desktop and which answer comes back, with no real program
 * started. Each test puts a RecordingOpener in the desktop's place, calls openWithDesktop and then
 * looks at the recorded URLs. The opener is shared by the whole process, so the recorder has to
 * outlive the calls it is meant to catch.
 */
#include "platform/os/Desktop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::os;

namespace {
struct RecordingOpener {
    RecordingOpener(bool answer)
    {
        // The lambda keeps `this`, so the recorder must stay where it was built; its destructor
        // removes the lambda before `opened` is destroyed.
        setDesktopOpener([this, answer](const QUrl& u) {
            opened.push_back(u);
            return answer;
        });
    }
    ~RecordingOpener() { setDesktopOpener({}); }
    std::vector<QUrl> opened;
};
} // namespace

TEST(Desktop, LinksAndExistingFilesGoToTheDesktop)
{
    RecordingOpener rec(true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_TRUE(openWithDesktop(QStringLiteral("mailto:info@example.com?subject=Scheda")));
    EXPECT_TRUE(openWithDesktop(QStringLiteral("https://example.com/stato")));
    EXPECT_TRUE(openWithDesktop(file));
    ASSERT_EQ(rec.opened.size(), 3u);
    EXPECT_EQ(rec.opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(rec.opened[1].toString(), QStringLiteral("https://example.com/stato"));
    EXPECT_EQ(rec.opened[2], QUrl::fromLocalFile(file));
}

TEST(Desktop, MissingFileOpensNothing)
{
    // The recorder would answer true, so a false can come only from the check for a missing file.
    RecordingOpener rec(true);
    EXPECT_FALSE(openWithDesktop(QStringLiteral("/no/such/folder/file.pdf")));
    EXPECT_FALSE(openWithDesktop(QStringLiteral("relative-missing.txt")));
    EXPECT_TRUE(rec.opened.empty());
}

TEST(Desktop, RefusalOfTheDesktopIsReported)
{
    RecordingOpener rec(false);
    EXPECT_FALSE(openWithDesktop(QStringLiteral("https://example.com")));
    // One recorded URL proves that the false is the opener's answer and not an early return.
    EXPECT_EQ(rec.opened.size(), 1u);
}
