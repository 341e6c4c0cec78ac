#include "components/utilfunctions/SetParSQL.h"

#include "components/utilfunctions/UtilFunctionsImpl.h"
#include "platform/db/JetTokens.h"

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

// A placeholder of the statement and the value it binds.
struct Placeholder {
    qsizetype at; // in the statement as written
    qsizetype length;
    Value value;
    qsizetype engineAt = 0; // its "?" in the statement as the engine gets it
};

// The pattern after a Like, in the statement as the engine gets it, and the escape its
// placeholders' texts take.
struct LikePattern {
    qsizetype start = 0;
    qsizetype end = 0;
    // The statement's own ESCAPE clause; a clause whose character is not a literal leaves
    // the texts as they are.
    bool ownEscape = false;
    std::optional<QChar> escape;
    bool escaped = false; // a text of a placeholder was escaped with the builder's choice
};

// Where each Like's pattern runs, read with the Jet dialect's tokens as the translator reads
// it (a pattern ends where its operand does, before Is, In, As, a comparison, Limit...).
std::vector<LikePattern> likePatterns(const QString& text)
{
    const std::vector<db::Token> t = db::tokenizeJet(text);
    const int n = int(t.size());
    std::vector<LikePattern> out;
    for (int i = 0; i < n; ++i) {
        if (!t[i].is(u"LIKE"))
            continue;
        const int end = db::likePatternEnd(t, i + 1, n);
        if (end == i + 1)
            continue;
        LikePattern p;
        p.start = t[std::size_t(i) + 1].pos;
        p.end = t[std::size_t(end) - 1].end;
        if (end < n && t[std::size_t(end)].is(u"ESCAPE")) {
            p.ownEscape = true;
            // MySQL writes the backslash doubled.
            const QString own
                = end + 1 < n && t[std::size_t(end) + 1].kind == db::TokKind::String ? t[std::size_t(end) + 1].text : QString();
            if (own.size() == 1 || own == QLatin1String("\\\\"))
                p.escape = own[0];
        } else {
            const QStringView pattern = QStringView(text).mid(p.start, p.end - p.start);
            for (const char16_t e : Escapes)
                if (e && !pattern.contains(QChar(e))) {
                    p.escape = QChar(e);
                    break;
                }
        }
        out.push_back(p);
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

// The statement with its placeholders made "?"; with codes, also every backslash and three
// digits made their character, as the engine gets it. Records where each "?" lands.
QString withMarks(const QString& sql, std::vector<Placeholder>& filled, bool codes)
{
    QString out;
    qsizetype from = 0;
    for (Placeholder& p : filled) {
        const QString piece = sql.mid(from, p.at - from);
        out += codes ? withCodes(piece) : piece;
        p.engineAt = out.size();
        out += u'?';
        from = p.at + p.length;
    }
    const QString rest = sql.mid(from);
    return out + (codes ? withCodes(rest) : rest);
}

} // namespace

bool ApplicaParametriSQL(QString& strSql, const std::vector<Value>& parametri, Params& legati)
{
    const QString sql = strSql;
    std::vector<Placeholder> filled;
    qsizetype from = 0;
    for (const Value& v : parametri) {
        const qsizetype at = sql.indexOf(u'%', from);
        const std::optional<Value> value = at < 0 || at + 1 >= sql.size() ? std::nullopt : bound(sql[at + 1], v);
        if (!value) {
            strSql = withMarks(sql, filled, false);
            for (const Placeholder& p : filled) legati.push_back(p.value);
            message(QStringLiteral("Sono stati forniti più parametri di quelli nella stringa"));
            return false;
        }
        Placeholder p{at, 2, *value};
        // %s%%: the text followed by a "%" that still acts.
        if (sql[at + 1] == u's' && sql.mid(at + 2, 2) == QLatin1String("%%"))
            p.length = 4;
        filled.push_back(p);
        from = at + p.length;
    }
    if (sql.indexOf(u'%', from) >= 0) {
        strSql = withMarks(sql, filled, false);
        for (const Placeholder& p : filled) legati.push_back(p.value);
        message(QStringLiteral("Sono stati forniti meno parametri di quelli nella stringa"));
        return false;
    }
    QString text = withMarks(sql, filled, true);
    const bool texts = std::any_of(filled.begin(), filled.end(), [&](const Placeholder& p) { return sql[p.at + 1] == u's'; });
    std::vector<LikePattern> patterns = texts ? likePatterns(text) : std::vector<LikePattern>();
    for (Placeholder& p : filled) {
        if (sql[p.at + 1] != u's')
            continue;
        QString value = p.value.toString();
        // The innermost pattern that holds it.
        LikePattern* in = nullptr;
        for (LikePattern& l : patterns)
            if (l.start <= p.engineAt && p.engineAt < l.end && (!in || l.start > in->start))
                in = &l;
        if (in && in->escape) {
            value = literally(value, *in->escape);
            in->escaped = true;
        }
        if (p.length == 4)
            value += u'%';
        p.value = Value(value);
    }
    // The clauses from the last, so that the positions before stay true.
    std::sort(patterns.begin(), patterns.end(), [](const LikePattern& a, const LikePattern& b) { return a.end > b.end; });
    for (const LikePattern& l : patterns)
        if (l.escaped && !l.ownEscape)
            text.insert(l.end, QStringLiteral(" ESCAPE '") + *l.escape + u'\'');
    for (const Placeholder& p : filled) legati.push_back(p.value);
    strSql = text;
    return true;
}

} // namespace fx::util
