/*
 * Turns SQL text in the Jet dialect into SQL for another engine, or into structured data.
 * Statements first go through tokenizeJet, which cuts the text into tokens, pairs the parentheses
 * and numbers the parameters. translateJet then has a Translator reorder the tokens, mark them
 * with flags and render them through the Dialect, asking SchemaInfo for column kinds when it has
 * one. parseJetDdl feeds the same tokens to DdlParser, and parseOneTableSelect uses them to slice
 * simple queries out of the original text. Malformed statements raise a DbError syntax error,
 * while text outside the scope of a parser gives nullopt.
 */
#include "platform/db/JetSql.h"

#include "platform/db/DbError.h"

#include <QHash>
#include <array>

namespace fx::db {

namespace {

// Throws with the whole statement attached to the message. Being noreturn, it lets callers end a
// branch without a return value.
[[noreturn]] void syntaxError(const QString& what, const QString& sql)
{
    throw DbError(DbError::SyntaxError, QStringLiteral("Errore di sintassi nell'istruzione SQL: %1").arg(what), sql);
}

// A digit can continue a word but not start one, so T1 is a single word while 1T splits into the
// number 1 and the word T.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

// One pass over the text with i as the shared cursor. The stack open holds the indexes of
// parentheses still waiting for their partner, so on return every LParen and RParen has the
// other's index in match and later code can jump over a group in one step. For Param tokens match
// holds the parameter's position instead, counted from 1.
std::vector<Token> tokenizeJet(const QString& sql)
{
    std::vector<Token> out;
    std::vector<int> open;
    int params = 0;
    const int n = int(sql.size());
    int i = 0;
    // Takes the token's end from i, so i must already stand past the token when this is called.
    auto push = [&](TokKind k, QString text, int start) {
        Token t{k, std::move(text), QString(), -1, start, i};
        out.push_back(std::move(t));
    };
    // Reads up to the closing mark and returns the start position with the content, marks removed.
    // In quoted strings a doubled mark stands for one, so 'L''olio' yields L'olio; bracketed,
    // backquoted and date tokens end at the first closing mark.
    auto delimited = [&](QChar close, const char* what) {
        const int start = i++;
        QString v;
        for (;;) {
            if (i >= n)
                syntaxError(QString::fromLatin1(what), sql);
            if (sql[i] == close) {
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
            // Names in brackets or backquotes become Ident tokens, which isName accepts even when
            // the text is a keyword, as in [Order].
            auto [start, v] = delimited(u']', "nome tra parentesi quadre non chiuso");
            push(TokKind::Ident, v, start);
        } else if (c == u'`') {
            auto [start, v] = delimited(u'`', "nome non chiuso");
            push(TokKind::Ident, v, start);
        } else if (c == u'#') {
            auto [start, v] = delimited(u'#', "data non chiusa");
            // Only the text is kept. parseJetDate reads it later, so an impossible date passes
            // this point.
            push(TokKind::Date, v.trimmed(), start);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            // Accepts 12, 12.5, 12. and .5; a leading sign is a separate operator token.
            const int start = i;
            while (i < n && sql[i].isDigit()) ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit()) ++i;
            }
            // The e belongs to the number only when a digit follows, with or without a sign
            // between them: 1e-5 is one token, while 2em is the number 2 and the word em.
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
            // Keyword tests use upper, while text keeps the original spelling for the output.
            out.back().upper = out.back().text.toUpper();
        } else {
            const int start = i++;
            switch (c.unicode()) {
            case u'?': push(TokKind::Param, QStringLiteral("?"), start); out.back().match = ++params; break;
            case u'(': push(TokKind::LParen, QStringLiteral("("), start); open.push_back(int(out.size()) - 1); break;
            case u')':
                if (open.empty())
                    syntaxError(QStringLiteral("parentesi chiusa in più"), sql);
                // The closing token is pushed first so that its index exists when it is stored in
                // the opening one. For (A) at the start of the text, tokens 0 and 2 point at each
                // other.
                push(TokKind::RParen, QStringLiteral(")"), start);
                out.back().match = open.back();
                out[open.back()].match = int(out.size()) - 1;
                open.pop_back();
                break;
            case u',': push(TokKind::Comma, QStringLiteral(","), start); break;
            case u'.': push(TokKind::Dot, QStringLiteral("."), start); break;
            case u'*': push(TokKind::Star, QStringLiteral("*"), start); break;
            case u';': push(TokKind::Semi, QStringLiteral(";"), start); break;
            case u'<': case u'>': case u'!': case u'=': case u'|': {
                // At the end of the text the null QChar matches none of the second characters
                // below, so a final < stays a one-character operator.
                const QChar next = i < n ? sql[i] : QChar();
                if ((c == u'<' && (next == u'>' || next == u'=')) || ((c == u'>' || c == u'!' || c == u'=') && next == u'=')
                    || (c == u'|' && next == u'|'))
                    ++i;
                else if (c == u'!' || c == u'|')
                    syntaxError(QStringLiteral("operatore %1 non valido").arg(c), sql);
                push(TokKind::Op, sql.mid(start, i - start), start);
                break;
            }
            case u'+': case u'-': case u'/': case u'&': case u'\\': case u'^': case u'%':
                push(TokKind::Op, QString(c), start);
                break;
            default:
                syntaxError(QStringLiteral("carattere %1 non valido").arg(c), sql);
            }
        }
    }
    // An unclosed parenthesis would keep match at -1, and the loops that jump with i = match would
    // go backwards.
    if (!open.empty())
        syntaxError(QStringLiteral("parentesi non chiusa"), sql);
    return out;
}

namespace {

// Reads one to four digits and nothing else, neither sign nor blank. The length limit keeps the
// result within 9999, and value is left untouched on failure.
bool readNumber(QStringView s, int& value)
{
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

// Accepts English month names in full or as three letters, in either case: Mar and march both give
// 3. Returns 0 for anything else.
int monthFromName(QStringView name)
{
    static const std::array<const char*, 12> full = {"january", "february", "march", "april", "may", "june",
                                                      "july", "august", "september", "october", "november", "december"};
    for (int m = 0; m < 12; ++m) {
        const QLatin1String f(full[m]);
        if (name.compare(f, Qt::CaseInsensitive) == 0 || (name.size() == 3 && name.compare(f.left(3), Qt::CaseInsensitive) == 0))
            return m + 1;
    }
    return 0;
}

// Reads hours and minutes with optional seconds, which default to 0. QTime does the range check,
// so 24:00 is refused.
std::optional<QTime> parseTime(QStringView s)
{
    const auto parts = s.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int h = 0, m = 0, sec = 0;
    if (!readNumber(parts[0], h) || !readNumber(parts[1], m) || (parts.size() == 3 && !readNumber(parts[2], sec)))
        return std::nullopt;
    QTime t(h, m, sec);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

// Accepts year-month-day with dashes or slashes, day-month-year with dashes and a month name, and
// day/month/year when italianDayFirst is set. A time may follow the first space; without one the
// result is midnight. Other shapes and impossible dates give nullopt, so each caller can choose
// between an error and keeping the text.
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
    // Exactly two separators guarantee the three parts that are indexed below.
    const bool dashes = datePart.count(u'-') == 2;
    const bool slashes = datePart.count(u'/') == 2;
    if (!dashes && !slashes)
        return std::nullopt;
    const auto parts = datePart.split(dashes ? u'-' : u'/');
    // Four digits in front are the year: 2024-03-05 and 2024/03/05 both give 5 March, whatever
    // italianDayFirst says.
    if (parts[0].size() == 4) {
        if (!readNumber(parts[0], y) || !readNumber(parts[1], m) || !readNumber(parts[2], d) || parts[1].size() > 2 || parts[2].size() > 2)
            return std::nullopt;
    } else if (dashes && parts[2].size() == 4) {
        // With dashes and the year last, the month must be a name: 05-Mar-2024 passes, while
        // 05-03-2024 yields month 0 and is refused.
        m = monthFromName(parts[1]);
        if (m == 0 || !readNumber(parts[0], d) || parts[0].size() > 2 || !readNumber(parts[2], y))
            return std::nullopt;
    } else if (slashes && italianDayFirst && parts[2].size() == 4) {
        // 05/03/2024 is read as 5 March. Without italianDayFirst the same text gives nullopt,
        // since day and month cannot be told apart.
        if (!readNumber(parts[0], d) || !readNumber(parts[1], m) || !readNumber(parts[2], y) || parts[0].size() > 2 || parts[1].size() > 2)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // QDate refuses days that do not exist, such as 30 February.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// The lookup is case-sensitive, so the caller must pass upper case. Several widths share one kind:
// BYTE, SHORT and LONG become Integer, and DOUBLE becomes Single just as REAL does.
std::optional<ColumnKind> kindFromTypeName(const QString& u)
{
    static const QHash<QString, ColumnKind> kinds = {
        {QStringLiteral("AUTOINCREMENT"), ColumnKind::AutoIncrement}, {QStringLiteral("COUNTER"), ColumnKind::AutoIncrement},
        {QStringLiteral("IDENTITY"), ColumnKind::AutoIncrement},
        {QStringLiteral("INTEGER"), ColumnKind::Integer}, {QStringLiteral("INT"), ColumnKind::Integer},
        {QStringLiteral("LONG"), ColumnKind::Integer}, {QStringLiteral("INTEGER4"), ColumnKind::Integer},
        {QStringLiteral("SHORT"), ColumnKind::Integer}, {QStringLiteral("SMALLINT"), ColumnKind::Integer},
        {QStringLiteral("BYTE"), ColumnKind::Integer}, {QStringLiteral("TINYINT"), ColumnKind::Integer},
        {QStringLiteral("SINGLE"), ColumnKind::Single}, {QStringLiteral("REAL"), ColumnKind::Single},
        {QStringLiteral("FLOAT"), ColumnKind::Single}, {QStringLiteral("DOUBLE"), ColumnKind::Single},
        {QStringLiteral("MONEY"), ColumnKind::Money}, {QStringLiteral("CURRENCY"), ColumnKind::Money},
        {QStringLiteral("DATETIME"), ColumnKind::DateTime}, {QStringLiteral("DATE"), ColumnKind::DateTime},
        {QStringLiteral("TIME"), ColumnKind::DateTime},
        {QStringLiteral("BIT"), ColumnKind::Bit}, {QStringLiteral("YESNO"), ColumnKind::Bit},
        {QStringLiteral("LOGICAL"), ColumnKind::Bit}, {QStringLiteral("BOOLEAN"), ColumnKind::Bit},
        {QStringLiteral("TEXT"), ColumnKind::Text}, {QStringLiteral("VARCHAR"), ColumnKind::Text},
        {QStringLiteral("CHAR"), ColumnKind::Text}, {QStringLiteral("ALPHANUMERIC"), ColumnKind::Text},
        {QStringLiteral("MEMO"), ColumnKind::Memo}, {QStringLiteral("LONGTEXT"), ColumnKind::Memo},
        {QStringLiteral("NOTE"), ColumnKind::Memo},
    };
    const auto it = kinds.find(u);
    if (it == kinds.end())
        return std::nullopt;
    return *it;
}

// ---------------------------------------------------------------------------------------------
// DML translation

namespace {

// These words cut a statement into segments during rendering, and isName refuses them as bare
// names. TRUE, FALSE, NULL and MOD are absent because they belong to an expression and are
// rendered inside it.
bool isKeyword(const QString& u)
{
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

bool isComparison(const Token& t)
{
    if (t.kind != TokKind::Op)
        return false;
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
                                      QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return ops.contains(t.text);
}

// Tells whether a token can name a table, alias or column. A delimited name passes whatever its
// text; a bare word passes unless it is a keyword or one of the three constants.
bool isName(const Token& t)
{
    return t.kind == TokKind::Ident || (t.kind == TokKind::Word && !isKeyword(t.upper) && t.upper != u"NULL"
                                        && t.upper != u"TRUE" && t.upper != u"FALSE");
}

// Needed after tokens have been copied to new places, because match still holds indexes into the
// old vector. Parameters are left alone, as their match is an ordinal and not an index. Expects
// balanced parentheses: open.back() is read without a check.
void rematch(std::vector<Token>& t)
{
    std::vector<int> open;
    for (int i = 0; i < int(t.size()); ++i) {
        if (t[i].kind == TokKind::LParen) {
            open.push_back(i);
        } else if (t[i].kind == TokKind::RParen) {
            t[i].match = open.back();
            t[open.back()].match = i;
            open.pop_back();
        }
    }
}

// Makes a token that does not come from the source. Its position is 0, so it must not be used to
// slice the original text.
Token synthetic(TokKind k, const QString& text)
{
    Token t{k, text, k == TokKind::Word ? text.toUpper() : QString(), -1, 0, 0};
    return t;
}

// Bits kept per token. Skip drops the token from the output, TrueEq and TrueNe sit on a comparison
// operator whose True is skipped, AsDate sits on a string to be tried as a date, and Assign sits
// on the = of a Set item.
enum Flag : unsigned char { None = 0, Skip = 1, TrueEq = 2, TrueNe = 4, AsDate = 8, Assign = 16 };

// Rewrites one statement. flags_ runs parallel to t_, index for index: the mark methods set the
// flags and the render methods turn tokens and flags into text. tables_ and aliases_ serve kindOf,
// which clears cacheable_ when the schema does not know a table. sql_, d_ and schema_ refer to the
// caller's objects, which must outlive the translator; schema_ may be null.
class Translator {
public:
    Translator(const QString& sql, std::vector<Token> tokens, const Dialect& d, const SchemaInfo* s)
        : sql_(sql), t_(std::move(tokens)), d_(d), schema_(s) {}

    // The order of the steps matters. Both rewrites replace t_, so they come before flags_ is
    // sized. collectTables precedes the marks because kindOf searches its tables, and
    // markSetClause precedes markComparisons, which must leave assignments alone. The check for an
    // empty statement protects the t_[0] tests in the methods called after it.
    Translation run()
    {
        while (!t_.empty() && t_.back().kind == TokKind::Semi)
            t_.pop_back();
        if (t_.empty())
            syntaxError(QStringLiteral("istruzione vuota"), sql_);
        rewriteUpdateJoin();
        inlineHavingAliases();
        flags_.assign(t_.size(), None);
        collectTables();
        markSetClause();
        markInsertValues();
        markComparisons();
        markDeleteStar();
        Translation r;
        r.sql = renderRange(0, int(t_.size()));
        // Read after rendering, because isTextTerm still calls kindOf there and can clear it.
        r.cacheable = cacheable_;
        return r;
    }

private:
    // Index of the first such keyword in [from, to) outside parentheses, or -1. Groups are jumped
    // over, so the Where of a subquery is not taken for the statement's own.
    int depthZeroFind(int from, int to, const char16_t* kw) const
    {
        for (int i = from; i < to; ++i) {
            if (t_[i].kind == TokKind::LParen)
                i = t_[i].match;
            else if (t_[i].is(kw))
                return i;
        }
        return -1;
    }

    // Jet "Update A a Inner Join B b ON cond Set ... Where w" -> "UPDATE A AS a SET ... FROM B AS b WHERE (cond) AND (w)".
    void rewriteUpdateJoin()
    {
        if (!t_[0].is(u"UPDATE"))
            return;
        const int n = int(t_.size());
        const int set = depthZeroFind(1, n, u"SET");
        const int join = set < 0 ? -1 : depthZeroFind(1, set, u"JOIN");
        if (join < 0)
            return;
        // Walks back over the join words. In Update A a Inner Join B, JOIN is token 4 and
        // targetEnd becomes 3, which leaves tokens 1 and 2 as table and alias.
        int targetEnd = join;
        while (targetEnd > 1 && (t_[targetEnd - 1].is(u"INNER") || t_[targetEnd - 1].is(u"LEFT") || t_[targetEnd - 1].is(u"OUTER")))
            --targetEnd;
        const int on = depthZeroFind(join + 1, set, u"ON");
        if (on < 0)
            syntaxError(QStringLiteral("Update con Join senza ON"), sql_);
        const int where = depthZeroFind(set + 1, n, u"WHERE");
        std::vector<Token> r;
        auto copy = [&](int a, int b) { for (int i = a; i < b; ++i) r.push_back(t_[i]); };
        // Writes the table, then AS and the alias, stepping over an AS that is already there so
        // that it is not doubled.
        auto tableWithAlias = [&](int a, int b) {
            r.push_back(t_[a]);
            if (b - a >= 2) {
                r.push_back(synthetic(TokKind::Word, QStringLiteral("AS")));
                copy(t_[a + 1].is(u"AS") ? a + 2 : a + 1, b);
            }
        };
        // Parameters can change places here. With On A.X = ? Set Y = ? the Set value now comes
        // first, yet each token keeps the number the tokenizer gave it, so the values still reach
        // the right spot.
        r.push_back(t_[0]);
        tableWithAlias(1, targetEnd);
        r.push_back(t_[set]);
        copy(set + 1, where < 0 ? n : where);
        r.push_back(synthetic(TokKind::Word, QStringLiteral("FROM")));
        tableWithAlias(join + 1, on);
        r.push_back(synthetic(TokKind::Word, QStringLiteral("WHERE")));
        // The join condition and the old Where each get parentheses; otherwise an Or in either
        // would group differently once AND joins them.
        r.push_back(synthetic(TokKind::LParen, QStringLiteral("(")));
        copy(on + 1, set);
        r.push_back(synthetic(TokKind::RParen, QStringLiteral(")")));
        if (where >= 0) {
            r.push_back(synthetic(TokKind::Word, QStringLiteral("AND")));
            r.push_back(synthetic(TokKind::LParen, QStringLiteral("(")));
            copy(where + 1, n);
            r.push_back(synthetic(TokKind::RParen, QStringLiteral(")")));
        }
        t_ = std::move(r);
        rematch(t_);
    }

    // Jet lets Having name a select-list alias ("Count(*) as N ... Having N >= 3"); the
    // standard, and PostgreSQL, want the expression: each such name becomes (expression).
    void inlineHavingAliases()
    {
        // Works on the outer level of a statement that starts with Select; a Having inside a
        // subquery stays as written.
        if (!t_[0].is(u"SELECT"))
            return;
        const int n = int(t_.size());
        const int from = depthZeroFind(1, n, u"FROM");
        const int having = depthZeroFind(1, n, u"HAVING");
        if (from < 0 || having < 0)
            return;
        // Maps an upper-cased alias to the token range of its expression, end excluded. A repeated
        // alias keeps the last range.
        QHash<QString, std::pair<int, int>> aliases;
        int item = 1;
        for (int i = 1; i <= from; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (t_[i].kind != TokKind::Comma && i != from)
                continue;
            // An item with an alias has at least three tokens: expression, AS and name. In Select
            // Count(*) as N From, the item starts at 1 and FROM is token 7, so N maps to the range
            // 1 to 5, which holds Count(*).
            if (i - item >= 3 && t_[i - 2].is(u"AS") && (t_[i - 1].kind == TokKind::Word || t_[i - 1].kind == TokKind::Ident))
                aliases.insert(t_[i - 1].text.toUpper(), {item, i - 2});
            item = i + 1;
        }
        if (aliases.isEmpty())
            return;
        // Names from Order By onwards are copied unchanged and stay aliases.
        int end = depthZeroFind(having + 1, n, u"ORDER");
        if (end < 0)
            end = n;
        std::vector<Token> r(t_.begin(), t_.begin() + having + 1);
        for (int i = having + 1; i < n; ++i) {
            const Token& k = t_[i];
            const bool name = k.kind == TokKind::Word || k.kind == TokKind::Ident;
            const auto a = name && i < end ? aliases.constFind(k.text.toUpper()) : aliases.constEnd();
            // A name next to a dot is part of a qualified reference, and one before a parenthesis
            // is a function, so neither is replaced.
            if (a == aliases.constEnd() || t_[i - 1].kind == TokKind::Dot
                || (i + 1 < n && (t_[i + 1].kind == TokKind::LParen || t_[i + 1].kind == TokKind::Dot))) {
                r.push_back(k);
                continue;
            }
            // The parentheses keep the expression whole: with A + B as S, Having S * 2 > 10
            // becomes (A + B) * 2 > 10.
            r.push_back(synthetic(TokKind::LParen, QStringLiteral("(")));
            for (int j = a->first; j < a->second; ++j)
                r.push_back(t_[j]);
            r.push_back(synthetic(TokKind::RParen, QStringLiteral(")")));
        }
        t_ = std::move(r);
        rematch(t_);
    }

    // Records the table name found after From, Join and Into at any depth, and after Update as the
    // first word, and links an alias to its table. The subquery tables go into the same list as
    // the outer ones.
    void collectTables()
    {
        const int n = int(t_.size());
        for (int i = 0; i < n; ++i) {
            const Token& k = t_[i];
            if (!(k.is(u"FROM") || k.is(u"JOIN") || k.is(u"INTO") || (i == 0 && k.is(u"UPDATE"))))
                continue;
            int j = i + 1;
            // Jet nests joins in parentheses, as in From (A Inner Join B On ...), so the first
            // table may stand behind several of them.
            while (j < n && t_[j].kind == TokKind::LParen)
                ++j;
            if (j >= n || !isName(t_[j]))
                continue;
            const QString table = t_[j].text;
            tables_.push_back(table);
            int a = j + 1;
            if (a < n && t_[a].is(u"AS"))
                ++a;
            if (a < n && isName(t_[a]) && !(a + 1 < n && t_[a + 1].kind == TokKind::LParen))
                aliases_.insert(t_[a].text.toUpper(), table);
        }
    }

    // Column reference over tokens [a, b): "Col", "[Col]", "t.Col".
    bool columnRef(int a, int b, QString& qualifier, QString& column) const
    {
        if (b - a == 1 && isName(t_[a])) {
            qualifier.clear();
            column = t_[a].text;
            return true;
        }
        if (b - a == 3 && isName(t_[a]) && t_[a + 1].kind == TokKind::Dot && isName(t_[a + 2])) {
            qualifier = t_[a].text;
            column = t_[a + 2].text;
            return true;
        }
        return false;
    }

    // Gives a column's kind, or nullopt for anything that is not a plain reference and when there
    // is no schema. A qualifier is looked up as an alias and otherwise taken as the table name
    // itself. A bare column gets the first answer found in tables_, in order of appearance.
    std::optional<ColumnKind> kindOf(int a, int b)
    {
        QString q, c;
        if (!schema_ || !columnRef(a, b, q, c))
            return std::nullopt;
        auto lookup = [&](const QString& table) -> std::optional<ColumnKind> {
            if (!schema_->knowsTable(table)) {
                // Once the kinds of this table are known the same statement could be translated
                // differently, so the result is not marked cacheable.
                cacheable_ = false;
                return std::nullopt;
            }
            return schema_->columnKind(table, c);
        };
        if (!q.isEmpty())
            return lookup(aliases_.value(q.toUpper(), q));
        for (const QString& table : tables_)
            if (auto k = lookup(table))
                return k;
        return std::nullopt;
    }

    // Extent of the operand that ends just before index i (a column reference at most).
    int refStartBefore(int i) const
    {
        // For T.Col = X the operator is at 3 and the result is 0; for Col = X the operator is at 1
        // and the result is again 0.
        if (i >= 3 && t_[i - 2].kind == TokKind::Dot && isName(t_[i - 1]) && isName(t_[i - 3]))
            return i - 3;
        return i - 1;
    }

    bool endsOperand(int i) const   // the token after a single-token operand at i-1 closes it
    {
        return i >= int(t_.size()) || isBoundary(i);
    }

    // Marks a candidate only. renderPlain decides later: text that parseJetDate can read becomes a
    // date literal, and the rest stays a string.
    void markDateText(int stringIndex, std::optional<ColumnKind> kind)
    {
        if (kind == ColumnKind::DateTime && t_[stringIndex].kind == TokKind::String)
            flags_[stringIndex] |= AsDate;
    }

    // Walks the assignments one by one: p is the start of the target, eq its = and valueEnd the
    // end of its value. In Update T Set T.D = '05/03/2024' they are 3, 6 and 8. Tokens 3 and 4,
    // the qualifier and its dot, are dropped, and the string at 7 is marked when D is a date
    // column.
    void markSetClause()
    {
        if (!t_[0].is(u"UPDATE"))
            return;
        const int n = int(t_.size());
        const int set = depthZeroFind(1, n, u"SET");
        if (set < 0)
            return;
        int end = n;
        // The clause ends at whichever of the two comes first. After rewriteUpdateJoin that is
        // From.
        for (const char16_t* kw : {u"WHERE", u"FROM"}) {
            const int k = depthZeroFind(set + 1, n, kw);
            if (k >= 0 && k < end)
                end = k;
        }
        int p = set + 1;
        while (p < end) {
            int eq = p;
            while (eq < end && !(t_[eq].kind == TokKind::Op && t_[eq].text == u"="))
                ++eq;
            if (eq >= end)
                break;
            // Keeps markComparisons from turning Set Attivo = True into a truth test.
            flags_[eq] |= Assign;
            int valueEnd = eq + 1;
            while (valueEnd < end && t_[valueEnd].kind != TokKind::Comma) {
                if (t_[valueEnd].kind == TokKind::LParen)
                    valueEnd = t_[valueEnd].match;
                ++valueEnd;
            }
            QString q, c;
            if (columnRef(p, eq, q, c)) {
                // PostgreSQL does not take a table qualifier on the target column of Set.
                if (!q.isEmpty())
                    flags_[p] |= Skip, flags_[p + 1] |= Skip;
                // Holds when the value is a single token; longer expressions are not marked.
                if (valueEnd == eq + 2)
                    markDateText(eq + 1, kindOf(p, eq));
            }
            p = valueEnd + 1;
        }
    }

    // Cuts [a, b) at the commas outside parentheses, so F(1, 2), 3 gives two parts. An empty range
    // still gives one empty part.
    void splitCommas(int a, int b, std::vector<std::pair<int, int>>& parts) const
    {
        int s = a;
        for (int i = a; i < b; ++i) {
            if (t_[i].kind == TokKind::LParen)
                i = t_[i].match;
            else if (t_[i].kind == TokKind::Comma)
                parts.emplace_back(s, i), s = i + 1;
        }
        parts.emplace_back(s, b);
    }

    // Handles Insert Into T (columns) Values (values), where the k-th value belongs to the k-th
    // column. Without a column list nothing is marked, as there are no names to look up. The loop
    // stops at the end of the shorter list.
    void markInsertValues()
    {
        if (!t_[0].is(u"INSERT") || t_.size() < 4 || !t_[1].is(u"INTO") || !isName(t_[2]) || t_[3].kind != TokKind::LParen)
            return;
        const int colsEnd = t_[3].match;
        if (colsEnd + 2 >= int(t_.size()) || !t_[colsEnd + 1].is(u"VALUES") || t_[colsEnd + 2].kind != TokKind::LParen)
            return;
        std::vector<std::pair<int, int>> cols, vals;
        splitCommas(4, colsEnd, cols);
        const int vOpen = colsEnd + 2;
        splitCommas(vOpen + 1, t_[vOpen].match, vals);
        for (size_t k = 0; k < cols.size() && k < vals.size(); ++k) {
            if (vals[k].second - vals[k].first != 1 || t_[vals[k].first].kind != TokKind::String)
                continue;
            QString q, c;
            if (!columnRef(cols[k].first, cols[k].second, q, c) || !schema_)
                continue;
            if (!schema_->knowsTable(t_[2].text)) {
                cacheable_ = false;
                continue;
            }
            markDateText(vals[k].first, schema_->columnKind(t_[2].text, c));
        }
    }

    // Turns comparisons with True into truth tests and marks strings that are compared with a date
    // column. The loop starts at 1 and stops before the last token because it reads both
    // neighbours.
    void markComparisons()
    {
        const int n = int(t_.size());
        for (int i = 1; i + 1 < n; ++i) {
            const Token& op = t_[i];
            if (isComparison(op) && !(flags_[i] & Assign)) {
                const bool eq = op.text == u"=" || op.text == u"==";
                const bool ne = op.text == u"<>" || op.text == u"!=";
                if ((eq || ne) && t_[i + 1].is(u"TRUE") && endsOperand(i + 2)) {
                    // In Attivo = True And X = 1 the operator carries the test and the word True
                    // is dropped, so the output has the column followed by the Dialect's trueTest.
                    flags_[i] |= eq ? TrueEq : TrueNe;
                    flags_[i + 1] |= Skip;
                    continue;
                }
                if (t_[i + 1].kind == TokKind::String && endsOperand(i + 2))
                    markDateText(i + 1, kindOf(refStartBefore(i), i));
                else if (t_[i - 1].kind == TokKind::String && (i < 2 || isBoundary(i - 2))) {
                    // The string is on the left, as in '05/03/2024' <= T.Quando. The reference on
                    // the right is one token long, or three when a dot follows its first name.
                    int e = i + 2;
                    if (e + 1 < n && t_[i + 2].kind == TokKind::Dot)
                        e = i + 4;
                    if (endsOperand(e))
                        markDateText(i - 1, kindOf(i + 1, e));
                }
            } else if (op.is(u"BETWEEN") && i + 3 < n && t_[i + 1].kind == TokKind::String && t_[i + 2].is(u"AND")
                       && t_[i + 3].kind == TokKind::String) {
                // Both bounds take the kind of the column that stands before Between.
                const auto k = kindOf(refStartBefore(i), i);
                markDateText(i + 1, k);
                markDateText(i + 3, k);
            }
        }
    }

    // Jet allows Delete * From T and Delete T.* From T, so all tokens between DELETE and FROM are
    // dropped. Without a From the search gives -1 and the loop does not run.
    void markDeleteStar()
    {
        if (!t_[0].is(u"DELETE"))
            return;
        const int from = depthZeroFind(1, int(t_.size()), u"FROM");
        for (int i = 1; i < from; ++i)
            flags_[i] |= Skip;
    }

    // Decides where renderRange cuts. Commas, semicolons, comparisons and keywords are boundaries
    // and are rendered singly, while the tokens between two boundaries form a segment rendered as
    // an expression. A skipped token that is not a string also cuts, and renders as nothing.
    bool isBoundary(int i) const
    {
        const Token& k = t_[i];
        if (flags_[i] & Skip)
            return k.kind != TokKind::String;   // a skipped True stays inside its segment
        switch (k.kind) {
        case TokKind::Comma: case TokKind::Semi: return true;
        case TokKind::Op: return isComparison(k);
        case TokKind::Word:
            if (!isKeyword(k.upper))
                return false;
            // Left( and Right( are text functions here, not join words, and stay inside their
            // expression.
            return !((k.upper == u"LEFT" || k.upper == u"RIGHT") && i + 1 < int(t_.size()) && t_[i + 1].kind == TokKind::LParen);
        default: return false;
        }
    }

    // Puts one space between pieces, except after an opening parenthesis or a dot and before a
    // comma, a closing parenthesis or a dot.
    static void append(QString& out, const QString& piece)
    {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty()) {
            const QChar last = out.back();
            const QChar first = piece.front();
            if (!(last == u'(' || last == u'.' || first == u',' || first == u')' || first == u'.'))
                out += u' ';
        }
        out += piece;
    }

    // Renders one nesting level: at each boundary it flushes the segment before it and then writes
    // the boundary. Groups in parentheses are jumped over here and come back through renderPlain,
    // which calls this method on their content, so a subquery gets a limit and Order By state of
    // its own.
    QString renderRange(int lo, int hi)
    {
        long long limit = -1;
        for (int i = lo; i < hi; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (t_[i].is(u"SELECT")) {
                int j = i + 1;
                while (j < hi && (t_[j].is(u"DISTINCT") || t_[j].is(u"DISTINCTROW") || t_[j].is(u"ALL")))
                    ++j;
                if (j + 1 < hi && t_[j].is(u"TOP") && t_[j + 1].kind == TokKind::Number) {
                    // Select Top 10 A From T loses both tokens here and gets limitClause(10) at
                    // the end of the range. The starting value -1 means there is no Top.
                    limit = t_[j + 1].text.toLongLong();
                    flags_[j] |= Skip;
                    flags_[j + 1] |= Skip;
                }
                break;
            }
        }
        QString out;
        int seg = lo;
        int prev = -1, prev2 = -1;          // the two boundaries before the segment
        bool orderBy = false, directed = false;
        auto flush = [&](int end) {
            // In Where Attivo And X = 1 the bare Attivo goes through the Dialect's condition,
            // while X does not, because a comparison follows it.
            const QString piece = renderSegment(seg, end);
            append(out, isCondition(prev, prev2, seg, end, hi) ? d_.condition(piece) : piece);
        };
        for (int i = lo; i < hi; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (isBoundary(i)) {
                flush(i);
                const Token& k = t_[i];
                // The item before this comma had no direction, so the ascending null order is
                // added ahead of the comma. Order By A, B Desc gives A nullsOrder(false) and B
                // Desc nullsOrder(true).
                if (orderBy && k.kind == TokKind::Comma && !directed)
                    append(out, d_.nullsOrder(false));
                append(out, renderBoundary(i));
                if (k.is(u"LIKE") && !d_.likeNoEscape().isEmpty()) {
                    // The suffix must follow the complete pattern, which can be an expression such
                    // as A & '%'. The pattern is therefore rendered on its own, and the loop
                    // resumes at its end. prev is set before i moves, so that it still names the
                    // LIKE.
                    const int end = likePatternEnd(i + 1, hi);
                    append(out, renderRange(i + 1, end) + d_.likeNoEscape());
                    prev2 = prev;
                    prev = i;
                    seg = end;
                    i = end - 1;
                    continue;
                }
                if (orderBy && (k.is(u"ASC") || k.is(u"DESC"))) {
                    append(out, d_.nullsOrder(k.is(u"DESC")));
                    directed = true;
                } else if (k.kind == TokKind::Comma) {
                    directed = false;
                } else if (k.is(u"BY") && i > lo && t_[i - 1].is(u"ORDER")) {
                    orderBy = true;
                }
                prev2 = prev;
                prev = i;
                seg = i + 1;
            }
        }
        flush(hi);
        // No comma follows the last sort item, so its null order is added here.
        if (orderBy && !directed)
            append(out, d_.nullsOrder(false));
        // Placed after any Order By, so the limit applies to the sorted rows. It is added without
        // append, which means no space is put in front.
        if (limit >= 0)
            out += d_.limitClause(limit);
        return out;
    }

    static bool isLogical(const Token& k)
    {
        return k.is(u"AND") || k.is(u"OR");
    }

    // A segment [a, b) that stands alone as a condition: after Where/And/Or/Not/Having/When
    // (not the And of a Between, not the Not of Is Not) and before And/Or/Then/the clause's end.
    bool isCondition(int prev, int prev2, int a, int b, int hi) const
    {
        // A segment that is one whole group is left alone, as the nested renderRange judges the
        // operands inside it.
        if (a >= b || (t_[a].kind == TokKind::LParen && t_[a].match == b - 1))
            return false;
        const bool ends = b >= hi || isLogical(t_[b]) || t_[b].is(u"THEN") || t_[b].is(u"ORDER") || t_[b].is(u"GROUP")
            || t_[b].is(u"HAVING") || t_[b].kind == TokKind::Semi;
        if (prev < 0)
            return b < hi && isLogical(t_[b]);   // first operand inside parentheses
        const Token& before = t_[prev];
        if (!(isLogical(before) || before.is(u"WHERE") || before.is(u"NOT") || before.is(u"HAVING") || before.is(u"WHEN")))
            return false;
        // In X Between 1 And 5 And Attivo, the 5 is refused here because the boundary before its
        // And is Between. For Attivo that earlier boundary is the first And, so it passes.
        if (before.is(u"AND") && prev2 >= 0 && t_[prev2].is(u"BETWEEN"))
            return false;
        if (before.is(u"NOT") && prev > 0 && t_[prev - 1].is(u"IS"))
            return false;
        return ends;
    }

    QString renderBoundary(int i) const
    {
        const Token& k = t_[i];
        if (flags_[i] & Skip)
            return QString();
        // trueTest receives true for the negated form, <> True.
        if (flags_[i] & (TrueEq | TrueNe))
            return d_.trueTest(flags_[i] & TrueNe);
        if (k.kind == TokKind::Op) {
            if (k.text == u"==") return QStringLiteral("=");
            if (k.text == u"!=") return QStringLiteral("<>");
        }
        if (k.is(u"DISTINCTROW"))
            return QStringLiteral("DISTINCT");
        return k.text;
    }

    // Tells a binary + or - from a sign by checking that the token before it can end an operand.
    // In A + -1 the + follows a word and is binary, while the - follows an operator and is a sign.
    bool binaryOperatorAt(int i, int a) const
    {
        if (i <= a)
            return false;
        switch (t_[i - 1].kind) {
        case TokKind::Word: case TokKind::Ident: case TokKind::String: case TokKind::Number:
        case TokKind::Date: case TokKind::Param: case TokKind::RParen:
            return true;
        default:
            return false;
        }
    }

    // Splits at & before looking at +, because & binds more loosely in Jet: A & B + C has the
    // operands A and B + C.
    QString renderSegment(int a, int b)
    {
        if (a >= b)
            return QString();
        std::vector<std::pair<int, int>> parts;
        int s = a;
        for (int i = a; i < b; ++i) {
            if (t_[i].kind == TokKind::LParen)
                i = t_[i].match;
            else if (t_[i].kind == TokKind::Op && t_[i].text == u"&")
                parts.emplace_back(s, i), s = i + 1;
        }
        if (parts.empty())
            return renderAdditive(a, b);
        parts.emplace_back(s, b);
        QStringList operands;
        for (auto [x, y] : parts) {
            // Catches A & & B as well as an & at either end of the segment.
            if (x >= y)
                syntaxError(QStringLiteral("operando mancante accanto a &"), sql_);
            operands << renderAdditive(x, y);
        }
        return d_.ampConcat(operands);
    }

    // True for a lone quoted string and for a reference to a text or memo column; other
    // expressions do not count as text.
    bool isTextTerm(int a, int b)
    {
        if (b - a == 1 && t_[a].kind == TokKind::String)
            return true;
        const auto k = kindOf(a, b);
        return k == ColumnKind::Text || k == ColumnKind::Memo;
    }

    // Chooses between adding numbers and joining text. A segment with a binary minus, without a
    // binary +, or without a term known to be text is rendered as arithmetic; otherwise a single
    // text term sends all the terms to plusConcat. In Jet + gives Null when an operand is Null,
    // while & treats Null as empty text, so the two use separate Dialect calls.
    QString renderAdditive(int a, int b)
    {
        std::vector<std::pair<int, int>> terms;
        bool minus = false;
        int s = a;
        for (int i = a; i < b; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (t_[i].kind == TokKind::Op && (t_[i].text == u"+" || t_[i].text == u"-") && binaryOperatorAt(i, a)) {
                if (t_[i].text == u"-")
                    minus = true;
                else
                    terms.emplace_back(s, i), s = i + 1;
            }
        }
        if (terms.empty() || minus)
            return renderPlain(a, b);
        terms.emplace_back(s, b);
        bool text = false;
        for (auto [x, y] : terms)
            text = text || isTextTerm(x, y);
        if (!text)
            return renderPlain(a, b);
        QStringList operands;
        for (auto [x, y] : terms) {
            const QString r = renderPlain(x, y);
            // A single token, a group in parentheses and T.Col go in as they are. A longer term
            // such as A * 2 becomes (A * 2), so that it stays whole inside the joined expression.
            const bool single = y - x == 1 || (t_[x].kind == TokKind::LParen && t_[x].match == y - 1)
                || (y - x == 3 && t_[x + 1].kind == TokKind::Dot);
            operands << (single ? r : u'(' + r + u')');
        }
        return d_.plusConcat(operands);
    }

    // The pattern after Like runs to the next clause word, And/Or, comma or closing parenthesis.
    int likePatternEnd(int a, int b) const
    {
        static const QSet<QString> stops = {
            QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
            QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
            QStringLiteral("WHEN"), QStringLiteral("END"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
            QStringLiteral("ESCAPE")};
        int j = a;
        while (j < b) {
            const Token& k = t_[j];
            // Steps over the whole group, so the comma in Left(A, 2) does not end the pattern.
            if (k.kind == TokKind::LParen) {
                j = k.match + 1;
                continue;
            }
            if (k.kind == TokKind::RParen || k.kind == TokKind::Comma || k.kind == TokKind::Semi
                || (k.kind == TokKind::Word && stops.contains(k.upper)))
                break;
            ++j;
        }
        return j;
    }

    // Renders an expression token by token. Groups and function arguments go back to renderRange,
    // so commas, conditions and subqueries inside them follow the same rules, and i then moves to
    // the closing parenthesis.
    QString renderPlain(int a, int b)
    {
        QString out;
        for (int i = a; i < b; ++i) {
            if (flags_[i] & Skip)
                continue;
            const Token& k = t_[i];
            QString piece;
            switch (k.kind) {
            case TokKind::LParen:
                piece = u'(' + renderRange(i + 1, k.match) + u')';
                i = k.match;
                break;
            case TokKind::Word:
                // A name after Into that is followed by a parenthesis is a table with its column
                // list, and must not be mapped as a function.
                if (i + 1 < b && t_[i + 1].kind == TokKind::LParen && !(i > 0 && t_[i - 1].is(u"INTO"))) {
                    const QString mapped = d_.functionName(k.upper);
                    const int close = t_[i + 1].match;
                    // An empty mapping keeps the function name as written.
                    piece = (mapped.isEmpty() ? k.text : mapped) + u'(' + renderRange(i + 2, close) + u')';
                    i = close;
                } else if (k.upper == u"TRUE" || k.upper == u"FALSE") {
                    piece = d_.boolLiteral(k.upper == u"TRUE");
                } else if (k.upper == u"MOD") {
                    piece = QStringLiteral("%");
                } else {
                    piece = k.text;
                }
                break;
            case TokKind::Ident:
                piece = d_.quoteIdentifier(k.text);
                break;
            case TokKind::String: {
                std::optional<QDateTime> when;
                // Read day first: '05/03/2024' becomes 5 March. If the text is no date, when stays
                // empty and the string is written unchanged.
                if (flags_[i] & AsDate)
                    when = parseJetDate(k.text, true);
                piece = when ? d_.dateLiteral(*when) : d_.stringLiteral(k.text);
                break;
            }
            case TokKind::Date: {
                // Unlike a marked string, a date between # signs has no fallback, so unreadable
                // content is an error.
                const auto when = parseJetDate(k.text);
                if (!when)
                    syntaxError(QStringLiteral("data #%1# non valida").arg(k.text), sql_);
                piece = d_.dateLiteral(*when);
                break;
            }
            case TokKind::Param:
                piece = d_.parameter(k.match);
                break;
            default:
                piece = k.text;
                break;
            }
            append(out, piece);
        }
        return out;
    }

    const QString& sql_;
    std::vector<Token> t_;
    std::vector<unsigned char> flags_;
    const Dialect& d_;
    const SchemaInfo* schema_;
    QStringList tables_;
    QHash<QString, QString> aliases_;
    bool cacheable_ = true;
};

} // namespace

// Throws DbError on malformed text. With a null schema no column kinds are known: strings compared
// with columns stay strings, and + joins text only when one of its terms is a quoted string.
Translation translateJet(const QString& jetSql, const Dialect& dialect, const SchemaInfo* schema)
{
    return Translator(jetSql, tokenizeJet(jetSql), dialect, schema).run();
}

// ---------------------------------------------------------------------------------------------
// DDL

namespace {

// Reads a statement from left to right with p_ as the cursor. accept moves on only when the word
// matches, while expect, expectKind and name throw when they do not find what they need.
class DdlParser {
public:
    explicit DdlParser(const QString& sql) : sql_(sql), t_(tokenizeJet(sql))
    {
        while (!t_.empty() && t_.back().kind == TokKind::Semi)
            t_.pop_back();
    }

    std::optional<DdlCommand> run()
    {
        if (t_.size() < 2)
            return std::nullopt;
        DdlCommand c;
        if (accept(u"CREATE")) {
            if (accept(u"TABLE")) {
                c.op = DdlCommand::Op::CreateTable;
                if (accept(u"IF")) {
                    expect(u"NOT");
                    expect(u"EXISTS");
                    c.ifNotExists = true;
                }
                c.table = name();
                // Create Table T without a body is accepted and yields no columns.
                if (atEnd())
                    return c;
                tableBody(c);
                return finish(c);
            }
            const bool unique = accept(u"UNIQUE");
            if (accept(u"INDEX")) {
                c.op = DdlCommand::Op::CreateIndex;
                c.index.unique = unique;
                c.index.name = name();
                expect(u"ON");
                c.index.table = c.table = name();
                expectKind(TokKind::LParen);
                for (;;) {
                    c.index.columns << name();
                    if (!accept(u"ASC"))
                        accept(u"DESC");
                    if (peekKind(TokKind::Comma)) {
                        ++p_;
                        continue;
                    }
                    expectKind(TokKind::RParen);
                    break;
                }
                return finish(c);
            }
            return std::nullopt;
        }
        if (accept(u"DROP")) {
            if (accept(u"TABLE")) {
                c.op = DdlCommand::Op::DropTable;
                c.table = name();
                return finish(c);
            }
            if (accept(u"INDEX")) {
                c.op = DdlCommand::Op::DropIndex;
                c.index.name = name();
                // The table is optional: without ON, index.table stays empty.
                if (accept(u"ON"))
                    c.index.table = c.table = name();
                return finish(c);
            }
            return std::nullopt;
        }
        if (accept(u"ALTER")) {
            // From this point there is no way back to nullopt: an ALTER that does not continue in
            // a known way throws.
            expect(u"TABLE");
            c.table = name();
            if (accept(u"ADD")) {
                accept(u"COLUMN");
                c.op = DdlCommand::Op::AddColumn;
                // The definition may use all the remaining tokens, so one statement adds one
                // column.
                c.columns.push_back(columnDef(int(t_.size())));
            } else if (accept(u"ALTER")) {
                accept(u"COLUMN");
                c.op = DdlCommand::Op::AlterColumn;
                c.columns.push_back(columnDef(int(t_.size())));
            } else if (accept(u"DROP")) {
                accept(u"COLUMN");
                c.op = DdlCommand::Op::DropColumn;
                c.column = name();
            } else {
                fail(QStringLiteral("ALTER TABLE non riconosciuto"));
            }
            return finish(c);
        }
        return std::nullopt;
    }

private:
    [[noreturn]] void fail(const QString& what) const { syntaxError(what, sql_); }
    bool atEnd() const { return p_ >= int(t_.size()); }
    bool accept(const char16_t* kw)
    {
        if (!atEnd() && t_[p_].is(kw)) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(const char16_t* kw)
    {
        if (!accept(kw))
            fail(QStringLiteral("atteso %1").arg(QString::fromUtf16(kw)));
    }
    bool peekKind(TokKind k) const { return !atEnd() && t_[p_].kind == k; }
    void expectKind(TokKind k)
    {
        if (!peekKind(k))
            fail(QStringLiteral("simbolo inatteso"));
        ++p_;
    }
    QString name()
    {
        if (atEnd() || !(t_[p_].kind == TokKind::Word || t_[p_].kind == TokKind::Ident))
            fail(QStringLiteral("atteso un nome"));
        return t_[p_++].text;
    }
    // Fails when tokens are left over, so a statement that was read only in part is not returned
    // as complete.
    std::optional<DdlCommand> finish(DdlCommand& c)
    {
        if (!atEnd())
            fail(QStringLiteral("testo in più dopo l'istruzione"));
        return std::move(c);
    }

    // Reads the items between the parentheses. end is the comma or closing parenthesis after the
    // current item, found by jumping over inner groups, so a comma inside a type's (10, 2) does
    // not split the column.
    void tableBody(DdlCommand& c)
    {
        expectKind(TokKind::LParen);
        const int close = t_[p_ - 1].match;
        while (p_ < close) {
            int end = p_;
            while (end < close && t_[end].kind != TokKind::Comma) {
                if (t_[end].kind == TokKind::LParen)
                    end = t_[end].match;
                ++end;
            }
            if (t_[p_].is(u"CONSTRAINT") || t_[p_].is(u"PRIMARY")) {
                if (accept(u"CONSTRAINT"))
                    name();
                expect(u"PRIMARY");
                expect(u"KEY");
                expectKind(TokKind::LParen);
                const QString key = name();
                expectKind(TokKind::RParen);
                // Searches the columns read so far, so the constraint must come after its column.
                // Names are compared without regard to case, and the column's kind is not changed
                // here.
                for (ColumnDef& col : c.columns)
                    if (col.name.compare(key, Qt::CaseInsensitive) == 0)
                        col.primaryKey = true;
            } else {
                c.columns.push_back(columnDef(end));
            }
            // Catches an item that stopped before its end as well as one that read beyond it.
            if (p_ != end)
                fail(QStringLiteral("definizione di colonna non riconosciuta"));
            if (p_ < close)
                ++p_;
        }
        p_ = close + 1;
    }

    // Reads the value after DEFAULT. The column's kind matters for quoted strings: in a DateTime
    // column '05/03/2024' becomes the date 5 March, while text that is no date is kept as text.
    Value literal(ColumnKind kind)
    {
        if (atEnd())
            fail(QStringLiteral("valore predefinito mancante"));
        bool negative = false;
        if (t_[p_].kind == TokKind::Op && (t_[p_].text == u"-" || t_[p_].text == u"+")) {
            negative = t_[p_].text == u"-";
            ++p_;
        }
        const Token& k = t_[p_++];
        switch (k.kind) {
        case TokKind::String:
            if (kind == ColumnKind::DateTime)
                if (auto d = parseJetDate(k.text, true))
                    return Value(*d);
            return Value(k.text);
        case TokKind::Date:
            if (auto d = parseJetDate(k.text))
                return Value(*d);
            fail(QStringLiteral("data non valida"));
        case TokKind::Number:
            // A point or an exponent makes the default a double, as in 1.5 or 1e3; other numbers
            // become 64-bit integers.
            if (k.text.contains(u'.') || k.text.contains(u'e', Qt::CaseInsensitive))
                return Value((negative ? -1 : 1) * k.text.toDouble());
            return Value((negative ? -1 : 1) * k.text.toLongLong());
        case TokKind::Word:
            if (k.upper == u"TRUE" || k.upper == u"FALSE")
                return Value(k.upper == u"TRUE");
            if (k.upper == u"NULL")
                return Value::null();
            break;
        default:
            break;
        }
        fail(QStringLiteral("valore predefinito non valido"));
    }

    // Reads the name, the type and an optional size, then the clauses in whatever order they come
    // until end. end is the limit of this item, which in a table body lies before the end of the
    // statement.
    ColumnDef columnDef(int end)
    {
        ColumnDef col;
        col.name = name();
        if (p_ >= end || t_[p_].kind != TokKind::Word)
            fail(QStringLiteral("tipo mancante per la colonna %1").arg(col.name));
        const QString type = t_[p_++].upper;
        const auto kind = kindFromTypeName(type);
        if (!kind)
            fail(QStringLiteral("tipo %1 sconosciuto").arg(type));
        col.kind = *kind;
        // A length in parentheses replaces 255, so TEXT(30) gives 30. For other kinds the
        // parentheses are read and their content is ignored.
        if (col.kind == ColumnKind::Text)
            col.size = 255;
        if (p_ < end && t_[p_].kind == TokKind::LParen) {
            const int close = t_[p_].match;
            if (close - p_ >= 2 && t_[p_ + 1].kind == TokKind::Number && col.kind == ColumnKind::Text)
                col.size = t_[p_ + 1].text.toInt();
            p_ = close + 1;
        }
        while (p_ < end) {
            if (accept(u"WITH")) {
                if (!accept(u"COMPRESSION") && !accept(u"COMP"))
                    fail(QStringLiteral("WITH non riconosciuto"));
            } else if (accept(u"NOT")) {
                expect(u"NULL");
                col.notNull = true;
            } else if (accept(u"NULL")) {
            } else if (accept(u"DEFAULT")) {
                col.defaultValue = literal(col.kind);
            } else if (accept(u"CONSTRAINT")) {
                // The constraint's name is dropped. The PRIMARY KEY that may follow is read by the
                // next turn of the loop.
                name();
            } else if (accept(u"PRIMARY")) {
                expect(u"KEY");
                col.primaryKey = true;
                // In SQLite an INTEGER PRIMARY KEY numbers itself, and this gives the same result.
                // LONG and SHORT keys are included, because they share ColumnKind::Integer.
                if (col.kind == ColumnKind::Integer)
                    col.kind = ColumnKind::AutoIncrement;
            } else if (accept(u"AUTOINCREMENT")) {
                col.kind = ColumnKind::AutoIncrement;
            } else if (accept(u"COLLATE")) {
                name();
            } else {
                fail(QStringLiteral("clausola %1 non riconosciuta").arg(t_[p_].text));
            }
        }
        // Clears the length left by a Text type whose kind was changed by the AUTOINCREMENT
        // clause.
        if (col.kind == ColumnKind::AutoIncrement)
            col.size = 0;
        return col;
    }

    const QString& sql_;
    std::vector<Token> t_;
    int p_ = 0;
};

} // namespace

std::optional<DdlCommand> parseJetDdl(const QString& jetSql)
{
    return DdlParser(jetSql).run();
}

// Recognises a query on one table, or a bare table name, and returns its parts untranslated.
// Joins, several tables, Distinct, Top, Group By, Having and Union give nullopt.
std::optional<OneTableSelect> parseOneTableSelect(const QString& jetSql)
{
    std::vector<Token> t = tokenizeJet(jetSql);
    while (!t.empty() && t.back().kind == TokKind::Semi)
        t.pop_back();
    if (t.size() == 1 && isName(t[0]))
        return OneTableSelect{t[0].text, QString(), QStringLiteral("*"), QString()};
    if (t.size() < 4 || !t[0].is(u"SELECT"))
        return std::nullopt;
    const int n = int(t.size());
    int from = -1;
    for (int i = 1; i < n; ++i) {
        // Jumps over subqueries in the select list, so that their From is not taken for the outer
        // one.
        if (t[i].kind == TokKind::LParen)
            i = t[i].match;
        else if (t[i].is(u"FROM")) {
            from = i;
            break;
        } else if (t[i].is(u"DISTINCT") || t[i].is(u"DISTINCTROW") || t[i].is(u"TOP"))
            return std::nullopt;
    }
    if (from < 0 || from + 1 >= n || !isName(t[from + 1]))
        return std::nullopt;
    OneTableSelect r;
    r.table = t[from + 1].text;
    // Sliced from the source text, not rebuilt from tokens, so spelling and quoting are kept. For
    // Select A, B From T Where A > 1 the list is A, B and the tail is Where A > 1.
    r.selectList = jetSql.mid(t[1].pos, t[from - 1].end - t[1].pos);
    int k = from + 2;
    if (k < n && t[k].is(u"AS"))
        ++k;
    if (k < n && isName(t[k]))
        r.alias = t[k++].text;
    if (k < n) {
        // A comma or a join word after the table also ends here, which keeps queries on several
        // tables out.
        if (!(t[k].is(u"WHERE") || t[k].is(u"ORDER")))
            return std::nullopt;
        // Looks at tokens inside parentheses too, so a Group By in a subquery of the Where also
        // gives nullopt.
        for (int i = k; i < n; ++i)
            if (t[i].is(u"GROUP") || t[i].is(u"UNION") || t[i].is(u"HAVING"))
                return std::nullopt;
        r.tail = jetSql.mid(t[k].pos, t[n - 1].end - t[k].pos);
    }
    return r;
}

} // namespace fx::db
