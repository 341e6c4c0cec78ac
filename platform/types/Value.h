#pragma once
// The variant that crosses the database layer, the component interface and the windows:
// Empty, Null, Boolean, integer, double, currency, text, date and byte array.
#include "platform/types/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <variant>
#include <vector>

namespace fx {

struct EmptyTag {
    bool operator==(const EmptyTag&) const = default;
};
struct NullTag {
    bool operator==(const NullTag&) const = default;
};

class Value {
public:
    enum class Type { Empty, Null, Bool, Int, Double, Currency, Text, DateTime, Blob };

    Value() : v_(EmptyTag{}) { }
    static Value null()
    {
        Value x;
        x.v_ = NullTag{};
        return x;
    }
    Value(bool b) : v_(b) { }
    Value(int i) : v_(std::int64_t(i)) { }
    Value(long i) : v_(std::int64_t(i)) { }
    Value(long long i) : v_(std::int64_t(i)) { }
    Value(double d) : v_(d) { }
    Value(Currency c) : v_(c) { }
    Value(const QString& s) : v_(s) { }
    Value(const char* s) : v_(QString::fromUtf8(s)) { }
    Value(const QDateTime& d) : v_(d) { }
    Value(const QDate& d) : v_(QDateTime(d, QTime(0, 0))) { }
    Value(const QByteArray& b) : v_(b) { }

    Type type() const { return Type(v_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    // Null or Empty: no value at all.
    bool isMissing() const { return isEmpty() || isNull(); }
    bool isNumeric() const;

    // Conversions in the C locale; a missing value gives "", 0, false or an invalid date.
    // Booleans become -1/0 (true is -1 where it becomes a number).
    QString toString() const;
    std::int64_t toInt() const;
    double toDouble() const;
    Currency toCurrency() const;
    bool toBool() const;
    QDateTime toDateTime() const;
    QByteArray toBlob() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<EmptyTag, NullTag, bool, std::int64_t, double, Currency, QString, QDateTime, QByteArray> v_;
};

using Params = std::vector<Value>;

} // namespace fx
