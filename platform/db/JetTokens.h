#pragma once
// The Jet dialect's lexical layer, shared by the translator and the DDL parser: a tokenizer
// that never touches string literals, the date forms of #...# literals, the keyword and name
// tests, and the one syntax error both report.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace fx::db {

enum class TokKind { Word, Ident, String, Number, Date, Param, Op, LParen, RParen, Comma, Dot, Star, Semi };

struct Token {
    TokKind kind;
    QString text; // Word/Op/Number: as written; Ident/String/Date: the content without delimiters
    QString upper; // Word: upper-cased, for keyword tests
    int match = -1; // LParen/RParen: index of the partner; Param: 1-based position in the text
    int pos = 0; // offsets of the token in the statement text
    int end = 0;
    bool is(const char16_t* keyword) const { return kind == TokKind::Word && upper == keyword; }
};

// Throws DbError SyntaxError on an unterminated literal or name.
std::vector<Token> tokenizeJet(const QString& sql);

// "#YYYY-MM-DD#", "#YYYY/MM/DD#", "#D-Mmm-YYYY#" (English month names), each with an
// optional " hh:nn[:ss]"; with italianDayFirst also "DD/MM/YYYY" (dates written as text).
std::optional<QDateTime> parseJetDate(const QString& text, bool italianDayFirst = false);

// DbError SyntaxError "Errore di sintassi nell'istruzione SQL: <what>", carrying the statement.
[[noreturn]] void throwJetSyntaxError(const QString& what, const QString& sql);

// A reserved word of the statements the translator reads (upper-cased).
bool isJetKeyword(const QString& upper);

// A table or column name: a bracketed name, or a word that is neither keyword nor Null/True/False.
bool isJetName(const Token& t);

// Where the pattern of a Like ends, the pattern starting at t[from]: the one operand it
// compares with, terms (a literal, parameter, name, call, parenthesis or Case … End) joined by
// the arithmetic and concatenation operators. Anything else ends it: a comparison, Is, In, Not,
// As, Escape, Limit, an alias, a clause word, And/Or, a separator. The index after its last
// token (from when no term starts there), at most to.
int likePatternEnd(const std::vector<Token>& t, int from, int to);

} // namespace fx::db
