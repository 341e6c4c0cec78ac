/*
 * Runs the console runner through its public interface against a small child program whose
 * arguments say what it writes and when. Each test makes its own runner, so no collected text
 * passes from one test to another. The expected texts are worked out from the same steps the child
 * is given, and cover stream choice, decoding, events, failure to start and the time limit.
 */
#include "components/console/ConsoleCmd.h"
#include "testsupport/BuildPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using fx::ConsoleCmd;

namespace {
const QString kChild = fx::test::buildPath(CONSOLE_TEST_CHILD);

// What the child's "bytes:N" step writes, as text: first its standard output, then its
// standard error.
QString expectedBytes(int n)
{
    // 4095 single bytes put the first half of "è" at byte 4096, the size of one read. The loop
    // adds two bytes at a time and may pass n by one: for 9000 it ends at 9001, as the child does.
    std::string o(4095, 'o');
    o += "\xC3\xA8";
    while (int(o.size()) < n) o += "\xC3\xA8";
    std::string e;
    while (int(e.size()) < n) e += "E\xE2\x82\xAC";
    return QString::fromUtf8(o) + QString::fromUtf8(e);
}
} // namespace

TEST(ConsoleCmd, BothStreamsBeyondOnePipeBufferWithATimerFiring)
{
    auto cmd = fx::makeConsoleCmd();
    std::vector<QString> chunks;
    cmd->setOutputAvailable([&](QString& chunk) { chunks.push_back(chunk); });
    // Between start and stop only the runner processes events, so each tick counted comes from
    // inside the call.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);

    const QString result
        = cmd->GetCommandOutputArgs({kChild, QStringLiteral("bytes:9000"), QStringLiteral("sleep:200")}, true, true, true);
    timer.stop();
    const QString expected = expectedBytes(9000);
    EXPECT_EQ(result.size(), expected.size());
    EXPECT_TRUE(result == expected);
    // The replacement character would show that a character was decoded in two halves.
    EXPECT_FALSE(result.contains(QChar(0xFFFD)));
    EXPECT_EQ(cmd->Outputs().toString(), result);
    // The two streams make 18001 bytes, and at 4096 a read that takes at least five reads, so
    // three is a low floor.
    ASSERT_GE(chunks.size(), 3u);
    QString joined;
    for (const QString& c : chunks) joined += c;
    EXPECT_TRUE(joined == result);
    // The window events ran while the child worked (it takes about half a second).
    EXPECT_GE(ticks, 10);
}

TEST(ConsoleCmd, CommandLineIsSplitWithoutAShell)
{
    auto cmd = fx::makeConsoleCmd();
    // The child's path goes in unquoted, so it must hold no blanks. The double quotes only group
    // and vanish, while the shell's own signs and the single quotes arrive as plain text. The
    // child puts nothing between its three pieces.
    const QString result = cmd->GetCommandOutput(kChild + QStringLiteral(" \"out:a b\" \"out:$HOME;`id`|x\" \"out:'q'\""));
    EXPECT_EQ(result, QStringLiteral("a b$HOME;`id`|x\'q\'"));
}

TEST(ConsoleCmd, StreamsCollectedAsAsked)
{
    struct Case {
        bool out, err;
        QString expected;
    };
    // The child does the same in each case; a stream not asked for is missing from the text, and
    // the rest keep their order.
    const Case cases[] = {
        {true, false, QStringLiteral("1-3-")},
        {false, true, QStringLiteral("2-")},
        {true, true, QStringLiteral("1-2-3-")},
    };
    for (const Case& c : cases) {
        auto cmd = fx::makeConsoleCmd();
        const QString r
            = cmd->GetCommandOutputArgs({kChild, QStringLiteral("out:1-"), QStringLiteral("sleep:30"), QStringLiteral("err:2-"),
                                            QStringLiteral("sleep:30"), QStringLiteral("out:3-")},
                c.out, c.err);
        EXPECT_EQ(r, c.expected) << c.out << c.err;
    }
}

TEST(ConsoleCmd, NeitherStreamFailsTheCall)
{
    auto cmd = fx::makeConsoleCmd();
    try {
        cmd->GetCommandOutput(kChild, false, false);
        FAIL() << "no error";
    } catch (const fx::ComError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(ConsoleCmd, SilentCommandGivesEmptyTextAndNoEvent)
{
    auto cmd = fx::makeConsoleCmd();
    int events = 0;
    cmd->setOutputAvailable([&](QString&) { ++events; });
    // Without steps the child ends at once; the pipe closes with nothing read, and no event is
    // raised for empty text.
    EXPECT_EQ(cmd->GetCommandOutput(kChild), QString());
    EXPECT_EQ(events, 0);
}

TEST(ConsoleCmd, MissingProgramGivesTheFailureTextAndKeepsOutputs)
{
    auto cmd = fx::makeConsoleCmd();
    // Gives Outputs a known text first, so that the check after the failed start has something to
    // find unchanged.
    ASSERT_EQ(cmd->GetCommandOutputArgs({kChild, QStringLiteral("out:prima")}), QStringLiteral("prima"));
    const QString line = QStringLiteral("/no/such/SondaPorte -x");
    const QString r = cmd->GetCommandOutput(line);
    const QStringList lines = r.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Failed to create process, check the path of the command line."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Command executed from /")));
    EXPECT_EQ(lines[2], QStringLiteral("Command: ") + line);
    EXPECT_EQ(cmd->Outputs().toString(), QStringLiteral("prima"));
    EXPECT_TRUE(cmd->GetCommandOutput(QString()).startsWith(QStringLiteral("Failed to create process")));
}

TEST(ConsoleCmd, CodePageOfTheOutput)
{
    auto cmd = fx::makeConsoleCmd();
    // The console's UTF-8 "è€" and the same bytes taken one by one as Windows-1252.
    const QStringList args = {kChild, QStringLiteral("hexout:C3A8E282AC")};
    EXPECT_EQ(cmd->GetCommandOutputArgs(args, true, false, true), QStringLiteral("\u00E8\u20AC"));
    // Five bytes give five characters here against two above. 82 becomes U+201A, which tells
    // Windows-1252 from Latin-1.
    EXPECT_EQ(cmd->GetCommandOutputArgs(args, true, false, false), QStringLiteral("\u00C3\u00A8\u00E2\u201A\u00AC"));
}

TEST(ConsoleCmd, TimeLimitEndsAHangingProgram)
{
    auto cmd = fx::makeConsoleCmd();
    QElapsedTimer clock;
    clock.start();
    // The child keeps its output open for ever, so only the limit can end this call. Three seconds
    // leave it time to start and write its word.
    const QString r
        = cmd->GetCommandOutputArgs({kChild, QStringLiteral("out:inizio"), QStringLiteral("hang")}, true, false, true, 3000);
    EXPECT_EQ(r, QStringLiteral("inizio"));
    EXPECT_TRUE(cmd->TimedOut());
    EXPECT_LT(clock.elapsed(), 30000);
    // A run without a limit has to clear the flag left by the one before.
    cmd->GetCommandOutputArgs({kChild, QStringLiteral("out:x")});
    EXPECT_FALSE(cmd->TimedOut());
}
