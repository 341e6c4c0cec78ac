#include "components/utilfunctions/SetParSQL.h"

#include "components/utilfunctions/UtilFunctionsImpl.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

namespace fx::util {

namespace {

// The value a placeholder binds; nullopt for a character that names no placeholder.
std::optional<Value> bound(QChar code, const Value& v)
{
    switch (code.unicode()) {
    case u'n':
    case u'?':
        return v;
    case u'2': {
        const QString text = v.toString().replace(u',', u'.');
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? Value(number) : Value(text);
    }
    case u's':
        return Value(v.toString());
    case u'd':
    case u'$':
        return Value(v.toDateTime().date());
    // A time alone is a time of day 0, as the dates' engine keeps it.
    case u'o':
        return Value(QDateTime(QDate(1899, 12, 30), v.toDateTime().time()));
    case u't':
        return Value(v.toDateTime());
    case u'b':
        return Value(v.toBool());
    default:
        return std::nullopt;
    }
}

// Every backslash followed by three digits becomes the character of that decimal code.
QString withCodes(const QString& sql)
{
    static const QRegularExpression code(QStringLiteral("\\\\(\\d{3})"));
    QString out;
    qsizetype last = 0;
    for (auto it = code.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toInt()));
        last = m.capturedEnd();
    }
    return out + sql.mid(last);
}

// A text bound into a Like pattern matches itself: its "%" and "_" are no wildcards there. The
// engines agree on no escape of their own (Jet has none, MySQL takes the backslash), so the
// pattern is given an ESCAPE clause with a character that no dialect's string literal treats
// apart, and one that the statement's own pattern text does not hold (a pattern that holds
// all four leaves the texts as they are).
constexpr char16_t Escapes[] = u"!^~|";

struct Token {
    enum Kind { Word, Quoted, Open, Close, Separator, Other } kind;
    qsizetype start;
    qsizetype end;
};

// The statement's words, quoted texts and names ('…', "…", […], `…`), parentheses and
// separators, enough to find where each Like's pattern runs.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
            out.push_back({Token::Word, i, j});
            i = j;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] != close)
                    continue;
                // A quote doubled stands for itself.
                if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                    ++j;
                    continue;
                }
                break;
            }
            j = std::min(j + 1, n);
            out.push_back({Token::Quoted, i, j});
            i = j;
        } else {
            const Token::Kind k = c == u'(' ? Token::Open
                : c == u')'                 ? Token::Close
                : c == u',' || c == u';'    ? Token::Separator
                                            : Token::Other;
            out.push_back({k, i, i + 1});
            ++i;
        }
    }
    return out;
}

// The pattern after a Like: where it runs in the statement and the escape its placeholders'
// texts take.
struct LikePattern {
    qsizetype start = 0;
    qsizetype end = 0;
    // The statement's own ESCAPE clause; a clause whose character is not a literal leaves
    // the texts as they are.
    bool ownEscape = false;
    std::optional<QChar> escape;
};

std::vector<LikePattern> likePatterns(const QString& sql)
{
    // As the Jet translator reads it: up to the next clause word, And/Or, separator or the
    // parenthesis that closes the Like's own.
    static const QStringList stops = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("ORDER"),
        QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("WHEN"), QStringLiteral("END"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
        QStringLiteral("ESCAPE")};
    const std::vector<Token> t = tokens(sql);
    const auto word = [&](std::size_t i) {
        return t[i].kind == Token::Word ? sql.mid(t[i].start, t[i].end - t[i].start).toUpper() : QString();
    };
    std::vector<LikePattern> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (word(i) != QLatin1String("LIKE"))
            continue;
        std::size_t j = i + 1;
        for (int depth = 0; j < t.size(); ++j) {
            if (t[j].kind == Token::Open)
                ++depth;
            else if (t[j].kind == Token::Close && depth-- == 0)
                break;
            else if (depth == 0 && (t[j].kind == Token::Separator || stops.contains(word(j))))
                break;
        }
        if (j == i + 1)
            continue;
        LikePattern p;
        p.start = t[i + 1].start;
        p.end = t[j - 1].end;
        if (j < t.size() && word(j) == QLatin1String("ESCAPE")) {
            p.ownEscape = true;
            // MySQL writes the backslash doubled.
            const QString own = j + 1 < t.size() && t[j + 1].kind == Token::Quoted
                ? sql.mid(t[j + 1].start + 1, t[j + 1].end - t[j + 1].start - 2)
                : QString();
            if (own.size() == 1 || own == QLatin1String("\\\\"))
                p.escape = own[0];
        } else {
            const QString text = withCodes(sql.mid(p.start, p.end - p.start));
            for (const char16_t e : Escapes)
                if (e && !text.contains(QChar(e))) {
                    p.escape = QChar(e);
                    break;
                }
        }
        out.push_back(p);
        i = j - 1;
    }
    return out;
}

QString literally(const QString& text, QChar escape)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == escape)
            out += escape;
        out += c;
    }
    return out;
}

struct Filled {
    qsizetype at;
    qsizetype length;
};

// The statement with its placeholders made "?" and an ESCAPE clause after each pattern whose
// texts were escaped with a character of the builder's choice.
QString withPlaceholders(const QString& sql, const std::vector<Filled>& filled, const std::vector<LikePattern>& patterns,
    const std::vector<bool>& escaped)
{
    QString out;
    qsizetype from = 0;
    std::size_t f = 0;
    for (std::size_t p = 0; p <= patterns.size(); ++p) {
        const qsizetype end = p < patterns.size() ? patterns[p].end : sql.size();
        for (; f < filled.size() && filled[f].at < end; ++f) {
            out += QStringView(sql).mid(from, filled[f].at - from);
            out += u'?';
            from = filled[f].at + filled[f].length;
        }
        if (p < patterns.size() && escaped[p] && !patterns[p].ownEscape) {
            out += QStringView(sql).mid(from, end - from);
            out += QStringLiteral(" ESCAPE '") + *patterns[p].escape + u'\'';
            from = end;
        }
    }
    return out + sql.mid(from);
}

} // namespace

bool ApplicaParametriSQL(QString& strSql, const std::vector<Value>& parametri, Params& legati)
{
    const QString sql = strSql;
    const std::vector<LikePattern> patterns = likePatterns(sql);
    std::vector<bool> escaped(patterns.size(), false);
    std::vector<Filled> filled;
    qsizetype from = 0;
    for (const Value& v : parametri) {
        const qsizetype at = sql.indexOf(u'%', from);
        const std::optional<Value> value = at < 0 || at + 1 >= sql.size() ? std::nullopt : bound(sql[at + 1], v);
        if (!value) {
            strSql = withPlaceholders(sql, filled, patterns, escaped);
            message(QStringLiteral("Sono stati forniti più parametri di quelli nella stringa"));
            return false;
        }
        qsizetype length = 2;
        Value filledValue = *value;
        if (sql[at + 1] == u's') {
            QString text = filledValue.toString();
            const auto p = std::find_if(
                patterns.begin(), patterns.end(), [&](const LikePattern& l) { return l.start <= at && at < l.end; });
            if (p != patterns.end() && p->escape) {
                text = literally(text, *p->escape);
                escaped[std::size_t(p - patterns.begin())] = true;
            }
            if (sql.mid(at + 2, 2) == QLatin1String("%%")) {
                text += u'%';
                length = 4;
            }
            filledValue = Value(text);
        }
        filled.push_back({at, length});
        legati.push_back(filledValue);
        from = at + length;
    }
    strSql = withPlaceholders(sql, filled, patterns, escaped);
    if (sql.indexOf(u'%', from) >= 0) {
        message(QStringLiteral("Sono stati forniti meno parametri di quelli nella stringa"));
        return false;
    }
    strSql = withCodes(strSql);
    return true;
}

} // namespace fx::util
