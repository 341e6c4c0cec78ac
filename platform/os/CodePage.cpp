/*
 * Converts between QString and bytes in a named character set. Windows-1252 is handled by a table
 * in both directions, UTF-8 by Qt, and other names go to iconv. Encoding puts '?' where a
 * character has no byte; decoding through iconv puts U+FFFD where bytes make no sense, so bad
 * input does not stop either one. decodeCharset picks the route and returns nullopt when the name
 * is empty or iconv does not know it.
 */
#include "platform/os/CodePage.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace fx::os {

namespace {

// Every byte of Windows-1252 and its character. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the C1 control of the same value, as the
// system's own conversion gives them.
constexpr std::array<char16_t, 256> kWindows1252 = [] {
    std::array<char16_t, 256> t{};
    // Bytes 00 to 7F and A0 to FF equal their character, so the table starts as the identity and
    // the 32 entries from 80 to 9F are then replaced.
    for (int i = 0; i < 256; ++i) t[i] = char16_t(i);
    constexpr char16_t high[32] = {
        0x20AC,
        0x0081,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0x008D,
        0x017D,
        0x008F,
        0x0090,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0x009D,
        0x017E,
        0x0178,
    };
    for (int i = 0; i < 32; ++i) t[0x80 + i] = high[i];
    return t;
}();

QString normalisedName(const QString& charset)
{
    return charset.trimmed().toLower();
}

// The name is checked before the bytes, so an unknown set gives nullopt even for empty input,
// while a known one gives an empty text. Naming the byte order keeps iconv from writing a byte
// order mark.
std::optional<QString> decodeWithIconv(const QByteArray& bytes, const QByteArray& from)
{
    iconv_t cd = iconv_open("UTF-16LE", from.constData());
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray out;
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    QString result;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and the
            // pointer made anew; iconv then goes on from where it stopped.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // A byte the character set does not define, or a sequence cut at the end.
        const char16_t replacement = 0xFFFD;
        if (dstLeft < 2) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + 16);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        std::memcpy(dst, &replacement, 2);
        dst += 2;
        dstLeft -= 2;
        // One byte is skipped per U+FFFD, and decoding resumes at the next one.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    const qsizetype used = dst - out.data();
    // The bytes are read in place as UTF-16 units, two per QChar, which needs a little-endian
    // machine.
    return QString(reinterpret_cast<const QChar*>(out.constData()), used / 2);
}

} // namespace

// Returns the byte, or -1 when there is none. U+20AC is found at 80 and U+0081 at 81, but U+0080
// gives -1 because that place belongs to the euro sign.
int windows1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0x80; i < 0xA0; ++i) {
        if (kWindows1252[i] == u)
            return i;
    }
    return -1;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character and gives one '?'. A lone surrogate has no code and
        // gives one too.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        const int code = windows1252Code(c);
        out += code < 0 ? '?' : char(code);
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(kWindows1252[static_cast<unsigned char>(bytes[i])]);
    return out;
}

std::optional<QString> decodeCharset(const QByteArray& bytes, const QString& charset)
{
    const QString name = normalisedName(charset);
    if (name == u"utf-8" || name == u"utf8") {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        return QString::fromUtf8(bom ? bytes.mid(3) : bytes);
    }
    // Latin-1 is read as Windows-1252 too, so byte 80 becomes the euro sign and not a control
    // character.
    if (name == u"windows-1252" || name == u"cp1252" || name == u"iso-8859-1" || name == u"latin1")
        return fromWindows1252(bytes);
    if (name == u"unicode")
        return decodeWithIconv(bytes, QByteArrayLiteral("UTF-16LE"));
    if (name.isEmpty())
        return std::nullopt;
    return decodeWithIconv(bytes, name.toLatin1());
}

} // namespace fx::os
