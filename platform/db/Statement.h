#pragma once
// A statement's text with the values bound to its "?" marks, in order. It is built piece by
// piece, each piece with its own values, so text and values always agree; a typed text goes
// in as a value, never into the text.
#include "platform/types/Value.h"

#include <QString>
#include <iterator>
#include <utility>

namespace fx::db {

struct Statement {
    QString sql{};
    Params params{};

    // Appends a piece of text with the values of its "?" marks.
    Statement& add(const QString& text, Params values = {})
    {
        sql += text;
        params.insert(params.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
        return *this;
    }
    Statement& add(const Statement& other) { return add(other.sql, other.params); }
    // " and " and the condition, with its values.
    Statement& andWhere(const QString& condition, Params values = {})
    {
        return add(QStringLiteral(" and ") + condition, std::move(values));
    }
    bool empty() const { return sql.isEmpty(); }
};

// The second after the first: text after text, values after values.
inline Statement operator+(Statement a, const Statement& b)
{
    a.add(b);
    return a;
}

} // namespace fx::db
