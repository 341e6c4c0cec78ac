#pragma once
// The round trip of a window that loads and saves a record, driven by the schema
// description: every current column of the record's table filled to its full size (texts at
// their declared length, whole numbers at the edges of a Long, counters of 9 digits), the
// record opened and saved unchanged by the window, every value compared; then one column one
// past its limit, which the save must refuse without writing anything. A column added to the
// description is taken by itself; a window states, column by column and with the reason,
// what it does not load or save and where its own rules narrow a column's values.
#include "platform/db/Connection.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/Schema.h"
#include "platform/types/Currency.h"
#include "platform/types/Error.h"
#include "platform/types/Value.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace fx::test {

// A column, the value at its full size and the value one past its limit (Empty when the kind
// has none a database would take).
struct ValoreAlLimite {
    QString colonna;
    db::ColumnKind genere;
    Value pieno;
    Value oltre;
};

// A column a window leaves out of its round trip, or fills its own way, with the reason.
struct Eccezione {
    QString colonna;
    QString motivo;
    Value valore{}; // Empty: the column is not loaded and saved by the window
};

// A text of n characters that starts with the column's name, so that two columns never hold
// the same text and a cut shows where it happened.
inline QString testoPieno(const QString& colonna, int n)
{
    const QString giro = colonna + QStringLiteral("è0123456789");
    QString t;
    while (t.size() < n) t += giro;
    t.truncate(n);
    if (t.endsWith(u' '))
        t[t.size() - 1] = u'Z';
    return t;
}

// A text of n characters in Italian words after the column's name, for a print: a box that
// breaks its lines at blanks shows it whole where its room allows, as it would a shop's text.
inline QString testoAParole(const QString& colonna, int n)
{
    static const QStringList parole
        = QStringLiteral("sostituito display e batteria originale controllo scheda madre connettore di ricarica pulizia "
                         "ossidazione verifica tasti laterali altoparlante microfono fotocamera posteriore vetro")
              .split(u' ');
    QString t = colonna.left(10);
    for (int i = 0; t.size() < n; ++i) t += u' ' + parole[i % parole.size()];
    t.truncate(n);
    if (t.endsWith(u' '))
        t[t.size() - 1] = u'Z';
    return t;
}

// How the texts are filled: one word (a round trip: a cut shows where it happened), or words
// (a print).
enum class Testi { Continui, AParole };

// The length a Memo column is filled to: longer than any text column of the description.
inline constexpr int LunghezzaMemo = 1000;
// Counters and card numbers: the 9 digits a shop's numbering reaches.
inline constexpr long long Contatore9Cifre = 999999999;

inline ValoreAlLimite valoreAlLimite(const db::ColumnDef& c, Testi testi = Testi::Continui)
{
    ValoreAlLimite v{c.name, c.kind, {}, {}};
    const auto testo = testi == Testi::Continui ? testoPieno : testoAParole;
    switch (c.kind) {
    case db::ColumnKind::Text:
        v.pieno = testo(c.name, c.size);
        v.oltre = testo(c.name, c.size + 1);
        break;
    case db::ColumnKind::Memo:
        v.pieno = testo(c.name, LunghezzaMemo);
        break;
    case db::ColumnKind::Integer:
        v.pieno = Value(static_cast<long long>(std::numeric_limits<qint32>::max()));
        v.oltre = Value(static_cast<long long>(std::numeric_limits<qint32>::max()) + 1);
        break;
    case db::ColumnKind::Single:
        // Seven significant digits: what a single holds exactly.
        v.pieno = Value(9999999.0);
        v.oltre = Value(1e39);
        break;
    case db::ColumnKind::Money:
        // Shown with two decimals; below 10^11, what every engine gives back whole.
        v.pieno = Value(*Currency::parse(QStringLiteral("99999999999.99")));
        v.oltre = Value(*Currency::parse(QStringLiteral("100000000000")));
        break;
    case db::ColumnKind::DateTime:
        v.pieno = Value(QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
        break;
    case db::ColumnKind::Bit:
        v.pieno = Value(true);
        break;
    case db::ColumnKind::AutoIncrement:
        break;
    }
    return v;
}

// Every current column of the table but its key, at its full size; an exception with a value
// fills its column with it, one without leaves the column out.
inline std::vector<ValoreAlLimite> valoriAlLimite(
    const QString& tabella, const std::vector<Eccezione>& eccezioni = {}, Testi testi = Testi::Continui)
{
    std::vector<ValoreAlLimite> valori;
    for (const db::ColumnDef& c : schema::tabella(tabella).colonneAttuali()) {
        if (c.kind == db::ColumnKind::AutoIncrement)
            continue;
        ValoreAlLimite v = valoreAlLimite(c, testi);
        bool escluso = false;
        for (const Eccezione& e : eccezioni)
            if (e.colonna.compare(c.name, Qt::CaseInsensitive) == 0) {
                escluso = e.valore.isEmpty();
                if (!escluso)
                    v.pieno = e.valore;
            }
        if (!escluso)
            valori.push_back(v);
    }
    return valori;
}

// Writes the values into the row `id` of the table, as the shop's data would stand.
inline void scriviValori(db::Connection& cn, const QString& tabella, long long id, const std::vector<ValoreAlLimite>& valori)
{
    QStringList assegnazioni;
    Params p;
    for (const ValoreAlLimite& v : valori) {
        assegnazioni << v.colonna + QStringLiteral(" = ?");
        p.push_back(v.pieno);
    }
    p.push_back(Value(id));
    cn.execute(QStringLiteral("Update %1 Set %2 Where ID = ?").arg(tabella, assegnazioni.join(QStringLiteral(", "))), p);
}

// Two values of a column's kind alike as the column stores them.
inline bool uguali(db::ColumnKind genere, const Value& a, const Value& b)
{
    if (a.isMissing() || b.isMissing())
        return a.isMissing() == b.isMissing();
    switch (genere) {
    case db::ColumnKind::Text:
    case db::ColumnKind::Memo:
        return a.toString() == b.toString();
    case db::ColumnKind::Integer:
    case db::ColumnKind::AutoIncrement:
        return a.toInt() == b.toInt();
    case db::ColumnKind::Single:
        return float(a.toDouble()) == float(b.toDouble());
    case db::ColumnKind::Money:
        return a.toCurrency() == b.toCurrency();
    case db::ColumnKind::DateTime:
        return a.toDateTime() == b.toDateTime();
    case db::ColumnKind::Bit:
        return a.toBool() == b.toBool();
    }
    return false;
}

// What the row holds that differs from the values, one line a column ("" when alike).
inline QString differenze(db::Connection& cn, const QString& tabella, long long id, const std::vector<ValoreAlLimite>& valori)
{
    QStringList righe;
    const auto rs = cn.openRecordset(
        QStringLiteral("Select * From %1 Where ID = ?").arg(tabella), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return tabella + QStringLiteral(": la riga %1 non c'è").arg(id);
    for (const ValoreAlLimite& v : valori) {
        const Value letto = rs->value(v.colonna);
        if (uguali(v.genere, letto, v.pieno))
            continue;
        const bool testo = v.genere == db::ColumnKind::Text || v.genere == db::ColumnKind::Memo;
        righe << (testo
                ? QStringLiteral("%1.%2: attesi %3 caratteri, letti %4: «%5»")
                      .arg(tabella, v.colonna)
                      .arg(v.pieno.toString().size())
                      .arg(letto.toString().size())
                      .arg(letto.toString().left(60))
                : QStringLiteral("%1.%2: atteso «%3», letto «%4»").arg(tabella, v.colonna, v.pieno.toString(), letto.toString()));
    }
    return righe.join(u'\n');
}

// Every row of the table in its key's order, each column as "name=value", to tell that a
// refused save wrote nothing (and, when it did, what).
inline std::vector<QString> righeDi(db::Connection& cn, const QString& tabella)
{
    std::vector<QString> righe;
    for (auto rs = cn.openRecordset(QStringLiteral("Select * From %1 Order By ID").arg(tabella)); !rs->eof(); rs->moveNext()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i) r << rs->fieldInfo(i).name + u'=' + rs->value(i).toString();
        righe.push_back(r.join(QStringLiteral(" | ")));
    }
    return righe;
}

inline const ValoreAlLimite& valoreDi(const std::vector<ValoreAlLimite>& valori, const QString& colonna)
{
    for (const ValoreAlLimite& v : valori)
        if (v.colonna.compare(colonna, Qt::CaseInsensitive) == 0)
            return v;
    throw std::out_of_range(colonna.toStdString());
}

// A text naming the table's column as the database layer's refusal words it (the box a
// window shows, a core's message): «… del campo "Colonna" (tabella Tabella) …».
inline testing::AssertionResult nominaLaColonna(const QString& testo, const QString& tabella, const QString& colonna)
{
    if (testo.contains(QStringLiteral("campo \"%1\" (tabella %2)").arg(colonna, tabella), Qt::CaseInsensitive))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "non nomina " << tabella.toStdString() << "." << colonna.toStdString() << ": «"
                                       << testo.toStdString() << "»";
}

// A save's failure that is the database's refusal of the table's column: 3163, the column named.
inline testing::AssertionResult rifiutoDellaColonna(const std::exception& e, const QString& tabella, const QString& colonna)
{
    if (errorNumber(e) != db::ValueDoesNotFit)
        return testing::AssertionFailure() << "errore " << errorNumber(e) << " e non " << db::ValueDoesNotFit << ": «"
                                           << errorDescription(e).toStdString() << "»";
    return nominaLaColonna(errorDescription(e), tabella, colonna);
}

// A box a window showed for the refusal, as frame::MostraErrore shows a failure ("3163", a
// blank and the description naming the column) or a save sequence hands it to its window
// ("Errore 3163 …", fx::errorTextAtLine).
inline testing::AssertionResult rifiutoMostrato(const QString& messaggio, const QString& tabella, const QString& colonna)
{
    const QString numero = QString::number(db::ValueDoesNotFit) + u' ';
    if (!messaggio.startsWith(numero) && !messaggio.startsWith(QStringLiteral("Errore ") + numero))
        return testing::AssertionFailure() << "non è il rifiuto " << db::ValueDoesNotFit << ": «" << messaggio.toStdString()
                                           << "»";
    return nominaLaColonna(messaggio, tabella, colonna);
}

} // namespace fx::test
