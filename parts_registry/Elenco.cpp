/*
 * Builds the SQL text of the article list and of the inventory, and turns one stored article into
 * a grid row. The filters become a db::Statement, condition text plus parameter values, which
 * sqlElenco and sqlInventario splice in after a Where that is already true, so it may be empty.
 * Both return text alone: whoever runs it must also pass the values kept in that statement. The
 * conditions rely on t1 being TPezziSchedario.
 */
#include "parts_registry/Elenco.h"

#include "parts_registry/Giacenza.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "shared/SqlLiterals.h"

namespace fx::registry {

db::Statement condizioniElenco(const FiltriElenco& f)
{
    db::Statement c;
    // An empty text adds no condition. Otherwise codice "AB" adds t1.Codice Like ? with the value
    // "AB%". The column name is joined into the SQL itself, so it must stay a literal from this
    // function.
    const auto inizia = [&](const char* colonna, const QString& testo) {
        if (testo.isEmpty())
            return;
        c.andWhere(QStringLiteral("t1.") + QLatin1String(colonna) + QStringLiteral(" Like ?"), {testo + u'%'});
    };
    inizia("Descrizione", f.descrizione);
    inizia("Codice", f.codice);
    inizia("Annotazioni", f.annotazioni);
    if (!f.codBarre.isEmpty())
        c.andWhere(QStringLiteral("t1.CodBarre = ?"), {f.codBarre});
    if (f.idMarca != 0)
        c.andWhere(QStringLiteral("t1.ID_Marca = ") + QString::number(f.idMarca));
    if (f.idTipoApparecchio != 0)
        c.andWhere(QStringLiteral("t1.ID_TipoApparecchio = ") + QString::number(f.idTipoApparecchio));
    return c;
}

const QString& sqlBaseElenco()
{
    static const QString s = QStringLiteral(
        "Select t1.ID, t1.Codice, t1.CodBarre as [Codice a Barre], t1.Descrizione, t3.TipoApparecchio as Tipo, t2.Marca, "
        "t1.PrzList1 as [Listino 1], t1.PrezzoAcq as [Prz Acq], t1.PrezzoUltAcq as [Prz Ult Acq] "
        "From (TPezziSchedario t1 Left Join TMarche t2 ON t1.ID_Marca = t2.ID) "
        "Left Join TTipiApparecchi t3 ON t1.ID_TipoApparecchio = t3.ID");
    return s;
}

QString sqlElenco(const db::Statement& c)
{
    return sqlBaseElenco() + QStringLiteral(" Where True ") + c.sql + QStringLiteral(" Order By t1.Codice");
}

std::optional<QString> rigaElenco(db::Connection& cn, long long id)
{
    shared::AggiornaCacheJet(cn);
    const auto rs
        = cn.openRecordset(sqlBaseElenco() + QStringLiteral(" Where t1.ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    QString riga;
    // The tab comes before each value, which is what makes the leading empty cell: values 7 and A1
    // give tab, 7, tab, A1.
    for (int i = 0; i < rs->fieldCount(); ++i) riga += u'\t' + italian::text(rs->value(i));
    return riga;
}

const QString& sqlTipiApparecchi()
{
    static const QString s = QStringLiteral("Select ID, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio");
    return s;
}

const QString& sqlMarche()
{
    static const QString s = QStringLiteral("Select ID, Marca From TMarche Order by Marca");
    return s;
}

QString descrizioneFiltri(const QString& tipo, const QString& marca)
{
    QString d;
    if (!tipo.isEmpty())
        d = QStringLiteral("Tipo: ") + tipo;
    if (!marca.isEmpty())
        d += QStringLiteral(" - Marca: ") + marca;
    return d;
}

QString sqlInventario(const db::Statement& c, bool ordinaMarca)
{
    // Here t2 and t3 are movement lines and the brand is t4, unlike the list's query, so added
    // conditions can count on t1 alone. TotUscite sums Qta as stored, without the sign of EU.
    return QStringLiteral("Select t1.Codice, t1.Descrizione, t1.PrzList1, t1.PrezzoAcq, t1.PrezzoUltAcq, t1.ScortaMin, "
                          "t4.Marca, t1.AliqIvaAcquisto, t1.AliqIvaVendita, "
                          "(Select Sum(Qta) From TRicambiMovim t2 Where t1.Codice = t2.CodiceArticolo and t2.EU = 1) "
                          "as TotEntrate, "
                          "(Select Sum(Qta) From TRicambiMovim t3 Where t1.Codice = t3.CodiceArticolo and t3.EU = -1) "
                          "as TotUscite, ")
        + sqlGiacenza(QStringLiteral("t1.Codice"))
        + QStringLiteral(" as Giacenza From TPezziSchedario t1 Left Join TMarche t4 ON t1.ID_Marca = t4.ID Where 1=1") + c.sql
        + (ordinaMarca ? QStringLiteral(" Order By t4.Marca, t1.Descrizione") : QStringLiteral(" Order By t1.Codice"));
}

bool rigaInventarioStampata(long long giacenza, long long scortaMin, const OpzioniInventario& o)
{
    // With sottoScorta a minimum of 5 keeps a stock of 5 and drops 6, and a minimum of 0 drops the
    // row. With both options on, a stock of 0 is left out even when it is below the minimum.
    if (o.sottoScorta && (scortaMin == 0 || (scortaMin > 0 && giacenza > scortaMin)))
        return false;
    return !(o.escludiGiac0 && giacenza == 0);
}

} // namespace fx::registry
