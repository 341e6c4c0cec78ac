/*
 * Exercises the temporary names and the whole-file reads and writes on a real file system. Tests
 * that need the private folder first build a TempRoot, which moves it into a throw-away directory
 * through TMPDIR; the others work in a QTemporaryDir of their own. Failure cases are provoked for
 * real, with a planted link, used-up numbers, a file-size limit or a missing folder, and also
 * check that an error text is set.
 */
#include "platform/os/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fx::os;

namespace {
// The text "<missing>" lets a test tell a file that cannot be opened from an empty one.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Points TMPDIR at a folder of the test for the life of the object.
struct TempRoot {
    TempRoot() : old(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    // The variable is restored before the folder is removed, because the destructor body runs
    // ahead of the members' destructors. A TMPDIR that was set but empty comes back unset.
    ~TempRoot()
    {
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
    QTemporaryDir dir;
    QByteArray old;
};
} // namespace

TEST(Files, PrivateTempDirIsOwnerOnly)
{
    TempRoot root;
    QString error;
    const QString dir = privateTempDir(&error);
    ASSERT_FALSE(dir.isEmpty()) << error.toStdString();
    EXPECT_TRUE(dir.startsWith(root.dir.path()));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    // The mask drops the file-type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Files, PrivateTempDirRefusesALinkInItsPlace)
{
    TempRoot root;
    QTemporaryDir elsewhere;
    const QString name = root.dir.path() + QStringLiteral("/fixora-") + QString::number(::getuid());
    // The link leads to a real folder of the same user, so a check that followed it would find
    // nothing wrong.
    ASSERT_TRUE(QFile::link(elsewhere.path(), name));
    QString error;
    EXPECT_TRUE(privateTempDir(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(Files, TemporaryNamesAreNewAndLeaveAMarker)
{
    TempRoot root;
    const QString a = temporaryName(QStringLiteral("Scheda"), QStringLiteral("txt"));
    const QString b = temporaryName(QStringLiteral("Scheda"), QStringLiteral("txt"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_FALSE(QFileInfo::exists(a));
    const QFileInfo info(a);
    EXPECT_EQ(info.absolutePath(), privateTempDir());
    ASSERT_TRUE(info.fileName().startsWith(QStringLiteral("Scheda")));
    ASSERT_TRUE(info.fileName().endsWith(QStringLiteral(".txt")));
    bool ok = false;
    // "Scheda" takes 6 characters and ".txt" 4, so size - 10 leaves the digits: "Scheda123.txt"
    // has 13, and mid(6, 3) gives "123".
    const uint n = info.fileName().mid(6, info.fileName().size() - 10).toUInt(&ok);
    ASSERT_TRUE(ok) << info.fileName().toStdString();
    const QString marker = info.absolutePath() + QStringLiteral("/Scheda") + QString::number(n) + QStringLiteral(".TMP");
    EXPECT_TRUE(QFileInfo(marker).isFile()) << marker.toStdString();
    EXPECT_EQ(QFileInfo(marker).size(), 0);
}

TEST(Files, OverlappingPrefixesNeverShareAName)
{
    TempRoot root;
    const QString dir = privateTempDir();
    ASSERT_FALSE(dir.isEmpty());
    // A failed ASSERT_TRUE in here leaves the lambda only, not the test.
    const auto reserveAllBut = [&](const QString& prefix, uint keep) {
        for (uint n = 1; n <= 0xFFFF; ++n) {
            if (n == keep)
                continue;
            QFile f(dir + u'/' + prefix + QString::number(n) + QStringLiteral(".TMP"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    // Only 11 is free for "Fix" and only 1 for "Fix1": both would spell "Fix11".
    reserveAllBut(QStringLiteral("Fix"), 11);
    // Wherever the random start falls, the search walks on to 11, the one number without a marker,
    // and creates "Fix11.TMP".
    const QString first = temporaryName(QStringLiteral("Fix"), QStringLiteral("DB"));
    EXPECT_EQ(first, dir + QStringLiteral("/Fix11.DB"));
    // The loop skips "Fix11.TMP", but the call above has already made it. Number 1 is therefore
    // taken too, and the second call must run out of numbers instead of returning "Fix11.DB"
    // again.
    reserveAllBut(QStringLiteral("Fix1"), 1);
    QString error;
    const QString second = temporaryName(QStringLiteral("Fix1"), QStringLiteral("DB"), &error);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(Files, AtomicWriteReplacesAndShortens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dati.bin"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(1000, 'x')));
    // Written in place, the 3 bytes would leave 997 old ones behind them.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("abc")));
    EXPECT_EQ(contentOf(path), QByteArray("abc"));
    // A single entry shows that no temporary file of the write stays in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(Files, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dati.bin"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("vecchio contenuto")));

    // A file-size limit makes the write of the new content fail half-way.
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process; once ignored, the write
    // returns an error instead. So the signal is ignored before the limit is lowered and restored
    // after the limit is lifted.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered: an ordinary process could not raise the hard one again. 64
    // bytes still leave room for the old content but not for the 100000 new ones.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = writeFileAtomically(path, QByteArray(100000, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("vecchio contenuto"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(Files, WriteIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    QString error;
    // The write needs its temporary file beside the target, so it fails on opening and no folder
    // is made for it.
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("manca/dati.bin")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Files, ReadingAMissingFileFailsAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("manca.bin"));
    QString error;
    EXPECT_FALSE(readWholeFile(path, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // The data starts with a zero byte and carries its length, so a read that treated it as C text
    // would come back empty.
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("\0\1\2", 3)));
    EXPECT_EQ(readWholeFile(path), QByteArray("\0\1\2", 3));
}
