// Base64, UTF-8 held in a text, character sets, URL encoding and the text scrambler.
#include "components/utilfunctions/UtilFunctionsImpl.h"

#include "platform/os/CodePage.h"

#include <limits>

namespace fx::util {

namespace {

// A multiple of 4, so a full line holds 18 whole groups, which is 54 input bytes.
constexpr int kBase64Line = 72;

// "=" has to give 0 so that a padded group still decodes to three bytes; the caller then cuts off
// the surplus ones.
int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return 0; // "=" and any other character count as 0
}

// The -1 is what tells URLDecode to stop reading digits.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The code-page code of every character; one outside the code page counts as "?".
std::vector<int> codesOf(const QString& s)
{
    const QByteArray bytes = os::toWindows1252(s);
    std::vector<int> codes;
    codes.reserve(size_t(bytes.size()));
    // char may be signed, so without the cast a byte such as 0xE8 could come out negative instead
    // of 232.
    for (char b : bytes) codes.push_back(static_cast<unsigned char>(b));
    return codes;
}

// Scrambles a copy of the text one character at a time; the caller's text is replaced
// only when every character could be.
template <typename Step> QString scramble(QString& text, Step step)
{
    QByteArray out;
    for (int c : codesOf(text)) {
        // The step may give any number, but only 0 to 255 fits the single byte appended below.
        const int code = step(c);
        if (code < 0 || code > 255)
            raise(ComError::InvalidCall, QStringLiteral("Chiamata di routine o argomento non validi."));
        out += char(code);
    }
    text = os::fromWindows1252(out);
    return text;
}

// Raises Overflow instead of wrapping round: a character code of 65 plus a key of 32767 is 32832,
// beyond the 16-bit limit of 32767.
std::int16_t checked16(int v)
{
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        raise(ComError::Overflow, QStringLiteral("Overflow"));
    return std::int16_t(v);
}

} // namespace

// Encodes the code-page bytes, not UTF-8. A line break follows each full line, even the last: 54
// bytes give 72 characters plus CR LF, 74 in all.
QString UtilFunctionsImpl::EncodeBase64(const QString& s)
{
    if (s.isEmpty())
        return QString();
    const QByteArray encoded = os::toWindows1252(s).toBase64();
    QString out;
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line) {
        const QByteArray line = encoded.mid(i, kBase64Line);
        out += QLatin1String(line);
        if (line.size() == kBase64Line)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString UtilFunctionsImpl::DecodeBase64(const QString& s)
{
    return DecodificaBase64Testo(s);
}

QString DecodificaBase64Testo(const QString& s)
{
    if (s.isEmpty())
        return QString();
    QString data = s;
    data.remove(u'\r');
    data.remove(u'\n');
    if (data.size() % 4 != 0)
        throw ComError(-2147221504, QStringLiteral("MyDecode"), QStringLiteral("Input string is not valid Base64."));
    // Padded groups still yield three bytes, so the surplus is cut at the end. "YQ==" has values
    // 24, 16, 0, 0, which make the bytes 61 00 00; chopping two characters leaves "a". This works
    // because each code-page byte becomes one character.
    const int padding = data.contains(QStringLiteral("==")) ? 2 : data.contains(u'=') ? 1 : 0;
    QByteArray bytes;
    bytes.reserve(data.size() / 4 * 3);
    for (qsizetype i = 0; i < data.size(); i += 4) {
        // Four 6-bit values form one 24-bit number: "YWJj" is 24, 22, 9, 35, or 0x616263, whose
        // three bytes read "abc".
        const int v = base64Value(data[i]) << 18 | base64Value(data[i + 1]) << 12 | base64Value(data[i + 2]) << 6
            | base64Value(data[i + 3]);
        bytes += char(v >> 16 & 0xFF);
        bytes += char(v >> 8 & 0xFF);
        bytes += char(v & 0xFF);
    }
    QString text = os::fromWindows1252(bytes);
    text.chop(padding);
    return text;
}

QString UtilFunctionsImpl::EncodeBase64FromBytes(const QByteArray& arrData)
{
    return QString::fromLatin1(arrData.toBase64());
}

// Stricter than the text decoder: line breaks, tabs and spaces are dropped, while any other
// character outside the alphabet raises an error.
QByteArray UtilFunctionsImpl::DecodeBase64ToBytes(const QString& strData)
{
    const auto invalid = [] { raise(ComError::InvalidCall, QStringLiteral("Il testo non è in Base64.")); };
    QByteArray data;
    data.reserve(strData.size());
    for (QChar c : strData) {
        // Tested before the narrowing to char, which would otherwise cut U+0141 down to 0x41 and
        // let it pass as "A".
        if (c.unicode() > 0x7F)
            invalid();
        if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ')
            data += char(c.unicode());
    }
    // Without the abort option Qt skips invalid characters and decodes the rest.
    const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        invalid();
    return decoded.decoded;
}

// Each UTF-8 byte becomes one character of the result, so the text can grow longer; UTF8ToUnicode
// turns the characters back into bytes and decodes them.
QString UtilFunctionsImpl::UnicodeToUFT8(const QString& s)
{
    return os::fromWindows1252(s.toUtf8());
}

QString UtilFunctionsImpl::UTF8ToUnicode(const QString& s)
{
    return QString::fromUtf8(os::toWindows1252(s));
}

QString UtilFunctionsImpl::ByteArray_To_String(const QByteArray& bytes, const QString& OutputCharset)
{
    const auto text = os::decodeCharset(bytes, OutputCharset);
    if (!text)
        throw ComError(3001, QStringLiteral("ADODB.Stream"), QStringLiteral("Set di caratteri sconosciuto: ") + OutputCharset);
    return *text;
}

QByteArray UtilFunctionsImpl::UTF8_File_To_ByteArray_NO_BOM(const QString& sFile)
{
    const QByteArray bytes = ReadBinaryFile(sFile);
    // A file under three bytes raises error 9 even when it has no mark to remove.
    if (bytes.size() < 3)
        raise(9, QStringLiteral("Indice non incluso nell'intervallo"));
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// Works on code-page bytes, so "é" becomes %E9 and not the UTF-8 form %C3%A9. Only ASCII letters
// and digits pass unchanged; even "-" becomes %2D.
QString UtilFunctionsImpl::URLEncode(const QString& StringToEncode, bool UsePlusRatherThanHexForSpace)
{
    QString out;
    for (int code : codesOf(StringToEncode)) {
        const QChar c(code);
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c;
        else if (code == ' ' && UsePlusRatherThanHexForSpace)
            out += u'+';
        else
            out += u'%' + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString UtilFunctionsImpl::URLDecode(const QString& StringToDecode)
{
    const QString& s = StringToDecode;
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == u'+') {
            out += u' ';
            ++i;
        } else if (c == u'%') {
            int code = 0;
            // Reads at most two hex digits and stops at the first other character, yet the
            // position moves on by three regardless. "%4G" therefore gives character 4 and uses up
            // the G, and a "%" at the end gives character 0.
            for (qsizetype k = i + 1; k < i + 3 && k < s.size() && hexValue(s[k]) >= 0; ++k) code = code * 16 + hexValue(s[k]);
            out += os::fromWindows1252(QByteArray(1, char(code)));
            i += 3;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Adds asciiKey, then applies xorKey. With keys 21 and 3, "a" is 97: 97 + 3 = 100, and 100 xor 21
// = 113, "q".
QString UtilFunctionsImpl::EncryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey)
{
    return scramble(strInput, [&](int c) { return int(std::int16_t(checked16(c + asciiKey) ^ xorKey)); });
}

// Undoes the two steps in reverse order: 113 xor 21 = 100, and 100 - 3 = 97, "a" again. It needs
// the same two keys.
QString UtilFunctionsImpl::DecryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey)
{
    return scramble(strInput, [&](int c) { return int(checked16(int(std::int16_t(c ^ xorKey)) - asciiKey)); });
}

} // namespace fx::util
