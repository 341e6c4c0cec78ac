/*
 * Sums revenue and cost per device type from the repair cards, derives the profit, and prepares
 * the result for printing. Calcola takes its statement from SqlCalcola, reads the grouped sums and
 * keeps the rows in righe_. ComponiStampa copies those kept rows into a temporary table through a
 * connection it opens itself, then runs the report over that table. The printed figures therefore
 * come from the last completed Calcola, while the printed period is whatever date texts the caller
 * passes.
 */
#include "main/joblist/StatCostiRicavi.h"

#include "main/joblist/rptUtili.h"
#include "platform/db/Connection.h"

#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"
#include "shared/SqlLiterals.h"

namespace fx::joblist {

using fx::db::Connection;

namespace {

const QString Sorgente = QStringLiteral("Fixora");

} // namespace

QStringList StatCostiRicavi::VociStatoRip(Connection& connessione)
{
    QStringList voci{VoceTutti};
    auto rs = connessione.openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    // SqlCalcola later splits the chosen item at " - " to get the ID back, so the ID must stay
    // first and the separator unchanged. A Null text becomes an empty string, so the item ends in
    // " - ".
    for (; !rs->eof(); rs->moveNext())
        voci << rs->value(0).toString() + QStringLiteral(" - ") + rs->value(1).toString() + QStringLiteral(" - ")
                + rs->value(2).toString();
    return voci;
}

std::pair<QString, QString> StatCostiRicavi::DateIniziali(const QDate& oggi)
{
    return {QStringLiteral("01/01/") + QStringLiteral("%1").arg(oggi.year() - 1, 4, 10, QLatin1Char('0')),
        QStringLiteral("31/12/") + QStringLiteral("%1").arg(oggi.year(), 4, 10, QLatin1Char('0'))};
}

QString StatCostiRicavi::SqlCalcola(const QString& dal, const QString& al, const QString& voceStato)
{
    const QString primo = voceStato.split(QStringLiteral(" - ")).value(0);
    QString filtroStato;
    // ID 0 is the TUTTI item and adds no condition. Any other first part must read as a whole
    // number: "5" gives "and ID_StatoRip = 5", while "1 OR 1=1" throws before a statement exists.
    if (primo != QLatin1String("0")) {
        const qint32 id = fx::wholeNumber32(primo, Sorgente);
        filtroStato = QStringLiteral(" and ID_StatoRip = ") + QString::number(id) + u' ';
    }
    // The left join keeps cards whose type code has no match; they form one group with a Null
    // name. Both ends of the period are included.
    return QStringLiteral("Select TipoApparecchio, Sum(CostoAddebitato) as Ricavi, Sum(CostoSubito) as Costi ")
        + QStringLiteral("From TApparecchi Left Join TTipiApparecchi ON TApparecchi.Cod_TipoApparecchio = "
                         "TTipiApparecchi.Codice ")
        + QStringLiteral("Where DataRiparazione >= ") + sqltext::dateLiteral(dal, Sorgente)
        + QStringLiteral(" and DataRiparazione <= ") + sqltext::dateLiteral(al, Sorgente) + u' ' + filtroStato
        + QStringLiteral("Group By TipoApparecchio ") + QStringLiteral("Order By TipoApparecchio");
}

void StatCostiRicavi::Calcola(Connection& connessione, const QString& dal, const QString& al, const QString& voceStato)
{
    const QString sql = SqlCalcola(dal, al, voceStato);
    // Rows are gathered locally and moved into righe_ at the end, so a failed query or read leaves
    // the previous result in place.
    std::vector<RigaStatistica> righe;
    auto rs = connessione.openRecordset(sql);
    for (; !rs->eof(); rs->moveNext()) {
        RigaStatistica r;
        r.TipoApparecchio = rs->value(0).toString();
        // A sum over amounts that are all missing is no amount: it counts as 0.
        r.Ricavi = rs->value(1).toCurrency();
        r.Costi = rs->value(2).toCurrency();
        r.Utile = r.Ricavi - r.Costi;
        righe.push_back(std::move(r));
    }
    righe_ = std::move(righe);
}

void StatCostiRicavi::CreaTabellaStampa(Connection& connessione, const std::vector<RigaStatistica>& righe)
{
    try {
        connessione.execute(QStringLiteral("Drop Table tmp_StampaStatCostRic"));
    } catch (const fx::db::DbError&) {
        // Not there yet: the usual case on a fresh connection.
    }
    // The type name keeps the 50 characters of TTipiApparecchi.TipoApparecchio.
    connessione.execute(QStringLiteral("Create Table tmp_StampaStatCostRic (")
        + QStringLiteral("ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,")
        + QStringLiteral("TipoApparecchio TEXT(50) WITH COMPRESSION DEFAULT \"\", ") + QStringLiteral("Ricavi MONEY DEFAULT 0, ")
        + QStringLiteral("Costi MONEY DEFAULT 0, ") + QStringLiteral("Utili MONEY DEFAULT 0) "));
    // SostituisciApici changes the stored name: "Orologio d'epoca" arrives in the table as
    // "Orologio d`epoca".
    for (const RigaStatistica& r : righe)
        connessione.execute(QStringLiteral("Insert Into tmp_StampaStatCostRic (TipoApparecchio,Ricavi,Costi,Utili) Values ")
            + QStringLiteral("('") + fx::shared::SostituisciApici(r.TipoApparecchio) + QStringLiteral("',")
            + fx::shared::ValutaPerSQL(r.Ricavi) + u',' + fx::shared::ValutaPerSQL(r.Costi) + u','
            + fx::shared::ValutaPerSQL(r.Utile) + u')');
}

fx::report::Document StatCostiRicavi::ComponiStampa(const QString& strConn, const QString& dal, const QString& al) const
{
    auto cn = Connection::open(strConn);
    // The table is visible only on the connection that created it, so the report below must read
    // through this same cn.
    CreaTabellaStampa(*cn, righe_);
    rptUtili report;
    auto& parametri = report.control<fx::report::Label>(QStringLiteral("lblParametri"));
    parametri.text += QStringLiteral(" Dal ") + dal + QStringLiteral(" al ") + al;
    report.setDataSource(*cn, QStringLiteral("Select * From tmp_StampaStatCostRic Order By TipoApparecchio"));
    return report.run();
}

} // namespace fx::joblist
