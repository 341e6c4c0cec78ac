/*
 * Upper-cases a text code point by code point, so that its length stays the same.
 */
#include "platform/types/TextCase.h"

namespace fx {

QString upperCase(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Such a letter takes two units, which must be joined to find its capital; the extra step
        // then skips the second.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::toUpper(QChar::surrogateToUcs4(c, text[i + 1]));
            out += QString::fromUcs4(&u, 1);
            ++i;
        } else {
            out += c.toUpper();
        }
    }
    return out;
}

} // namespace fx
