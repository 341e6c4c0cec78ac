/*
 * Turns the filter into one SQL statement, built in layers: the fixed columns and joins, the
 * conditions of the filled boxes, then the order. Typed dates and texts travel as parameters,
 * while the keys of chosen rows become numbers and are written into the text. The lookups are
 * constant definitions picked by kind, and leggiScelta uses the same definitions to read the
 * chosen row back.
 */
#include "editors/TransitiCellulari/Movimenti.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

namespace fx::editors::transiti {

namespace {

const QString Sorgente = QStringLiteral("TransitiCellulari");

} // namespace

// The left joins keep a document that has no lines, centre or principal: it still gives one row,
// with those columns null. A document with two lines gives two rows.
const QString& colonneMovimenti()
{
    static const QString c
        = QStringLiteral("Select DataDoc, Sigla, Num, TipoMovim, TDocTrasportoRighe.Matricola, TDocTrasportoRighe.Descrizione, ")
        + QStringLiteral("TCentriAss.RagioneSociale as CentroAss, TCommittenti.Committente ")
        + QStringLiteral(
            "From ((TDocTrasporto Left Join TDocTrasportoRighe ON TDocTrasporto.ID = TDocTrasportoRighe.ID_DocTrasporto) ")
        + QStringLiteral("Left Join TCentriAss ON TDocTrasporto.ID_CentroAss = TCentriAss.ID) ")
        + QStringLiteral("Left Join TCommittenti ON TDocTrasporto.ID_Committente = TCommittenti.ID");
    return c;
}

// The dates are always present, so each later condition can be joined with "and". Placeholders are
// matched by position: a text condition and its value must be added together.
db::Statement condizioniMovimenti(const FiltroMovimenti& f)
{
    db::Statement c{QStringLiteral(" DataDoc >= ? and DataDoc <= ?"), {typedDate(f.dal, Sorgente), typedDate(f.al, Sorgente)}};
    if (!f.sigla.isEmpty())
        c.andWhere(QStringLiteral("Sigla = ?"), {f.sigla});
    if (!f.num.isEmpty())
        c.andWhere(QStringLiteral("Num = ?"), {f.num});
    if (!f.seriale.isEmpty())
        c.andWhere(QStringLiteral("TDocTrasportoRighe.Matricola = ?"), {f.seriale});
    // A key of 0 means no choice and adds no condition; otherwise the number itself is written, as
    // in "ID_Causale = 4".
    if (const long long id = keyOfTag(f.idCausale))
        c.andWhere(QStringLiteral("ID_Causale = ") + QString::number(id));
    if (const long long id = keyOfTag(f.idCentroAss))
        c.andWhere(QStringLiteral("ID_CentroAss = ") + QString::number(id));
    if (const long long id = keyOfTag(f.idCommittente))
        c.andWhere(QStringLiteral("ID_Committente = ") + QString::number(id));
    return c;
}

db::Statement sqlMovimenti(const FiltroMovimenti& f)
{
    // The documents' and lines' keys settle the order within a day, so the print lists
    // the lines exactly as the grid does.
    db::Statement s{colonneMovimenti() + QStringLiteral(" Where ")};
    return s.add(condizioniMovimenti(f)).add(QStringLiteral(" Order By DataDoc, TDocTrasporto.ID, TDocTrasportoRighe.ID"));
}

// The dates are printed as typed, without a check. A chosen row appears by its name while the
// statement goes by its ID, so the two must be set and cleared together.
QString descrizioneFiltri(const FiltroMovimenti& f)
{
    QString d = QStringLiteral("Dal ") + f.dal + QStringLiteral(" al ") + f.al;
    const std::pair<const char*, const QString*> parti[] = {
        {" - Sigla: ", &f.sigla},
        {" - Num: ", &f.num},
        {" - Seriale: ", &f.seriale},
        {" - Causale: ", &f.causale},
        {" - Centro Ass.: ", &f.centroAss},
        {" - Committente: ", &f.committente},
    };
    for (const auto& [etichetta, testo] : parti)
        if (!testo->isEmpty())
            d += QString::fromLatin1(etichetta) + *testo;
    return d;
}

const DefinizioneRicerca& definizioneRicerca(Scelta s)
{
    // clang-format off
    static const DefinizioneRicerca causale{
        QStringLiteral("Select ID, NomeCausale as Causale From TCausaliDDT Order by ID"),
        QStringLiteral("Elenco Causali di Movimentazione"),
        QStringLiteral("Select * From TCausaliDDT Where ID = "), QStringLiteral("NomeCausale")};
    static const DefinizioneRicerca centro{
        QStringLiteral("Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale"),
        QStringLiteral("Elenco PuntiRiparazione"),
        QStringLiteral("Select * From TCentriAss Where ID = "), QStringLiteral("RagioneSociale")};
    static const DefinizioneRicerca committente{
        QStringLiteral("Select ID, Committente From TCommittenti Order by Committente"),
        QStringLiteral("Elenco Committenti"),
        QStringLiteral("Select * From TCommittenti Where ID = "), QStringLiteral("Committente")};
    // clang-format on
    switch (s) {
    case Scelta::Causale:
        return causale;
    case Scelta::CentroAss:
        return centro;
    case Scelta::Committente:
        break;
    }
    return committente;
}

// The code becomes a number before it is joined to the statement, so a text such as "1 or 1=1"
// throws and never reaches the database.
std::optional<RigaScelta> leggiScelta(db::Connection& cn, Scelta s, const QString& codice)
{
    const long long id = wholeNumber(codice, Sorgente);
    const DefinizioneRicerca& def = definizioneRicerca(s);
    const auto rs = cn.openRecordset(def.riga + QString::number(id));
    if (rs->eof())
        return std::nullopt;
    RigaScelta r;
    r.id = rs->value(QStringLiteral("ID")).toString();
    r.nome = rs->value(def.colonnaNome).toString();
    // Only the reasons are asked for this column; the other kinds leave the direction empty.
    if (s == Scelta::Causale)
        r.tipoMovim = rs->value(QStringLiteral("TipoMovim")).toString();
    return r;
}

} // namespace fx::editors::transiti
