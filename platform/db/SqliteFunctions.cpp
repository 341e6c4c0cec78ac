/*
 * Supplies the text comparison and SQL functions that a connection registers with SQLite.
 * Everything rests on reading UTF-8 one code point at a time and folding its case, so LIKE and the
 * collation agree on which letters are equal. The collation compares twice, first by base letter
 * and then with accents counted. The SQL functions take their operands from the engine and hand
 * back a result, a null or an error through the context. Registration throws if the engine refuses
 * one of them.
 */
#include "platform/db/SqliteFunctions.h"

#include "platform/db/DbError.h"
#include "platform/types/TextCase.h"

#include <QChar>
#include <QString>
#include <array>
#include <cmath>
#include <sqlite3.h>

namespace fx::db {

namespace {

// One code point of UTF-8 at s[i]; a malformed byte counts as one character of its own.
char32_t decode(const unsigned char* s, int n, int& i)
{
    const unsigned c = s[i];
    // The lead byte's high bits give the length. For "é", 0xC3 0xA9, 0xC3 >> 5 is 6, so two bytes:
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 makes 0xE9. A sequence that would run past n is read
    // as a single byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > n)
        len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const unsigned cc = s[i + k];
        // A broken sequence consumes its lead byte alone, so i still advances and the callers'
        // loops come to an end.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The engine gives lengths in bytes and promises no terminator, so the lengths go along with the
// pointers.
int collate(void*, int la, const void* a, int lb, const void* b)
{
    return compareTextNoCase(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

// Greedy match that remembers only the last % seen: starP is the pattern just after it, starS the
// text where its run ends. With "a%bc" on "abbc", % first takes nothing, c fails against the
// second b, then % takes one b and the rest matches. Going back to an earlier % could gain
// nothing, since the later one can absorb the same text.
bool likeMatch(const unsigned char* p, int pn, const unsigned char* s, int sn, char32_t escape)
{
    int pi = 0, si = 0;
    int starP = -1, starS = 0;
    while (si < sn) {
        if (pi < pn) {
            int next = pi;
            char32_t pc = decode(p, pn, next);
            bool literal = false;
            // An escape makes the next character literal, even % or _. As the pattern's last
            // character it has nothing to escape and stands for itself.
            if (escape && pc == escape && next < pn) {
                pc = decode(p, pn, next);
                literal = true;
            }
            if (!literal && pc == U'%') {
                pi = next;
                starP = pi;
                starS = si;
                continue;
            }
            int sNext = si;
            const char32_t sc = decode(s, sn, sNext);
            if ((!literal && pc == U'_') || fold(pc) == fold(sc)) {
                pi = next;
                si = sNext;
                continue;
            }
        }
        // On a mismatch, or with the pattern used up before the text, the last % takes one more
        // character; without a % there is no other way to match.
        if (starP < 0)
            return false;
        decode(s, sn, starS);
        si = starS;
        pi = starP;
    }
    // The text is used up: what remains of the pattern may only be %, which matches nothing too.
    while (pi < pn) {
        int next = pi;
        if (decode(p, pn, next) != U'%')
            return false;
        pi = next;
    }
    return true;
}

// SQLite turns "x LIKE y" into like(y, x), so the pattern comes first and the text second.
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int en = sqlite3_value_bytes(argv[2]);
        int i = 0;
        if (!e || en == 0) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = decode(e, en, i);
    }
    const auto* pattern = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int tn = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, likeMatch(pattern, pn, text, tn, escape) ? 1 : 0);
}

// Jet "&": operands as text, a Null one as ""; Null only when all are Null.
void cat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    bool any = false;
    int total = 0;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            any = true;
            // Asking for the text converts a number first, so the byte count is that of the text
            // copied below. For 'a', Null and 12 the total is 3.
            sqlite3_value_text(argv[i]);
            total += sqlite3_value_bytes(argv[i]);
        }
    }
    if (!any) {
        sqlite3_result_null(ctx);
        return;
    }
    // The extra byte holds the terminator and keeps the size above zero: sqlite3_malloc(0) returns
    // null, which would turn all-empty operands into an out-of-memory error.
    char* buf = static_cast<char*>(sqlite3_malloc(total + 1));
    if (!buf) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int at = 0;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto* t = sqlite3_value_text(argv[i]);
        const int n = sqlite3_value_bytes(argv[i]);
        if (n > 0)
            memcpy(buf + at, t, size_t(n));
        at += n;
    }
    buf[at] = 0;
    // The engine takes over the buffer and frees it with sqlite3_free, the partner of the
    // sqlite3_malloc above.
    sqlite3_result_text(ctx, buf, at, sqlite3_free);
}

// Jet Val: the number at the start of the text, blanks ignored; 0 when there is none.
void val(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    std::string digits;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // A sign counts only at the very start or right after the exponent letter, so "12-3" stops
        // at 12.
        if ((c == '-' || c == '+') && (digits.empty() || (seenExp && (digits.back() == 'e')))) {
            digits += c;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits += c;
            seenPoint = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && seenDigit && !seenExp) {
            // Both e and d mark an exponent, written as e for strtod: "1.5d2" gives 150.
            digits += 'e';
            seenExp = true;
        } else {
            break;
        }
    }
    while (!digits.empty() && (digits.back() == 'e' || digits.back() == '-' || digits.back() == '+')) digits.pop_back();
    if (!seenDigit) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Fewer than 18 characters, sign included, fit in 64 bits, so stoll cannot overflow. Longer
    // numbers and those with a point or exponent become doubles, even "5e-", trimmed to "5".
    if (!seenPoint && !seenExp && digits.size() < 18) {
        sqlite3_result_int64(ctx, std::stoll(digits));
        return;
    }
    sqlite3_result_double(ctx, std::strtod(digits.c_str(), nullptr));
}

template <bool Upper> void changeCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(t, sqlite3_value_bytes(argv[0]));
    // Upper case keeps the text's length, as the column it came from must still hold it.
    const QByteArray r = (Upper ? upperCase(s) : s.toLower()).toUtf8();
    // The bytes belong to a local, so the engine must make its own copy before this returns.
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// Must follow the registration call directly, as sqlite3_errmsg describes the handle's latest
// call.
void check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK)
        throw DbError(DbError::Generic,
            QStringLiteral("Impossibile registrare %1: %2")
                .arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

namespace {

// The letter without its accent, for ordering: "é" sorts with "e", as users expect.
char32_t baseLetter(char32_t folded)
{
    if (folded < 0xC0 || folded > 0x24F)
        return folded;
    // Built once, on first use: each entry is the first character of the letter's decomposition,
    // folded, or the letter itself when it has none.
    static const std::array<char32_t, 0x250 - 0xC0> table = [] {
        std::array<char32_t, 0x250 - 0xC0> t{};
        for (char32_t c = 0xC0; c < 0x250; ++c) {
            const QString d = QChar(char16_t(c)).decomposition();
            t[c - 0xC0] = d.isEmpty() ? c : fold(d.front().unicode());
        }
        return t;
    }();
    return table[folded - 0xC0];
}

template <bool Base> int comparePass(const unsigned char* x, int la, const unsigned char* y, int lb)
{
    int i = 0, j = 0;
    while (i < la && j < lb) {
        char32_t ca, cb;
        // Two ASCII bytes need neither decoding nor the accent table, which leaves them unchanged.
        if (x[i] < 0x80 && y[j] < 0x80) {
            ca = fold(x[i++]);
            cb = fold(y[j++]);
        } else {
            ca = fold(decode(x, la, i));
            cb = fold(decode(y, lb, j));
            if (Base) {
                ca = baseLetter(ca);
                cb = baseLetter(cb);
            }
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives 0
    // - 1 = -1.
    return (i < la) - (j < lb);
}

} // namespace

// Accents decide only between texts whose base letters all agree. "éa" sorts before "eb" because a
// < b in the first pass; "é" against "e" ties there, and the second pass gives 1 as 0xE9 > 0x65.
// Indexes on NOCASE columns are stored in this order, so changing it calls for rebuilding them.
int compareTextNoCase(const char* a, int la, const char* b, int lb)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    if (const int c = comparePass<true>(x, la, y, lb))
        return c;
    return comparePass<false>(x, la, y, lb);
}

void registerSqliteFunctions(sqlite3* db)
{
    // Deterministic lets the engine reuse a result for equal arguments, so these functions must
    // depend on nothing else.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(db, sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, collate, nullptr), "NOCASE");
    // LIKE calls the form with two arguments, LIKE with ESCAPE the one with three; both are
    // replaced so that they fold case alike.
    check(db, sqlite3_create_function_v2(db, "like", 2, det, nullptr, like, nullptr, nullptr, nullptr), "like");
    check(db, sqlite3_create_function_v2(db, "like", 3, det, nullptr, like, nullptr, nullptr, nullptr), "like");
    check(db, sqlite3_create_function_v2(db, "fx_cat", -1, det, nullptr, cat, nullptr, nullptr, nullptr), "fx_cat");
    check(db, sqlite3_create_function_v2(db, "fx_val", 1, det, nullptr, val, nullptr, nullptr, nullptr), "fx_val");
    check(
        db, sqlite3_create_function_v2(db, "fx_ucase", 1, det, nullptr, changeCase<true>, nullptr, nullptr, nullptr), "fx_ucase");
    check(db, sqlite3_create_function_v2(db, "fx_lcase", 1, det, nullptr, changeCase<false>, nullptr, nullptr, nullptr),
        "fx_lcase");
}

// The static's initializer runs on the first call only. The value -1 sets no spill threshold, so
// statement journals stay in memory whatever their size.
void configureSqliteEngine()
{
    // SQLITE_MISUSE once the engine has started: the default then stays.
    [[maybe_unused]] static const int rc = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
}

} // namespace fx::db
