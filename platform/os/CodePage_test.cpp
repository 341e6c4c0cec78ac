/*
 * Pins the Windows-1252 conversion in both directions and the decoding by character-set name. The
 * checks go from the full byte range, through a table of chosen codes, to characters the code page
 * lacks and to names the decoder must know or refuse. The expected values are written as code
 * points, so the result does not hang on the encoding of the source.
 */
#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

using namespace fx::os;

TEST(CodePage, EveryByteRoundTripsThroughItsCharacter)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i) all += char(i);
    const QString text = fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toWindows1252(text), all);
}

// Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1: 0x80 is U+20AC, not U+0080. 0x81
// and 0x9D have no character of their own and must give the control code of the same number,
// otherwise the round trip over 256 bytes would lose them.
TEST(CodePage, HighHalfHasTheWindowsCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    const Case cases[] = {
        {0x80, 0x20AC},
        {0x85, 0x2026},
        {0x8A, 0x0160},
        {0x92, 0x2019},
        {0x96, 0x2013},
        {0x9C, 0x0153},
        {0x9F, 0x0178},
        {0x81, 0x0081},
        {0x9D, 0x009D},
        {0xA0, 0x00A0},
        {0xE0, 0x00E0},
        {0xE8, 0x00E8},
        {0xE7, 0x00E7},
        {0xFF, 0x00FF},
        {0x41, u'A'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromWindows1252(QByteArray(1, char(c.byte)))[0].unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(windows1252Code(QChar(c.ch)), c.byte) << int(c.byte);
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(windows1252Code(QChar(0x0100)), -1);
    EXPECT_EQ(toWindows1252(u"a\u0100b"), QByteArray("a?b"));
    // A character outside the basic plane is one question mark, not two.
    EXPECT_EQ(toWindows1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}

TEST(CodePage, NamedCharacterSets)
{
    EXPECT_EQ(decodeCharset(QByteArray("\xC3\xA0 b"), QStringLiteral("utf-8")), QStringLiteral("\u00E0 b"));
    // The literal is split because "a" and "b" are hex digits and would be read as part of the
    // \xBF escape.
    EXPECT_EQ(decodeCharset(QByteArray("\xEF\xBB\xBF"
                                       "ab"),
                  QStringLiteral("UTF-8")),
        QStringLiteral("ab"));
    EXPECT_EQ(decodeCharset(QByteArray("\x80"), QStringLiteral("windows-1252")), QStringLiteral("\u20AC"));
    EXPECT_EQ(decodeCharset(QByteArray("\xA4"), QStringLiteral("iso-8859-15")), QStringLiteral("\u20AC"));
    // The length is given because the text holds zero bytes; without it the array would end after
    // "a".
    EXPECT_EQ(decodeCharset(QByteArray("a\0b\0", 4), QStringLiteral("unicode")), QStringLiteral("ab"));
    EXPECT_FALSE(decodeCharset(QByteArray("ab"), QStringLiteral("no-such-charset")).has_value());
    EXPECT_FALSE(decodeCharset(QByteArray("ab"), QString()).has_value());
}
