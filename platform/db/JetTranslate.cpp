/*
 * Turns one Jet statement into the SQL text of a given dialect, and separately splits a simple
 * one-table Select into slices of its own text. A translation first rearranges the token vector,
 * then marks tokens in an array of flags parallel to it, then renders ranges of tokens
 * recursively, going down one level at a parenthesis. The rearranging has to come first because
 * flags and partner indexes are positions in the vector. Tables are collected before the marking
 * passes ask for column kinds, and Set assignments are marked before comparisons are examined.
 * What the schema could not answer ends up in the cacheable mark of the result.
 */
#include "platform/db/JetTranslate.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace fx::db {

namespace {

bool isComparison(const Token& t)
{
    if (t.kind != TokKind::Op)
        return false;
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return ops.contains(t.text);
}

// Partner indexes are positions in the vector, so they go stale whenever tokens are moved or
// inserted, and this must run after such a change. The parentheses must balance, since open.back()
// is read unchecked. The match of a Param is left alone: it is the parameter's position in the
// original text and must survive the move.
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

// The offsets are 0, so such a token must not be used to slice the statement text. The upper-cased
// form is filled in for words because Token::is() compares with it.
Token synthetic(TokKind k, const QString& text)
{
    Token t{k, text, k == TokKind::Word ? text.toUpper() : QString(), -1, 0, 0};
    return t;
}

// EngineTruth: a True or False compared with a truth value, written as the engine's own.
enum Flag : unsigned char { None = 0, Skip = 1, TrueEq = 2, TrueNe = 4, AsDate = 8, Assign = 16, EngineTruth = 32 };

// True or False; on every comparison and call, so the length is tested first.
bool isTruthLiteral(const Token& t)
{
    if (t.kind != TokKind::Word)
        return false;
    const qsizetype n = t.upper.size();
    return (n == 4 && t.upper == QLatin1StringView("TRUE")) || (n == 5 && t.upper == QLatin1StringView("FALSE"));
}

// Serves one statement: run() changes the tokens in place and is meant to be called once.
class Translator {
public:
    Translator(const QString& sql, std::vector<Token> tokens, const Dialect& d, const SchemaInfo* s)
        : sql_(sql), t_(std::move(tokens)), d_(d), schema_(s)
    {
    }

    Translation run()
    {
        while (!t_.empty() && t_.back().kind == TokKind::Semi) t_.pop_back();
        // The passes below read t_[0] unchecked, so a statement that was empty or held just
        // semicolons has to end here.
        if (t_.empty())
            throwJetSyntaxError(QStringLiteral("istruzione vuota"), sql_);
        // Both rewrites change the number and order of tokens, so they come before flags_ is
        // sized. A flag set earlier would end up on another token.
        rewriteUpdateJoin();
        inlineHavingAliases();
        flags_.assign(t_.size(), None);
        // Fills the table and alias lists that kindOf() searches, so it precedes the marking
        // passes that look up column kinds.
        collectTables();
        // Has to precede markComparisons(), which recognises an assignment's = by the Assign flag
        // set here.
        markSetClause();
        markInsertValues();
        markComparisons();
        markDeleteStar();
        Translation r;
        r.sql = renderRange(0, int(t_.size()));
        // Read after rendering, because isTextTerm() still looks up column kinds during
        // renderRange() and can clear the mark.
        r.cacheable = cacheable_;
        return r;
    }

private:
    // Jumping to the partner of an opening parenthesis hides the keywords of subqueries: in
    // "Select (Select 1 From A) From B" the search from index 1 for From finds the one before B.
    // Returns -1 when the range has none.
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
        // The search stops at Set, so a Join inside the assigned values or the Where clause does
        // not trigger the rewrite.
        const int join = set < 0 ? -1 : depthZeroFind(1, set, u"JOIN");
        if (join < 0)
            return;
        int targetEnd = join;
        // Steps back over the join words, so that the range from 1 to targetEnd holds just the
        // table and its alias.
        while (
            targetEnd > 1 && (t_[targetEnd - 1].is(u"INNER") || t_[targetEnd - 1].is(u"LEFT") || t_[targetEnd - 1].is(u"OUTER")))
            --targetEnd;
        const int on = depthZeroFind(join + 1, set, u"ON");
        if (on < 0)
            throwJetSyntaxError(QStringLiteral("Update con Join senza ON"), sql_);
        const int where = depthZeroFind(set + 1, n, u"WHERE");
        std::vector<Token> r;
        auto copy = [&](int a, int b) {
            for (int i = a; i < b; ++i) r.push_back(t_[i]);
        };
        // Writes "A a" and "A As a" alike as "A AS a"; a table without an alias is copied as it
        // is.
        auto tableWithAlias = [&](int a, int b) {
            r.push_back(t_[a]);
            if (b - a >= 2) {
                r.push_back(synthetic(TokKind::Word, QStringLiteral("AS")));
                copy(t_[a + 1].is(u"AS") ? a + 2 : a + 1, b);
            }
        };
        r.push_back(t_[0]);
        tableWithAlias(1, targetEnd);
        r.push_back(t_[set]);
        copy(set + 1, where < 0 ? n : where);
        r.push_back(synthetic(TokKind::Word, QStringLiteral("FROM")));
        tableWithAlias(join + 1, on);
        r.push_back(synthetic(TokKind::Word, QStringLiteral("WHERE")));
        // Both conditions get their own parentheses because And binds tighter than Or: "x Or y"
        // joined with "z" must become (x Or y) And (z), not x Or (y And z).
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
        // The clauses have changed places and the new parentheses have no partner yet.
        rematch(t_);
    }

    // Jet lets Having name a select-list alias ("Count(*) as N ... Having N >= 3"); the
    // standard, and PostgreSQL, want the expression: each such name becomes (expression).
    void inlineHavingAliases()
    {
        // In "Select City, Count(*) As N From T Group By City Having N >= 3" the alias N stands
        // for the tokens of Count(*), so the clause becomes "Having (Count(*)) >= 3".
        if (!t_[0].is(u"SELECT"))
            return;
        const int n = int(t_.size());
        const int from = depthZeroFind(1, n, u"FROM");
        const int having = depthZeroFind(1, n, u"HAVING");
        if (from < 0 || having < 0)
            return;
        QHash<QString, std::pair<int, int>> aliases;
        int item = 1;
        // Runs up to and including From, which closes the last item as a comma closes the others.
        // Commas within parentheses are jumped over, so the arguments of a call do not split an
        // item.
        for (int i = 1; i <= from; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (t_[i].kind != TokKind::Comma && i != from)
                continue;
            // An aliased item needs three tokens or more: an expression, As and the name. The
            // stored range ends before As. A repeated alias replaces the earlier one.
            if (i - item >= 3 && t_[i - 2].is(u"AS") && (t_[i - 1].kind == TokKind::Word || t_[i - 1].kind == TokKind::Ident))
                aliases.insert(t_[i - 1].text.toUpper(), {item, i - 2});
            item = i + 1;
        }
        if (aliases.isEmpty())
            return;
        // From Order on names are copied unchanged, since sorting by an alias is standard SQL.
        int end = depthZeroFind(having + 1, n, u"ORDER");
        if (end < 0)
            end = n;
        std::vector<Token> r(t_.begin(), t_.begin() + having + 1);
        for (int i = having + 1; i < n; ++i) {
            const Token& k = t_[i];
            const bool name = k.kind == TokKind::Word || k.kind == TokKind::Ident;
            const auto a = name && i < end ? aliases.constFind(k.text.toUpper()) : aliases.constEnd();
            // A name next to a dot is part of a qualified reference and a name before a
            // parenthesis is a call, so neither is taken for an alias.
            if (a == aliases.constEnd() || t_[i - 1].kind == TokKind::Dot
                || (i + 1 < n && (t_[i + 1].kind == TokKind::LParen || t_[i + 1].kind == TokKind::Dot))) {
                r.push_back(k);
                continue;
            }
            // The parentheses keep the expression whole inside a larger one: with N standing for a
            // + b, N * 2 becomes (a + b) * 2. The inserted tokens are not searched for aliases
            // again.
            r.push_back(synthetic(TokKind::LParen, QStringLiteral("(")));
            for (int j = a->first; j < a->second; ++j) r.push_back(t_[j]);
            r.push_back(synthetic(TokKind::RParen, QStringLiteral(")")));
        }
        t_ = std::move(r);
        rematch(t_);
    }

    // Walks the tokens of subqueries too, without keeping scopes: an alias defined anywhere is
    // known in the whole statement.
    void collectTables()
    {
        const int n = int(t_.size());
        for (int i = 0; i < n; ++i) {
            const Token& k = t_[i];
            if (!(k.is(u"FROM") || k.is(u"JOIN") || k.is(u"INTO") || (i == 0 && k.is(u"UPDATE"))))
                continue;
            // Passes the opening parentheses of nested joins, as in "From (A Inner Join B". If a
            // subquery follows instead, its Select is a keyword and isJetName() refuses it.
            int j = i + 1;
            while (j < n && t_[j].kind == TokKind::LParen) ++j;
            if (j >= n || !isJetName(t_[j]))
                continue;
            const QString table = t_[j].text;
            tables_.push_back(table);
            int a = j + 1;
            if (a < n && t_[a].is(u"AS"))
                ++a;
            // A word followed by a parenthesis is not taken for an alias.
            if (a < n && isJetName(t_[a]) && !(a + 1 < n && t_[a + 1].kind == TokKind::LParen))
                aliases_.insert(t_[a].text.toUpper(), table);
        }
    }

    // Column reference over tokens [a, b): "Col", "[Col]", "t.Col".
    bool columnRef(int a, int b, QString& qualifier, QString& column) const
    {
        // Just two shapes count, one name or name, dot, name. For a longer expression it returns
        // false and leaves both outputs untouched.
        if (b - a == 1 && isJetName(t_[a])) {
            qualifier.clear();
            column = t_[a].text;
            return true;
        }
        if (b - a == 3 && isJetName(t_[a]) && t_[a + 1].kind == TokKind::Dot && isJetName(t_[a + 2])) {
            qualifier = t_[a].text;
            column = t_[a + 2].text;
            return true;
        }
        return false;
    }

    // The kind is empty without a schema, for an expression that is not a plain column, and for a
    // table or column the schema cannot resolve. Callers then treat the value as having no special
    // kind.
    std::optional<ColumnKind> kindOf(int a, int b)
    {
        QString q, c;
        if (!schema_ || !columnRef(a, b, q, c))
            return std::nullopt;
        auto lookup = [&](const QString& table) -> std::optional<ColumnKind> {
            // The answer could differ once the schema knows the table, so the translation made
            // without it is marked as not cacheable.
            if (!schema_->knowsTable(table)) {
                cacheable_ = false;
                return std::nullopt;
            }
            return schema_->columnKind(table, c);
        };
        // A qualifier may be an alias or the table name itself, so one that is not among the
        // aliases is looked up as a table.
        if (!q.isEmpty())
            return lookup(aliases_.value(q.toUpper(), q));
        // Without a qualifier the tables are tried in the order they appear in the statement, and
        // the first that gives a kind wins.
        for (const QString& table : tables_)
            if (auto k = lookup(table))
                return k;
        return std::nullopt;
    }

    // Extent of the operand that ends just before index i (a column reference at most).
    int refStartBefore(int i) const
    {
        // With T, dot, D and = at indexes 4 to 7, the call for 7 returns 4. For a plain D before
        // the operator it returns the index just before.
        if (i >= 3 && t_[i - 2].kind == TokKind::Dot && isJetName(t_[i - 1]) && isJetName(t_[i - 3]))
            return i - 3;
        return i - 1;
    }

    bool endsOperand(int i) const // the token after a single-token operand at i-1 closes it
    {
        return i >= int(t_.size()) || isBoundary(i);
    }

    // This just marks the string. Whether its content is a date is found out in renderPlain(),
    // where text that does not parse stays an ordinary string.
    void markDateText(int stringIndex, std::optional<ColumnKind> kind)
    {
        if (kind == ColumnKind::DateTime && t_[stringIndex].kind == TokKind::String)
            flags_[stringIndex] |= AsDate;
    }

    void markSetClause()
    {
        if (!t_[0].is(u"UPDATE"))
            return;
        const int n = int(t_.size());
        const int set = depthZeroFind(1, n, u"SET");
        if (set < 0)
            return;
        int end = n;
        // The nearer of the two keywords ends the assignments. From can come first here because
        // rewriteUpdateJoin() puts it between Set and Where.
        for (const char16_t* kw : {u"WHERE", u"FROM"}) {
            const int k = depthZeroFind(set + 1, n, kw);
            if (k >= 0 && k < end)
                end = k;
        }
        int p = set + 1;
        while (p < end) {
            int eq = p;
            while (eq < end && !(t_[eq].kind == TokKind::Op && t_[eq].text == u"=")) ++eq;
            if (eq >= end)
                break;
            // Without this mark "Set Flag = True" would be read as a comparison and turned into a
            // truth test.
            flags_[eq] |= Assign;
            int valueEnd = eq + 1;
            // Commas within parentheses belong to the value, so in "A = f(1, 2), B = 3" the first
            // value ends at the second comma.
            while (valueEnd < end && t_[valueEnd].kind != TokKind::Comma) {
                if (t_[valueEnd].kind == TokKind::LParen)
                    valueEnd = t_[valueEnd].match;
                ++valueEnd;
            }
            QString q, c;
            if (columnRef(p, eq, q, c)) {
                // Drops the qualifier, giving "Col = 1" for "t.Col = 1": PostgreSQL does not
                // accept a table alias before the column being assigned. The tokens stay in place,
                // so kindOf() can still use the qualifier.
                if (!q.isEmpty())
                    flags_[p] |= Skip, flags_[p + 1] |= Skip;
                // A value of one token is the whole value. A string that is part of a longer
                // expression keeps its text form.
                if (valueEnd == eq + 2)
                    markDateText(eq + 1, kindOf(p, eq));
            }
            p = valueEnd + 1;
        }
    }

    // The last part is added even when it is empty, so an empty range gives one empty part and not
    // none.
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

    // For "Insert Into T (Id, D) Values (1, '05/03/2024')", with D a DateTime column, the second
    // pair marks the string, which is later rendered as the dialect's literal for 5 March 2024.
    void markInsertValues()
    {
        if (!t_[0].is(u"INSERT") || t_.size() < 4 || !t_[1].is(u"INTO") || !isJetName(t_[2]) || t_[3].kind != TokKind::LParen)
            return;
        const int colsEnd = t_[3].match;
        if (colsEnd + 2 >= int(t_.size()) || !t_[colsEnd + 1].is(u"VALUES") || t_[colsEnd + 2].kind != TokKind::LParen)
            return;
        std::vector<std::pair<int, int>> cols, vals;
        splitCommas(4, colsEnd, cols);
        const int vOpen = colsEnd + 2;
        splitCommas(vOpen + 1, t_[vOpen].match, vals);
        // Columns and values are paired by position, and the shorter list ends the pairing.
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

    void markComparisons()
    {
        const int n = int(t_.size());
        // The bounds leave a token on both sides of i, so t_[i - 1] and t_[i + 1] can be read
        // without tests.
        for (int i = 1; i + 1 < n; ++i) {
            const Token& op = t_[i];
            if (isComparison(op) && !(flags_[i] & Assign)) {
                const bool eq = op.text == u"=" || op.text == u"==";
                const bool ne = op.text == u"<>" || op.text == u"!=";
                // When nothing gets marked, the date tests below still see the comparison.
                if ((eq || ne) && (isTruthLiteral(t_[i + 1]) || isTruthLiteral(t_[i - 1])) && markTrueOrFalse(i, eq))
                    continue;
                // The string must be the whole right operand: in "D = '05/' & x" the token after
                // it is no boundary, so it stays text.
                if (t_[i + 1].kind == TokKind::String && endsOperand(i + 2))
                    markDateText(i + 1, kindOf(refStartBefore(i), i));
                else if (t_[i - 1].kind == TokKind::String && (i < 2 || isBoundary(i - 2))) {
                    // The column is on the right here, as in '05/03/2024' = D. Its reference ends
                    // at i + 2 when plain and at i + 4 when written t.D.
                    int e = i + 2;
                    if (e + 1 < n && t_[i + 2].kind == TokKind::Dot)
                        e = i + 4;
                    if (endsOperand(e))
                        markDateText(i - 1, kindOf(i + 1, e));
                }
            } else if (t_[i + 1].kind == TokKind::LParen && isTruthLiteral(t_[i + 2]) && op.is(u"IN")) {
                markTruthList(i);
            } else if (op.is(u"BETWEEN") && i + 3 < n && t_[i + 1].kind == TokKind::String && t_[i + 2].is(u"AND")
                && t_[i + 3].kind == TokKind::String) {
                // One lookup serves both bounds, since both are compared with the same column.
                const auto k = kindOf(refStartBefore(i), i);
                markDateText(i + 1, k);
                markDateText(i + 3, k);
            }
        }
    }

    // The tokens [a, b) make a truth value at their top (a comparison, Like, Is, In, Between,
    // Exists, Not, And, Or; not one inside a call, a subquery or a Case): Jet's -1/0, the
    // engine's own truth value once translated, unlike a yes/no column.
    bool truthExpr(int a, int b) const
    {
        // A subquery gives the value it selects, so a comparison in its Where clause does not make
        // it a truth value.
        if (a >= b || t_[a].is(u"SELECT"))
            return false;
        if (t_[a].kind == TokKind::LParen && t_[a].match == b - 1)
            return truthExpr(a + 1, b - 1);
        // Counts the open Case blocks: in "Case When a = 1 Then 5 End" the comparison chooses a
        // result and is not itself the result. The content of inner parentheses is jumped over for
        // the same reason.
        int cases = 0;
        for (int j = a; j < b; ++j) {
            const Token& k = t_[j];
            if (k.kind == TokKind::LParen) {
                j = k.match;
            } else if (k.is(u"CASE")) {
                ++cases;
            } else if (k.is(u"END")) {
                --cases;
            } else if (cases == 0
                && (isComparison(k) || k.is(u"LIKE") || k.is(u"IS") || k.is(u"IN") || k.is(u"BETWEEN") || k.is(u"EXISTS")
                    || k.is(u"NOT") || isLogical(k))) {
                return true;
            }
        }
        return false;
    }

    // The operand that ends just before t_[i] is a truth value: a parenthesis that holds one
    // (not a call's), or a Like whose pattern (and escape clause) ends there.
    bool truthBefore(int i) const
    {
        if (i < 1)
            return false;
        if (t_[i - 1].kind == TokKind::RParen) {
            const int open = t_[i - 1].match;
            // In "f(a = 1) = True" the parentheses hold an argument, and what f returns is
            // unknown, so they are not taken as a truth value.
            const bool call = open > 0 && (t_[open - 1].kind == TokKind::Ident || isJetName(t_[open - 1]));
            if (!call && truthExpr(open + 1, i - 1))
                return true;
        }
        const int n = int(t_.size());
        // Looks backwards for a Like whose pattern reaches exactly to i. For "a Like 'x*' = True"
        // with i at the =, the walk passes the string, meets Like, and likePatternEnd() gives i.
        for (int j = i - 1; j >= 0; --j) {
            const Token& k = t_[j];
            if (k.kind == TokKind::RParen) {
                j = k.match;
                continue;
            }
            if (k.is(u"END")) {
                // A Case can be a term of the pattern, and its When and Then would stop the walk
                // as keywords, so the whole block is jumped over.
                j = caseStartBefore(j);
                if (j < 0)
                    return false;
                continue;
            }
            if (k.is(u"LIKE")) {
                int end = likePatternEnd(t_, j + 1, n);
                // The escape clause takes two tokens, the word and its character; the limit keeps
                // the index within the statement when the character is absent.
                if (end < n && t_[end].is(u"ESCAPE"))
                    end = std::min(end + 2, n);
                return end == i;
            }
            // A pattern holds no comparison, separator or other keyword; the escape clause follows it.
            if (k.kind == TokKind::LParen || k.kind == TokKind::Comma || k.kind == TokKind::Semi || isComparison(k)
                || (k.kind == TokKind::Word && isJetKeyword(k.upper) && k.upper != u"ESCAPE"))
                return false;
        }
        return false;
    }

    // The = or <> at t_[i] with True or False on a side: the engine's TRUE / FALSE beside a
    // truth value, "= True" / "<> True" a test that also takes a stored 1 beside anything else.
    // Off the common path, so kept out of the loop. False when it marked nothing.
    Q_NEVER_INLINE bool markTrueOrFalse(int i, bool eq)
    {
        if (isTruthLiteral(t_[i + 1]) && endsOperand(i + 2)) {
            // For "(a = 1) = True" the operator is kept and True is written as the engine's own
            // word, because the left side is already the engine's truth value.
            if (truthBefore(i)) {
                flags_[i + 1] |= EngineTruth;
                return true;
            }
            // For "Flag = True" the operator's place is taken by the dialect's test and the
            // literal is dropped. False beside such a value is left unmarked, and renderPlain()
            // writes it with boolLiteral().
            if (t_[i + 1].upper == u"TRUE") {
                flags_[i] |= eq ? TrueEq : TrueNe;
                flags_[i + 1] |= Skip;
                return true;
            }
            return false;
        }
        // True = (a comparison)
        if (t_[i + 1].kind == TokKind::LParen && isTruthLiteral(t_[i - 1]) && (i < 2 || operandStartsAfter(i - 2))
            && endsOperand(t_[i + 1].match + 1) && truthExpr(i + 2, t_[i + 1].match)) {
            // Handles the mirrored form "True = (a = 1)". The right side has to be one parenthesis
            // holding a truth value.
            flags_[i - 1] |= EngineTruth;
            return true;
        }
        return false;
    }

    // The True and False of the list after the In at t_[in], when a truth value is before it.
    Q_NEVER_INLINE void markTruthList(int in)
    {
        // With "x Not In (...)" the operand ends before Not, so the test is made there.
        if (!truthBefore(t_[in - 1].is(u"NOT") ? in - 1 : in))
            return;
        const int close = t_[in + 1].match;
        // Elements and separators alternate, hence the step of two. The first element that is not
        // a lone True or False ends the marking, and those before it keep their mark.
        for (int j = in + 2; j + 1 <= close; j += 2) {
            if (!isTruthLiteral(t_[j]) || !(t_[j + 1].kind == TokKind::Comma || j + 1 == close))
                break;
            flags_[j] |= EngineTruth;
        }
    }

    // A whole operand starts after t_[i] (a keyword but End, a comma, a parenthesis opened).
    bool operandStartsAfter(int i) const
    {
        const Token& k = t_[i];
        return k.kind == TokKind::LParen || k.kind == TokKind::Comma
            || (k.kind == TokKind::Word && isJetKeyword(k.upper) && k.upper != u"END");
    }

    // The Case of the End at t_[end], at the same depth of parentheses; -1 when there is none.
    int caseStartBefore(int end) const
    {
        // Starts on the End itself, so depth is 1 after the first step. For an outer End closing a
        // nested Case it goes 1, 2, 1, 0 and stops at the outer Case. An opening parenthesis on
        // the way means the block does not begin at this depth.
        int depth = 0;
        for (int j = end; j >= 0; --j) {
            const Token& k = t_[j];
            if (k.kind == TokKind::RParen)
                j = k.match;
            else if (k.kind == TokKind::LParen)
                return -1;
            else if (k.is(u"END"))
                ++depth;
            else if (k.is(u"CASE") && --depth == 0)
                return j;
        }
        return -1;
    }

    // Turns "Delete * From T" into "Delete From T" by hiding what stands between the two words.
    // Without a From the index is -1 and the loop does not run.
    void markDeleteStar()
    {
        if (!t_[0].is(u"DELETE"))
            return;
        const int from = depthZeroFind(1, int(t_.size()), u"FROM");
        for (int i = 1; i < from; ++i) flags_[i] |= Skip;
    }

    // Boundaries cut a range into segments: comparisons, separators and keywords are written by
    // renderBoundary(), the expressions between them by renderSegment(). Arithmetic operators and
    // & are no boundaries, because a segment has to contain them whole.
    bool isBoundary(int i) const
    {
        const Token& k = t_[i];
        if (flags_[i] & Skip)
            return k.kind != TokKind::String; // a skipped True stays inside its segment
        switch (k.kind) {
        case TokKind::Comma:
        case TokKind::Semi:
            return true;
        case TokKind::Op:
            return isComparison(k);
        case TokKind::Word:
            if (!isJetKeyword(k.upper))
                return false;
            // Left and Right before a parenthesis are the text functions, as in Left(Name, 2), and
            // belong to the expression; otherwise they are join words.
            return !((k.upper == u"LEFT" || k.upper == u"RIGHT") && i + 1 < int(t_.size()) && t_[i + 1].kind == TokKind::LParen);
        default:
            return false;
        }
    }

    // An empty piece adds no space, so hidden tokens leave no gap in the text.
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

    // Handles one level of parentheses; renderPlain() calls it again for the content of inner
    // ones. A subquery therefore gets its own limit and its own order of nulls.
    QString renderRange(int lo, int hi)
    {
        long long limit = -1;
        // Finds the first Select at this level and its Top before anything is written, since the
        // two tokens have to be hidden from the loop below. For "Select Top 5 A From T" the 5 is
        // kept and goes into the limit clause at the very end.
        for (int i = lo; i < hi; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (t_[i].is(u"SELECT")) {
                int j = i + 1;
                while (j < hi && (t_[j].is(u"DISTINCT") || t_[j].is(u"DISTINCTROW") || t_[j].is(u"ALL"))) ++j;
                if (j + 1 < hi && t_[j].is(u"TOP") && t_[j + 1].kind == TokKind::Number) {
                    limit = t_[j + 1].text.toLongLong();
                    flags_[j] |= Skip;
                    flags_[j + 1] |= Skip;
                }
                break;
            }
        }
        QString out;
        int seg = lo;
        int prev = -1, prev2 = -1; // the two boundaries before the segment
        bool orderBy = false, directed = false;
        qsizetype notLikeOperand = -1; // where the operand of a Not Like starts in out
        auto flush = [&](int end) {
            const QString piece = renderSegment(seg, end);
            append(out, isCondition(prev, prev2, seg, end, hi) ? d_.condition(piece) : piece);
        };
        for (int i = lo; i < hi; ++i) {
            if (t_[i].kind == TokKind::LParen) {
                i = t_[i].match;
                continue;
            }
            if (isBoundary(i)) {
                // Remembers where the left operand is about to be written, in case a parenthesis
                // has to be put before it later.
                const qsizetype operand = out.size();
                flush(i);
                const Token& k = t_[i];
                // In "a Not Like p" the operand is written when Not is met, and the segment
                // between Not and Like is empty. The position is kept here so that Like can find
                // the start of a.
                if (k.is(u"NOT") && i + 1 < hi && t_[i + 1].is(u"LIKE"))
                    notLikeOperand = operand;
                // A sort item without a direction ends at the comma, so its nulls clause must be
                // written before it. In "Order By A, B Desc", A gets it here and B after Desc.
                if (orderBy && k.kind == TokKind::Comma && !directed)
                    append(out, d_.nullsOrder(false));
                const qsizetype likeOperand = i > lo && t_[i - 1].is(u"NOT") ? notLikeOperand : operand;
                append(out, renderBoundary(i));
                if (k.is(u"LIKE") && !d_.likeNoEscape().isEmpty()) {
                    const int end = likePatternEnd(t_, i + 1, hi);
                    // A statement that names its own escape character keeps it.
                    const bool ownEscape = end < hi && t_[end].is(u"ESCAPE");
                    const int after = ownEscape ? std::min(end + 2, hi) : end;
                    // The pattern is rendered as a range of its own so that the escape clause
                    // lands directly after it.
                    QString like = renderRange(i + 1, after) + (ownEscape ? QString() : d_.likeNoEscape());
                    // Jet reads comparisons from left to right; the engine takes no In, Like
                    // or Between beside a Like without parentheses.
                    if (likeOperand >= 0 && likeOperand < out.size() && sameLevelAsLike(after, hi)) {
                        // The position was taken before append() added its space. After "SELECT *
                        // FROM T WHERE" it is 21, the space, so the parenthesis goes in at 22. At
                        // the start of a range there is no space and it goes in at 0.
                        out.insert(likeOperand + (out[likeOperand] == u' ' ? 1 : 0), u'(');
                        like += u')';
                    }
                    append(out, like);
                    prev2 = prev;
                    prev = i;
                    seg = after;
                    // The loop's increment then resumes at the first token after the pattern,
                    // which has already been written.
                    i = after - 1;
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
        if (orderBy && !directed)
            append(out, d_.nullsOrder(false));
        // Zero is a valid limit, which is why -1 stands for no Top.
        if (limit >= 0)
            out += d_.limitClause(limit);
        return out;
    }

    static bool isLogical(const Token& k) { return k.is(u"AND") || k.is(u"OR"); }

    // In, Like or Between (Not before them too) at t_[i].
    bool sameLevelAsLike(int i, int hi) const
    {
        if (i < hi && t_[i].is(u"NOT"))
            ++i;
        return i < hi && (t_[i].is(u"IN") || t_[i].is(u"LIKE") || t_[i].is(u"BETWEEN"));
    }

    // A segment [a, b) that stands alone as a condition: after Where/And/Or/Not/Having/When
    // (not the And of a Between, not the Not of Is Not) and before And/Or/Then/the clause's end.
    bool isCondition(int prev, int prev2, int a, int b, int hi) const
    {
        // A parenthesised segment is left alone because the conditions inside it are examined when
        // its content is rendered.
        if (a >= b || (t_[a].kind == TokKind::LParen && t_[a].match == b - 1))
            return false;
        const bool ends = b >= hi || isLogical(t_[b]) || t_[b].is(u"THEN") || t_[b].is(u"ORDER") || t_[b].is(u"GROUP")
            || t_[b].is(u"HAVING") || t_[b].kind == TokKind::Semi;
        // No boundary comes before the first operand of a range, so the And or Or after it is the
        // sign of a condition, as in "(Active Or x = 1)".
        if (prev < 0)
            return b < hi && isLogical(t_[b]); // first operand inside parentheses
        const Token& before = t_[prev];
        // In "Where Active And Qty > 3", Active stands between Where and And and is passed to the
        // dialect's condition(). Qty follows And but is followed by a comparison, so it stays as
        // it is.
        if (!(isLogical(before) || before.is(u"WHERE") || before.is(u"NOT") || before.is(u"HAVING") || before.is(u"WHEN")))
            return false;
        // In "x Between 1 And 5" the 5 is the upper bound, not a condition.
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
        if (flags_[i] & (TrueEq | TrueNe))
            return d_.trueTest(flags_[i] & TrueNe);
        if (k.kind == TokKind::Op) {
            if (k.text == u"==")
                return QStringLiteral("=");
            if (k.text == u"!=")
                return QStringLiteral("<>");
        }
        if (k.is(u"DISTINCTROW"))
            return QStringLiteral("DISTINCT");
        return k.text;
    }

    // Tells a - b from the sign in a * -1: the token before the operator must be able to end an
    // operand, and must lie within the range.
    bool binaryOperatorAt(int i, int a) const
    {
        if (i <= a)
            return false;
        switch (t_[i - 1].kind) {
        case TokKind::Word:
        case TokKind::Ident:
        case TokKind::String:
        case TokKind::Number:
        case TokKind::Date:
        case TokKind::Param:
        case TokKind::RParen:
            return true;
        default:
            return false;
        }
    }

    // Splits at & before + is looked at because & binds more loosely: "a & b + c" gives the
    // operands a and b + c. Both kinds of joining are left to the dialect.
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
            // An empty part comes from an & at the start or end of the segment or from two in a
            // row.
            if (x >= y)
                throwJetSyntaxError(QStringLiteral("operando mancante accanto a &"), sql_);
            operands << renderAdditive(x, y);
        }
        return d_.ampConcat(operands);
    }

    bool isTextTerm(int a, int b)
    {
        if (b - a == 1 && t_[a].kind == TokKind::String)
            return true;
        const auto k = kindOf(a, b);
        return k == ColumnKind::Text || k == ColumnKind::Memo;
    }

    // In Jet + adds numbers and also joins texts. It is taken as joining when one term is known to
    // be text and the range has no binary minus; otherwise the tokens are rendered as arithmetic.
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
        // "a +" or "a + + b": an operand is missing.
        for (auto [x, y] : terms)
            if (y <= x)
                throwJetSyntaxError(QStringLiteral("operando mancante accanto a +"), sql_);
        bool text = false;
        for (auto [x, y] : terms) text = text || isTextTerm(x, y);
        if (!text)
            return renderPlain(a, b);
        QStringList operands;
        for (auto [x, y] : terms) {
            const QString r = renderPlain(x, y);
            // A longer term is put in parentheses so that the concatenation cannot split it: A * 2
            // becomes (A * 2), while a single token, t.Col or a parenthesis stays as it is.
            const bool single = y - x == 1 || (t_[x].kind == TokKind::LParen && t_[x].match == y - 1)
                || (y - x == 3 && t_[x + 1].kind == TokKind::Dot);
            operands << (single ? r : u'(' + r + u')');
        }
        return d_.plusConcat(operands);
    }

    QString renderPlain(int a, int b)
    {
        QString out;
        for (int i = a; i < b; ++i) {
            if (flags_[i] & (Skip | EngineTruth)) {
                // Beside a truth value the engine's TRUE / FALSE, which equal its comparisons'
                // results (1 / 0 on SQLite, booleans on PostgreSQL) as -1 / 0 equal Jet's.
                if (flags_[i] & EngineTruth)
                    append(out, t_[i].upper);
                continue;
            }
            const Token& k = t_[i];
            QString piece;
            switch (k.kind) {
            case TokKind::LParen:
                piece = u'(' + renderRange(i + 1, k.match) + u')';
                i = k.match;
                break;
            case TokKind::Word:
                // After Into the word is a table and the parenthesis its column list, so the name
                // must not go through the function mapping. An empty mapping keeps the name as
                // written.
                if (i + 1 < b && t_[i + 1].kind == TokKind::LParen && !(i > 0 && t_[i - 1].is(u"INTO"))) {
                    const QString mapped = d_.functionName(k.upper);
                    const int close = t_[i + 1].match;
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
                // The day-first form is allowed for text compared with or stored in a date column,
                // so '05/03/2024' is 5 March. Text that is no date remains a string literal.
                if (flags_[i] & AsDate)
                    when = parseJetDate(k.text, true);
                piece = when ? d_.dateLiteral(*when) : d_.stringLiteral(k.text);
                break;
            }
            case TokKind::Date: {
                // Between # signs the day-first form is not accepted, so #05/03/2024# ends in the
                // syntax error.
                const auto when = parseJetDate(k.text);
                if (!when)
                    throwJetSyntaxError(QStringLiteral("data #%1# non valida").arg(k.text), sql_);
                piece = d_.dateLiteral(*when);
                break;
            }
            case TokKind::Param:
                // The number is the position in the Jet text. A parameter that the rewrites moved
                // or repeated therefore still refers to the same bound value.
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

    // A reference used for error messages, so the caller's string has to outlive the object.
    const QString& sql_;
    std::vector<Token> t_;
    // One entry per token of t_ at the same index, with the bits of Flag combined.
    std::vector<unsigned char> flags_;
    const Dialect& d_;
    const SchemaInfo* schema_;
    QStringList tables_;
    // Keys are upper-cased, because Jet names are compared without regard to case.
    QHash<QString, QString> aliases_;
    bool cacheable_ = true;
};

} // namespace

Translation translateJet(const QString& jetSql, const Dialect& dialect, const SchemaInfo* schema)
{
    return Translator(jetSql, tokenizeJet(jetSql), dialect, schema).run();
}

// Gives nothing for a statement that is not a plain Select on one table. The parts are cut from
// the Jet text and are not translated, so "Select A, B From T x Where A > 1;" gives T, x, "A, B"
// and "Where A > 1".
std::optional<OneTableSelect> parseOneTableSelect(const QString& jetSql)
{
    std::vector<Token> t = tokenizeJet(jetSql);
    while (!t.empty() && t.back().kind == TokKind::Semi) t.pop_back();
    // A bare table name is read as a Select of all its columns.
    if (t.size() == 1 && isJetName(t[0]))
        return OneTableSelect{t[0].text, QString(), QStringLiteral("*"), QString()};
    if (t.size() < 4 || !t[0].is(u"SELECT"))
        return std::nullopt;
    const int n = int(t.size());
    int from = -1;
    for (int i = 1; i < n; ++i) {
        if (t[i].kind == TokKind::LParen)
            i = t[i].match;
        else if (t[i].is(u"FROM")) {
            from = i;
            break;
        } else if (t[i].is(u"DISTINCT") || t[i].is(u"DISTINCTROW") || t[i].is(u"TOP"))
            return std::nullopt;
    }
    if (from < 0 || from + 1 >= n || !isJetName(t[from + 1]))
        return std::nullopt;
    OneTableSelect r;
    r.table = t[from + 1].text;
    r.selectList = jetSql.mid(t[1].pos, t[from - 1].end - t[1].pos);
    int k = from + 2;
    if (k < n && t[k].is(u"AS"))
        ++k;
    if (k < n && isJetName(t[k]))
        r.alias = t[k++].text;
    if (k < n) {
        // A comma or a join word after the table ends up here, so a second table is refused.
        if (!(t[k].is(u"WHERE") || t[k].is(u"ORDER")))
            return std::nullopt;
        // The scan goes into parentheses as well, so a subquery with one of these words also makes
        // the statement too complex.
        for (int i = k; i < n; ++i)
            if (t[i].is(u"GROUP") || t[i].is(u"UNION") || t[i].is(u"HAVING"))
                return std::nullopt;
        r.tail = jetSql.mid(t[k].pos, t[n - 1].end - t[k].pos);
    }
    return r;
}

} // namespace fx::db
