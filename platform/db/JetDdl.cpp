/*
 * Reads Jet CREATE, DROP and ALTER statements into a DdlCommand. The text is split into tokens
 * once, and a single index then moves forward through them, shared by the small helpers that test,
 * require or consume a token. Column definitions, from a table body or an ALTER, go through one
 * routine that looks up the type name and reads the default value. There are three outcomes: a
 * filled command, nullopt for a statement this parser leaves to others, and a syntax error once a
 * statement has been recognized but does not read to its end.
 */
#include "platform/db/JetDdl.h"

#include "platform/db/JetTokens.h"

#include <QHash>

namespace fx::db {

// clang-format off
std::optional<ColumnKind> kindFromTypeName(const QString& u)
{
    // The keys are upper case and the lookup is exact, so callers pass the upper-cased word.
    // Several types share a kind and their width is not kept: BYTE and LONG both give Integer,
    // REAL and DOUBLE both give Single.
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
// clang-format on

namespace {

// Good for one statement and one run, since the position is never reset. It keeps a reference to
// the SQL for its error messages, so that string must outlive the parser.
class DdlParser {
public:
    explicit DdlParser(const QString& sql) : sql_(sql), t_(tokenizeJet(sql))
    {
        while (!t_.empty() && t_.back().kind == TokKind::Semi) t_.pop_back();
    }

    std::optional<DdlCommand> run()
    {
        // Covers empty text and a lone word, which are passed back as not DDL instead of raising
        // an error.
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
                // A table may be created without columns, as in CREATE TABLE Temp17, and get them
                // from later ALTER statements. The command then has an empty column list.
                if (atEnd())
                    return c;
                tableBody(c);
                return finish(c);
            }
            // Read ahead of INDEX, where the word stands. If no INDEX follows, the statement ends
            // in the nullopt below, as CREATE VIEW does.
            const bool unique = accept(u"UNIQUE");
            if (accept(u"INDEX")) {
                c.op = DdlCommand::Op::CreateIndex;
                c.index.unique = unique;
                c.index.name = name();
                expect(u"ON");
                c.index.table = c.table = name();
                expectKind(TokKind::LParen);
                for (;;) {
                    // An index over an expression (a function of a column) is no catalog
                    // index: the statement goes to the engine as it is translated.
                    if (p_ + 1 < int(t_.size()) && t_[p_ + 1].kind == TokKind::LParen)
                        return std::nullopt;
                    c.index.columns << name();
                    if (!accept(u"ASC"))
                        accept(u"DESC");
                    // After a column only a comma or the closing parenthesis may come. The comma
                    // leads back to the test for an expression, so that test applies to each
                    // column of the list.
                    if (peekKind(TokKind::Comma)) {
                        ++p_;
                        continue;
                    }
                    expectKind(TokKind::RParen);
                    break;
                }
                // Nor is one over a part of the rows.
                if (accept(u"WHERE"))
                    return std::nullopt;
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
                // The table is optional here. Without ON both table names stay empty, and the
                // index is known by its own name alone.
                if (accept(u"ON"))
                    c.index.table = c.table = name();
                return finish(c);
            }
            return std::nullopt;
        }
        // From here on there is no nullopt: an ALTER that does not fit raises a syntax error. The
        // word COLUMN may be left out after ADD, ALTER and DROP.
        if (accept(u"ALTER")) {
            expect(u"TABLE");
            c.table = name();
            if (accept(u"ADD")) {
                accept(u"COLUMN");
                c.op = DdlCommand::Op::AddColumn;
                // The definition is the rest of the statement, so its limit is the number of
                // tokens.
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
    // Being noreturn, it lets functions such as literal() end in a call to it without returning a
    // value.
    [[noreturn]] void fail(const QString& what) const { throwJetSyntaxError(what, sql_); }
    bool atEnd() const { return p_ >= int(t_.size()); }
    // Moves on only when the keyword matches, so a chain of calls can try alternatives from the
    // same position.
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
    // Refuses leftover tokens, so a statement read only in part is never returned as a command.
    std::optional<DdlCommand> finish(DdlCommand& c)
    {
        if (!atEnd())
            fail(QStringLiteral("testo in più dopo l'istruzione"));
        return std::move(c);
    }

    void tableBody(DdlCommand& c)
    {
        expectKind(TokKind::LParen);
        // The tokenizer has paired the parentheses, so the index of the closing one is known at
        // once and bounds the whole list.
        const int close = t_[p_ - 1].match;
        while (p_ < close) {
            int end = p_;
            // Looks for the comma that ends this definition and jumps over parentheses on the way,
            // so a comma inside them does not split it. In "(Nome TEXT(30), Qta INTEGER)" it
            // passes the 30 and stops after the inner parenthesis.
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
                // The clause marks a column that has already been read, matching its name without
                // regard to case. It therefore comes after that column in the list.
                for (ColumnDef& col : c.columns)
                    if (col.name.compare(key, Qt::CaseInsensitive) == 0)
                        col.primaryKey = true;
            } else {
                c.columns.push_back(columnDef(end));
            }
            // Each definition must use up exactly its own tokens, or the next one would start in
            // the wrong place.
            if (p_ != end)
                fail(QStringLiteral("definizione di colonna non riconosciuta"));
            if (p_ < close)
                ++p_;
        }
        p_ = close + 1;
    }

    // The value ends with the column's definition: a statement cut after DEFAULT or after the
    // value's sign has nothing more to read.
    Value literal(ColumnKind kind, int end)
    {
        if (p_ >= end)
            fail(QStringLiteral("valore predefinito mancante"));
        bool negative = false;
        if (t_[p_].kind == TokKind::Op && (t_[p_].text == u"-" || t_[p_].text == u"+")) {
            negative = t_[p_].text == u"-";
            ++p_;
            if (p_ >= end)
                fail(QStringLiteral("valore predefinito mancante"));
        }
        const Token& k = t_[p_++];
        switch (k.kind) {
        case TokKind::String:
            // A quoted default of a date column becomes a date when it can be read as one, and
            // otherwise stays text.
            if (kind == ColumnKind::DateTime)
                if (auto d = parseJetDate(k.text, true))
                    return Value(*d);
            return Value(k.text);
        case TokKind::Date:
            if (auto d = parseJetDate(k.text))
                return Value(*d);
            fail(QStringLiteral("data non valida"));
        case TokKind::Number:
            // A point or an exponent makes the value a double; other numbers stay integers. So
            // -2.5 is stored as a double and -5 as the integer -5.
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

    // Reads a name, a type and its clauses up to the token index end, which is not included. "Nome
    // TEXT(20) DEFAULT ''" gives a Text column of size 20 with an empty text as its default.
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
        // The length of a Text column that states none; a number in parentheses replaces it below.
        if (col.kind == ColumnKind::Text)
            col.size = 255;
        // Parentheses after other types are skipped without being used.
        if (p_ < end && t_[p_].kind == TokKind::LParen) {
            const int close = t_[p_].match;
            if (close - p_ >= 2 && t_[p_ + 1].kind == TokKind::Number && col.kind == ColumnKind::Text)
                col.size = t_[p_ + 1].text.toInt();
            p_ = close + 1;
        }
        // Clauses may come in any order. A constraint's name is read and dropped, and the PRIMARY
        // KEY after it is handled by the next pass.
        while (p_ < end) {
            if (accept(u"WITH")) {
                if (!accept(u"COMPRESSION") && !accept(u"COMP"))
                    fail(QStringLiteral("WITH non riconosciuto"));
            } else if (accept(u"NOT")) {
                expect(u"NULL");
                col.notNull = true;
            } else if (accept(u"NULL")) {
            } else if (accept(u"DEFAULT")) {
                col.defaultValue = literal(col.kind, end);
            } else if (accept(u"CONSTRAINT")) {
                name();
            } else if (accept(u"PRIMARY")) {
                expect(u"KEY");
                col.primaryKey = true;
                // An integer key declared on its column counts as a counter, whether or not
                // AUTOINCREMENT follows, as in `ID` INTEGER PRIMARY KEY AUTOINCREMENT.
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
        // Left until after the loop, because a clause may have changed the kind since the size was
        // set.
        if (col.kind == ColumnKind::AutoIncrement)
            col.size = 0;
        return col;
    }

    const QString& sql_;
    std::vector<Token> t_;
    // Index of the next unread token. It equals the number of tokens once the statement is used
    // up.
    int p_ = 0;
};

} // namespace

// The caller has to handle both nullopt and the exception raised for a syntax error. The parser
// lives for this call only, so its reference to jetSql stays valid.
std::optional<DdlCommand> parseJetDdl(const QString& jetSql)
{
    return DdlParser(jetSql).run();
}

} // namespace fx::db
