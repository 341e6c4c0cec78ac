/*
 * Follows the fields of a start from the joined command line to what the started program reads.
 * The first tests compare the composing and the splitting as plain text; the later ones call
 * startProgram, once with a real child program and once with a path that does not exist. Together
 * they hold both sides to the same separator.
 */
#include "platform/os/Launch.h"
#include "testsupport/AttesaFile.h"
#include "testsupport/BuildPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::os;

namespace {

} // namespace

TEST(Launch, CommandLineIsProgramBlankAndJoinedFields)
{
    // The empty last field still leaves its separator at the end, so the receiver counts two
    // fields and not one.
    EXPECT_EQ(
        buildCommandLine(QStringLiteral("SP/BolleViaggio"), {QStringLiteral("Provider=SQLite;Data Source=a b.db"), QString()}),
        QStringLiteral("SP/BolleViaggio Provider=SQLite;Data Source=a b.db\u00E7"));
    EXPECT_EQ(joinFields({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), QStringLiteral("a\u00E7b\u00E7c"));
}

TEST(Launch, StartedProgramSplitsOnTheSeparatorOnly)
{
    struct Case {
        QStringList arguments;
        QStringList fields;
        bool separator;
    };
    // Two separators in a row give an empty field, and the blank before "12" stays part of its
    // field. With no arguments the line is empty, which splits into one empty field rather than
    // none.
    const Case cases[] = {
        {{QStringLiteral("prog"), QStringLiteral("Data Source=x y\u00E7\u00E7 12")},
            {QStringLiteral("Data Source=x y"), QString(), QStringLiteral(" 12")}, true},
        // Typed at a prompt: the blanks between the arguments come back.
        {{QStringLiteral("prog"), QStringLiteral("Data"), QStringLiteral("Source=x\u00E7y")},
            {QStringLiteral("Data Source=x"), QStringLiteral("y")}, true},
        {{QStringLiteral("prog"), QStringLiteral("solo")}, {QStringLiteral("solo")}, false},
        {{QStringLiteral("prog")}, {QString()}, false},
    };
    for (const Case& c : cases) {
        const StartFields s = parseStartFields(c.arguments);
        EXPECT_EQ(s.fields, c.fields) << c.arguments.join(u'|').toStdString();
        EXPECT_EQ(s.hasSeparator(), c.separator);
    }
    // Compared as text an upper-case cedilla separates too; case-sensitive it stays in its field.
    EXPECT_EQ(parseStartFields({QStringLiteral("p"), QStringLiteral("a\u00C7b\u00E7c")}).fields,
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    const StartFields exact = parseStartFields({QStringLiteral("p"), QStringLiteral("a\u00C7b\u00E7c")}, Qt::CaseSensitive);
    EXPECT_EQ(exact.fields, (QStringList{QStringLiteral("a\u00C7b"), QStringLiteral("c")}));
    EXPECT_TRUE(exact.hasSeparator());
    // Case-sensitive, a lone upper-case cedilla is ordinary text, so there is one field and no
    // separator.
    EXPECT_FALSE(parseStartFields({QStringLiteral("p"), QStringLiteral("\u00C7")}, Qt::CaseSensitive).hasSeparator());
    const StartFields s = parseStartFields({QStringLiteral("p"), QStringLiteral("a\u00E7b")});
    EXPECT_EQ(s.field(1), QStringLiteral("a"));
    EXPECT_EQ(s.field(2), QStringLiteral("b"));
    // Numbers outside the range, here 3 of 2 and 0, give an empty text and no access past the
    // list.
    EXPECT_EQ(s.field(3), QString());
    EXPECT_EQ(s.field(0), QString());
}

TEST(Launch, StartedProgramReceivesTheFieldsWhole)
{
    QTemporaryDir dir;
    // The output path travels as field 1; the child is expected to write the fields it got there,
    // one per line.
    const QString out = dir.filePath(QStringLiteral("campi.txt"));
    // Characters a shell would act on must reach the program unchanged.
    const QStringList fields = {out, QStringLiteral("Provider=SQLite;Data Source=$HOME/`id` \"x\" & y"), QStringLiteral("42")};
    QString error;
    ASSERT_TRUE(startProgram(fx::test::buildPath(OS_TEST_CHILD), fields, &error)) << error.toStdString();
    // startProgram returns without waiting for the child, so the file has to be awaited before it
    // is read.
    ASSERT_TRUE(fx::test::AttendiFile(out, 20000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), fields.join(u'\n'));
}

TEST(Launch, MissingProgramIsReported)
{
    QString error;
    EXPECT_FALSE(startProgram(QStringLiteral("/no/such/SP/Committenti"), {QStringLiteral("x")}, &error));
    // The path is in the message for a missing program and in the one for a program that will not
    // start.
    EXPECT_TRUE(error.contains(QStringLiteral("/no/such/SP/Committenti")));
}
