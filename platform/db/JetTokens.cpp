/*
 * Turns the text of a Jet statement into a flat list of tokens, and reads Jet's date texts into
 * date-times. The tokenizer works in one pass, links each parenthesis to its partner and numbers
 * the parameters, and it throws a DbError on text it cannot split. The helpers that find the end
 * of a Case or of a Like pattern walk that list and jump over parentheses through those links, so
 * they need a list the tokenizer has completed. Date parsing stands apart: it takes plain text and
 * answers a bad date with an empty optional instead of an exception.
 */
#include "platform/db/JetTokens.h"

#include "platform/db/DbError.h"

#include <QSet>
#include <array>

namespace fx::db {

namespace {
// Limits the parentheses open at the same time, not their total: with 100 open, the next opening
// one throws.
constexpr qsizetype kMaxNesting = 100;
} // namespace

// Callers rely on this never returning: the tokenizer would otherwise go on reading past the end
// of the text or take the back of an empty stack.
void throwJetSyntaxError(const QString& what, const QString& sql)
{
    throw DbError(DbError::SyntaxError, QStringLiteral("Errore di sintassi nell'istruzione SQL: %1").arg(what), sql);
}

// clang-format off
bool isJetKeyword(const QString& u)
{
    // The lookup is exact, so the word must arrive in upper case. NULL, TRUE and FALSE are absent
    // because they stand as values, and isJetName excludes them itself.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("ON"), QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("BY"),
        QStringLiteral("HAVING"), QStringLiteral("AS"), QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("INTO"),
        QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"), QStringLiteral("OUTER"),
        QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("IS"),
        QStringLiteral("BETWEEN"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
        QStringLiteral("END"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("EXISTS"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("CREATE"), QStringLiteral("VIEW"), QStringLiteral("TABLE"),
        QStringLiteral("LIMIT"), QStringLiteral("ESCAPE"), QStringLiteral("PERCENT")};
    return words.contains(u);
}
// clang-format on

bool isJetName(const Token& t)
{
    // A delimited name counts whatever it spells, so [Select] is a name while a bare Select is
    // not.
    return t.kind == TokKind::Ident
        || (t.kind == TokKind::Word && !isJetKeyword(t.upper) && t.upper != u"NULL" && t.upper != u"TRUE" && t.upper != u"FALSE");
}

namespace {

// An operator that joins two terms of one operand (above Like in every engine's order).
bool joinsTerms(const Token& k)
{
    static const QSet<QString> ops = {QStringLiteral("&"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
        QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("^"), QStringLiteral("%"), QStringLiteral("||")};
    // Dot and Star have token kinds of their own, so the set of operator texts cannot catch them.
    // Counting Dot as a joiner keeps T.Nome in one operand.
    return (k.kind == TokKind::Op && ops.contains(k.text)) || k.is(u"MOD") || k.kind == TokKind::Dot || k.kind == TokKind::Star;
}

// The index after the Case … End that starts at t[i], or -1 when it does not end before to.
int caseEnd(const std::vector<Token>& t, int i, int to)
{
    // Counts nested Cases, so an inner End takes the depth from 2 to 1 and only the outer one
    // reaches 0. A parenthesised group is skipped whole through its link, and a Case or End inside
    // it does not count.
    int depth = 0;
    for (; i < to; ++i) {
        if (t[i].kind == TokKind::LParen)
            i = t[i].match;
        else if (t[i].is(u"CASE"))
            ++depth;
        else if (t[i].is(u"END") && --depth == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

// Finds the index just after the pattern operand by reading terms and joining operators in turn.
// For 'a' & ? And X = 1 it reads the text, the & and the parameter, then stops at And and returns
// from + 3. If no term can be read it returns from.
int likePatternEnd(const std::vector<Token>& t, int from, int to)
{
    int end = from;
    for (int i = from; i < to;) {
        // Signs before a term.
        while (i < to && t[i].kind == TokKind::Op && (t[i].text == u"-" || t[i].text == u"+")) ++i;
        if (i >= to)
            break;
        const Token& k = t[i];
        // A call counts only when its closing parenthesis also lies before to, so the result never
        // runs past the range.
        const bool call = i + 1 < to && t[i + 1].kind == TokKind::LParen && t[i + 1].match < to;
        int next = -1;
        switch (k.kind) {
        case TokKind::String:
        case TokKind::Number:
        case TokKind::Date:
        case TokKind::Param:
        case TokKind::Ident:
        case TokKind::Star:
            next = i + 1;
            break;
        case TokKind::LParen:
            next = k.match < to ? k.match + 1 : -1;
            break;
        case TokKind::Word:
            // Left and Right name functions too, besides the joins.
            if (call && (isJetName(k) || k.is(u"LEFT") || k.is(u"RIGHT")))
                next = t[i + 1].match + 1;
            else if (k.is(u"CASE"))
                next = caseEnd(t, i, to);
            else if (isJetName(k) || k.is(u"NULL") || k.is(u"TRUE") || k.is(u"FALSE"))
                next = i + 1;
            break;
        default:
            break;
        }
        if (next < 0)
            break;
        // The end moves only after a complete term, so a trailing operator or sign stays outside
        // the operand: 'a' & with nothing after it ends behind 'a'.
        end = next;
        if (next >= to || !joinsTerms(t[next]))
            break;
        i = next + 1;
    }
    return end;
}

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// The match field has two uses: on a parenthesis it is the index of its partner, on a parameter
// its number counted from 1. Elsewhere it stays -1.
std::vector<Token> tokenizeJet(const QString& sql)
{
    std::vector<Token> out;
    std::vector<int> open;
    int params = 0;
    const int n = int(sql.size());
    int i = 0;
    // Records i as the end of the token in the source, so i must already stand behind the token
    // when this is called.
    auto push = [&](TokKind k, QString text, int start) {
        Token t{k, std::move(text), QString(), -1, start, i};
        out.push_back(std::move(t));
    };
    auto delimited = [&](QChar close, const char* what) {
        const int start = i++;
        QString v;
        for (;;) {
            if (i >= n)
                throwJetSyntaxError(QString::fromLatin1(what), sql);
            if (sql[i] == close) {
                // Only quotes can be doubled to stand for themselves: 'It''s' gives It's. A
                // bracketed or backquoted name ends at its first closing sign.
                if ((close == u'\'' || close == u'"') && i + 1 < n && sql[i + 1] == close) {
                    v += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            v += sql[i++];
        }
        return std::pair<int, QString>(start, v);
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            auto [start, v] = delimited(c, "testo non chiuso");
            push(TokKind::String, v, start);
        } else if (c == u'[') {
            auto [start, v] = delimited(u']', "nome tra parentesi quadre non chiuso");
            push(TokKind::Ident, v, start);
        } else if (c == u'`') {
            auto [start, v] = delimited(u'`', "nome non chiuso");
            push(TokKind::Ident, v, start);
        } else if (c == u'#') {
            auto [start, v] = delimited(u'#', "data non chiusa");
            // The content is kept as text and not checked as a date here.
            push(TokKind::Date, v.trimmed(), start);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            const int start = i;
            while (i < n && sql[i].isDigit()) ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit()) ++i;
            }
            // The exponent is taken only when a digit follows it, directly or after a sign: 1.5E-3
            // is one number, while 2e splits into the number 2 and the word e.
            if (i < n && (sql[i] == u'e' || sql[i] == u'E') && i + 1 < n
                && (sql[i + 1].isDigit() || ((sql[i + 1] == u'+' || sql[i + 1] == u'-') && i + 2 < n && sql[i + 2].isDigit()))) {
                i += 2;
                while (i < n && sql[i].isDigit()) ++i;
            }
            push(TokKind::Number, sql.mid(start, i - start), start);
        } else if (isWordStart(c)) {
            const int start = i;
            while (i < n && isWordChar(sql[i])) ++i;
            push(TokKind::Word, sql.mid(start, i - start), start);
            // push leaves upper empty, so it is filled here, for words only; text keeps the
            // spelling of the statement.
            out.back().upper = out.back().text.toUpper();
        } else {
            const int start = i++;
            switch (c.unicode()) {
            case u'?':
                push(TokKind::Param, QStringLiteral("?"), start);
                out.back().match = ++params;
                break;
            case u'(':
                // The translator descends once per level: a bound keeps hostile text from
                // exhausting the stack (the suite's own statements nest a few levels).
                if (open.size() >= kMaxNesting)
                    throwJetSyntaxError(QStringLiteral("parentesi annidate oltre %1 livelli").arg(kMaxNesting), sql);
                push(TokKind::LParen, QStringLiteral("("), start);
                open.push_back(int(out.size()) - 1);
                break;
            case u')':
                if (open.empty())
                    throwJetSyntaxError(QStringLiteral("parentesi chiusa in più"), sql);
                push(TokKind::RParen, QStringLiteral(")"), start);
                // Both directions are linked. In f(1) the parentheses are tokens 1 and 3, so token
                // 3 gets match 1 and token 1 gets match 3.
                out.back().match = open.back();
                out[open.back()].match = int(out.size()) - 1;
                open.pop_back();
                break;
            case u',':
                push(TokKind::Comma, QStringLiteral(","), start);
                break;
            case u'.':
                push(TokKind::Dot, QStringLiteral("."), start);
                break;
            case u'*':
                push(TokKind::Star, QStringLiteral("*"), start);
                break;
            case u';':
                push(TokKind::Semi, QStringLiteral(";"), start);
                break;
            case u'<':
            case u'>':
            case u'!':
            case u'=':
            case u'|': {
                // At the end of the text this is a null character, which matches none of the
                // second signs, so a final < or = stands alone and a final ! or | throws.
                const QChar next = i < n ? sql[i] : QChar();
                if ((c == u'<' && (next == u'>' || next == u'=')) || ((c == u'>' || c == u'!' || c == u'=') && next == u'=')
                    || (c == u'|' && next == u'|'))
                    ++i;
                else if (c == u'!' || c == u'|')
                    throwJetSyntaxError(QStringLiteral("operatore %1 non valido").arg(c), sql);
                push(TokKind::Op, sql.mid(start, i - start), start);
                break;
            }
            case u'+':
            case u'-':
            case u'/':
            case u'&':
            case u'\\':
            case u'^':
            case u'%':
                push(TokKind::Op, QString(c), start);
                break;
            default:
                throwJetSyntaxError(QStringLiteral("carattere %1 non valido").arg(c), sql);
            }
        }
    }
    // Past this check every parenthesis has a valid partner, which caseEnd and likePatternEnd use
    // as an index without testing it.
    if (!open.empty())
        throwJetSyntaxError(QStringLiteral("parentesi non chiusa"), sql);
    return out;
}

namespace {

bool readNumber(QStringView s, int& value)
{
    // Four digits at most keep the value within 9999, so it cannot overflow. Signs are refused,
    // and value is written only on success.
    if (s.isEmpty() || s.size() > 4)
        return false;
    int v = 0;
    for (QChar c : s) {
        if (!c.isDigit())
            return false;
        v = v * 10 + c.digitValue();
    }
    value = v;
    return true;
}

int monthFromName(QStringView name)
{
    static const std::array<const char*, 12> full = {
        "january", "february", "march", "april", "may", "june", "july", "august", "september", "october", "november", "december"};
    for (int m = 0; m < 12; ++m) {
        const QLatin1String f(full[m]);
        // Accepts the full English name or exactly its first three letters, in either case: Mar
        // and March give 3, Sept gives 0.
        if (name.compare(f, Qt::CaseInsensitive) == 0 || (name.size() == 3 && name.compare(f.left(3), Qt::CaseInsensitive) == 0))
            return m + 1;
    }
    return 0;
}

std::optional<QTime> parseTime(QStringView s)
{
    const auto parts = s.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int h = 0, m = 0, sec = 0;
    // Seconds may be missing and then stay 0, so 7:05 is read as 07:05:00. The ranges are left to
    // QTime, which refuses hour 25.
    if (!readNumber(parts[0], h) || !readNumber(parts[1], m) || (parts.size() == 3 && !readNumber(parts[2], sec)))
        return std::nullopt;
    QTime t(h, m, sec);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

// The position of the four-digit part chooses the form: year first with either separator, day and
// English month name with dashes, or day first with slashes when the flag allows it. Thus
// 05-03-2024 is refused even with the flag, because 03 is no month name.
std::optional<QDateTime> parseJetDate(const QString& text, bool italianDayFirst)
{
    const QString t = text.trimmed();
    const int space = int(t.indexOf(u' '));
    const QStringView datePart = space < 0 ? QStringView(t) : QStringView(t).left(space);
    QTime time(0, 0);
    if (space >= 0) {
        const auto tm = parseTime(QStringView(t).mid(space + 1).trimmed());
        if (!tm)
            return std::nullopt;
        time = *tm;
    }
    int y = 0, m = 0, d = 0;
    // Exactly two separators of one sort guarantee three parts from the split, so parts[0] to
    // parts[2] exist.
    const bool dashes = datePart.count(u'-') == 2;
    const bool slashes = datePart.count(u'/') == 2;
    if (!dashes && !slashes)
        return std::nullopt;
    const auto parts = datePart.split(dashes ? u'-' : u'/');
    if (parts[0].size() == 4) {
        // readNumber takes up to four digits, so the lengths of month and day are limited
        // separately; 2024-003-05 is refused.
        if (!readNumber(parts[0], y) || !readNumber(parts[1], m) || !readNumber(parts[2], d) || parts[1].size() > 2
            || parts[2].size() > 2)
            return std::nullopt;
    } else if (dashes && parts[2].size() == 4) {
        m = monthFromName(parts[1]);
        if (m == 0 || !readNumber(parts[0], d) || parts[0].size() > 2 || !readNumber(parts[2], y))
            return std::nullopt;
    } else if (slashes && italianDayFirst && parts[2].size() == 4) {
        if (!readNumber(parts[0], d) || !readNumber(parts[1], m) || !readNumber(parts[2], y) || parts[0].size() > 2
            || parts[1].size() > 2)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The parts were checked only as digits or month names; QDate refuses days the calendar lacks,
    // such as 30 February.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace fx::db
