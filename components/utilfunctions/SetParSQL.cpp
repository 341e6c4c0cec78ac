#include "components/utilfunctions/SetParSQL.h"

#include "components/utilfunctions/UtilFunctionsImpl.h"

#include <QRegularExpression>
#include <optional>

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

} // namespace

bool ApplicaParametriSQL(QString& strSql, const std::vector<Value>& parametri, Params& legati)
{
    qsizetype from = 0;
    for (const Value& v : parametri) {
        const qsizetype at = strSql.indexOf(u'%', from);
        const std::optional<Value> value = at < 0 || at + 1 >= strSql.size() ? std::nullopt : bound(strSql[at + 1], v);
        if (!value) {
            message(QStringLiteral("Sono stati forniti più parametri di quelli nella stringa"));
            return false;
        }
        qsizetype length = 2;
        Value filled = *value;
        if (strSql[at + 1] == u's' && strSql.mid(at + 2, 2) == QLatin1String("%%")) {
            filled = Value(filled.toString() + u'%');
            length = 4;
        }
        strSql.replace(at, length, u'?');
        legati.push_back(filled);
        from = at + 1;
    }
    if (strSql.indexOf(u'%', from) >= 0) {
        message(QStringLiteral("Sono stati forniti meno parametri di quelli nella stringa"));
        return false;
    }
    static const QRegularExpression code(QStringLiteral("\\\\(\\d{3})"));
    QString out;
    qsizetype last = 0;
    for (auto it = code.globalMatch(strSql); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(strSql).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toInt()));
        last = m.capturedEnd();
    }
    strSql = out + strSql.mid(last);
    return true;
}

} // namespace fx::util
