/*
 * Exercises the encoding, character set and scrambling members through the UtilFunctions
 * interface. Expected values are fixed wherever the exact bytes matter, and round trips show that
 * each decoder undoes its encoder. Failing input is checked too, including that the scrambler
 * leaves the caller's text untouched when it raises an error.
 */
#include "components/utilfunctions/TestUi.h"
#include "components/utilfunctions/UtilFunctions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so no test sees an object another one has used.
class Codecs : public ::testing::Test {
protected:
    std::unique_ptr<fx::UtilFunctions> u = fx::makeUtilFunctions();
    TestUi ui;
};

// Maps each byte to the character with the same number, so "\xFF" becomes U+00FF; characters
// beyond that need QStringLiteral.
QString latin(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

TEST_F(Codecs, EncodeBase64)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {latin("abc"), latin("YWJj")},
        {latin("a"), latin("YQ==")},
        {latin("ab"), latin("YWI=")},
        {QString(), QString()},
        // The code page's byte of "è" and of "€".
        {QStringLiteral("\u00E8\u20AC"), latin("6IA=")},
    };
    for (const Case& c : cases) EXPECT_EQ(u->EncodeBase64(c.in), c.out) << c.in.toStdString();
}

TEST_F(Codecs, EncodeBase64BreaksLinesEvery72Characters)
{
    // 54 bytes fill exactly one line, the edge case: the break is written though nothing follows,
    // hence 72 + 2 = 74.
    const QString s54(54, u'x');
    const QString e54 = u->EncodeBase64(s54);
    EXPECT_EQ(e54.size(), 74);
    EXPECT_TRUE(e54.endsWith(latin("\r\n")));
    EXPECT_EQ(e54.left(72), QString::fromLatin1(QByteArray(54, 'x').toBase64()));

    // 100 bytes need 34 groups, or 136 characters. The second line has only 64, so it gets no
    // break and the split gives two parts, not three.
    const QString s100(100, u'y');
    const QStringList lines = u->EncodeBase64(s100).split(latin("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 72);
    EXPECT_EQ(lines[1].size(), 136 - 72);
    EXPECT_EQ(lines.join(QString()), QString::fromLatin1(QByteArray(100, 'y').toBase64()));
}

TEST_F(Codecs, DecodeBase64)
{
    // The lengths cover no padding, two characters and one, and the texts of 54 and 200 characters
    // also force the decoder to drop line breaks.
    for (const QString& s : {latin("abc"), latin("a"), latin("ab"), QString(54, u'x'), QString(200, u'z'),
             QStringLiteral("Caro cliente, l'apparecchio è pronto. €")}) {
        EXPECT_EQ(u->DecodeBase64(u->EncodeBase64(s)), s) << s.toStdString();
    }
    EXPECT_EQ(u->DecodeBase64(QString()), QString());
    // Caught by hand because number, source and description are all checked. Five characters are
    // not a multiple of 4; FAIL() reports the case where no exception comes.
    try {
        u->DecodeBase64(latin("YWJjZ"));
        FAIL();
    } catch (const fx::ComError& e) {
        EXPECT_EQ(e.number(), -2147221504);
        EXPECT_EQ(e.source(), latin("MyDecode"));
        EXPECT_EQ(e.description(), latin("Input string is not valid Base64."));
    }
}

TEST_F(Codecs, BytesBase64)
{
    QByteArray bytes;
    // The product passes 255 and wraps: i = 37 gives 259, stored as 3. The data thus includes zero
    // and bytes with the high bit set.
    for (int i = 0; i < 100; ++i) bytes += char(i * 7);
    const QString e = u->EncodeBase64FromBytes(bytes);
    EXPECT_EQ(e.size(), 136);
    EXPECT_FALSE(e.contains(u'\n'));
    EXPECT_EQ(u->DecodeBase64ToBytes(e), bytes);
    // A line break in the middle must not change the decoded bytes.
    EXPECT_EQ(u->DecodeBase64ToBytes(e.left(72) + latin("\r\n") + e.mid(72)), bytes);
    // Four characters, so the length is right and only the alphabet can be the reason for the
    // error.
    EXPECT_THROW(u->DecodeBase64ToBytes(latin("@@@@")), fx::ComError);
    EXPECT_THROW(u->DecodeBase64ToBytes(QStringLiteral("YW\u00E8J")), fx::ComError);
}

TEST_F(Codecs, Utf8HeldInAText)
{
    const QString held = u->UnicodeToUFT8(QStringLiteral("\u00E0"));
    // ASSERT rather than EXPECT, since the next lines index both characters.
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].unicode(), 0xC3);
    EXPECT_EQ(held[1].unicode(), 0xA0);
    EXPECT_EQ(u->UTF8ToUnicode(held), QStringLiteral("\u00E0"));
    // The euro sign's UTF-8 bytes E2 82 AC, each as its code-page character.
    EXPECT_EQ(u->UnicodeToUFT8(QStringLiteral("\u20AC")), QStringLiteral("\u00E2\u201A\u00AC"));
    EXPECT_EQ(u->UTF8ToUnicode(u->UnicodeToUFT8(QStringLiteral("Però 5€"))), QStringLiteral("Però 5€"));
}

TEST_F(Codecs, BytesInACharacterSet)
{
    // The same "ù" is two bytes in UTF-8, the set used when none is named, and one byte in
    // windows-1252.
    EXPECT_EQ(u->ByteArray_To_String(QByteArray("Pi\xC3\xB9")), QStringLiteral("Più"));
    EXPECT_EQ(u->ByteArray_To_String(QByteArray("Pi\xF9"), latin("windows-1252")), QStringLiteral("Più"));
    // Byte A4 is the euro sign in ISO-8859-15 but the general currency sign in windows-1252, so
    // this shows that the named set is really used.
    EXPECT_EQ(u->ByteArray_To_String(QByteArray("\xA4"), latin("iso-8859-15")), QStringLiteral("€"));
    EXPECT_THROW(u->ByteArray_To_String(QByteArray("x"), latin("klingon")), fx::ComError);
}

TEST_F(Codecs, Utf8FileWithoutByteOrderMark)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& data) {
        QFile f(dir.filePath(latin(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    // The literal is split because a, b and c are hex digits: written in one piece, the escape
    // after \xBF would run on into them.
    EXPECT_EQ(u->UTF8_File_To_ByteArray_NO_BOM(write("bom.txt",
                  "\xEF\xBB\xBF"
                  "abc")),
        QByteArray("abc"));
    EXPECT_EQ(u->UTF8_File_To_ByteArray_NO_BOM(write("plain.txt", "abcd")), QByteArray("abcd"));
    // Two bytes are fewer than a mark needs, and the member raises an error instead of returning
    // them.
    EXPECT_THROW(u->UTF8_File_To_ByteArray_NO_BOM(write("short.txt", "ab")), fx::ComError);
    EXPECT_THROW(u->UTF8_File_To_ByteArray_NO_BOM(dir.filePath(latin("manca.txt"))), fx::ComError);
}

TEST_F(Codecs, URLEncode)
{
    struct Case {
        QString in;
        bool plus;
        const char* out;
    };
    // The newline case needs the leading zero in %0A, and the euro case shows the code-page byte
    // 80 in place of three UTF-8 bytes.
    const Case cases[] = {
        {latin("a b"), false, "a%20b"},
        {latin("a b"), true, "a+b"},
        {latin("+/"), false, "%2B%2F"},
        {latin("-._~"), false, "%2D%2E%5F%7E"},
        {latin("x\ny"), false, "x%0Ay"},
        {QStringLiteral("\u00E9"), false, "%E9"},
        {QStringLiteral("\u20AC"), false, "%80"},
        {latin("Az09"), false, "Az09"},
    };
    for (const Case& c : cases) EXPECT_EQ(u->URLEncode(c.in, c.plus), latin(c.out)) << c.out;
}

TEST_F(Codecs, URLDecode)
{
    struct Case {
        const char* in;
        QString out;
    };
    // Broken escapes have fixed results too: "%zz!" gives character 0, skips both letters and
    // keeps the "!".
    const Case cases[] = {
        {"%41%42+c", latin("AB c")},
        {"abc%4", latin("abc") + QChar(4)},
        {"%E9", QStringLiteral("\u00E9")},
        {"%80", QStringLiteral("\u20AC")},
        {"%4G", QString(QChar(4))},
        {"%zz!", QString(QChar(0)) + latin("!")},
        {"100%", latin("100") + QChar(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(u->URLDecode(latin(c.in)), c.out) << c.in;
    // The text holds both a space and a real "+", which come back distinct because the encoder
    // writes "+" as %2B.
    EXPECT_EQ(u->URLDecode(u->URLEncode(QStringLiteral("Però 5€ a/b+c"))), QStringLiteral("Però 5€ a/b+c"));
}

TEST_F(Codecs, ScramblerRoundTripChangesTheCallersText)
{
    QString text = latin("Scheda 42");
    const QString scrambled = u->EncryptText(text, 21, 3);
    EXPECT_EQ(text, scrambled);
    EXPECT_NE(scrambled, latin("Scheda 42"));
    // "S" is 83: (83 + 3) xor 21 = 67, "C".
    EXPECT_EQ(scrambled[0], u'C');
    EXPECT_EQ(u->DecryptText(text, 21, 3), latin("Scheda 42"));
    EXPECT_EQ(text, latin("Scheda 42"));
}

TEST_F(Codecs, ScramblerFailureLeavesTheCallersTextAlone)
{
    // The first two characters can be scrambled and only the third fails, so an untouched text
    // proves that nothing is written back halfway.
    QString text = latin("ab\xFF");
    EXPECT_THROW(u->EncryptText(text, 0, 1), fx::ComError); // 255 + 1 is outside the code page
    EXPECT_EQ(text, latin("ab\xFF"));
    QString other = latin("abc");
    // "a" is 97, and 97 - 100 = -3 falls below the range on the very first character.
    EXPECT_THROW(u->DecryptText(other, 0, 100), fx::ComError);
    EXPECT_EQ(other, latin("abc"));
}
