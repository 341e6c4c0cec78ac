#pragma once
// The cost and revenue statistics: per device type, what the shop charged for the repairs
// finished in a period (revenue), what they cost it (cost) and the difference (profit),
// optionally for one repair state. The amounts are computed here: a type whose cards have
// no amount sums to 0, and the profit is revenue minus cost, never missing. The print
// copies these amounts, not the grid's texts, into tmp_StampaStatCostRic on the report's
// own connection, where no other workstation sees them.
#include "platform/report/Document.h"
#include "platform/types/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::joblist {

struct RigaStatistica {
    QString TipoApparecchio; // empty for the cards whose type matches no device type
    Currency Ricavi;
    Currency Costi;
    Currency Utile;
    bool operator==(const RigaStatistica&) const = default;
};

class StatCostiRicavi {
public:
    static inline const QString VoceTutti = QStringLiteral("0 - TUTTI - TUTTI");

    // The state combo's items: "0 - TUTTI - TUTTI", then ID - DescrBreve - StatoRiparazione by ID.
    static QStringList VociStatoRip(fx::db::Connection& connessione);
    // 1 January of the previous year and 31 December of the current one, as the boxes show them.
    static std::pair<QString, QString> DateIniziali(const QDate& oggi);

    // The statement for the two date texts (read by the Italian rules) and the state item.
    // Throws fx::ComError TypeMismatch when a date text is no date or the item's ID is no number.
    static QString SqlCalcola(const QString& dal, const QString& al, const QString& voceStato);
    // "Calcola": the sums per device type, ordered by type name.
    void Calcola(fx::db::Connection& connessione, const QString& dal, const QString& al, const QString& voceStato);
    const std::vector<RigaStatistica>& Righe() const { return righe_; }

    // "Stampa": the rows of the last "Calcola" (none before it) on a connection of its own,
    // with "Parametri di stampa: Dal ... al ..." from the boxes as they are now.
    fx::report::Document ComponiStampa(const QString& strConn, const QString& dal, const QString& al) const;
    // Drops and creates tmp_StampaStatCostRic on the connection and writes the rows into it.
    static void CreaTabellaStampa(fx::db::Connection& connessione, const std::vector<RigaStatistica>& righe);

private:
    std::vector<RigaStatistica> righe_;
};

} // namespace fx::joblist
