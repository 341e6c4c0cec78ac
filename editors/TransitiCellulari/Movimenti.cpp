#include "editors/TransitiCellulari/Movimenti.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"

namespace fx::editors::transiti {

namespace {

[[noreturn]] void tipoNonCorrispondente()
{
    throw ComError(ComError::TypeMismatch, QStringLiteral("TransitiCellulari"), QStringLiteral("Tipo non corrispondente"));
}

QDate data(const QString& testo)
{
    const std::optional<QDate> d = italian::parseDate(testo);
    if (!d)
        tipoNonCorrispondente();
    return *d;
}

// A chosen row's Tag as a number; 0 (no choice) for anything else.
long long chiave(const QString& tag)
{
    bool ok = false;
    const long long n = tag.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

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

db::Statement condizioniMovimenti(const FiltroMovimenti& f)
{
    db::Statement c{QStringLiteral(" DataDoc >= ? and DataDoc <= ?"), {data(f.dal), data(f.al)}};
    if (!f.sigla.isEmpty())
        c.andWhere(QStringLiteral("Sigla = ?"), {f.sigla});
    if (!f.num.isEmpty())
        c.andWhere(QStringLiteral("Num = ?"), {f.num});
    if (!f.seriale.isEmpty())
        c.andWhere(QStringLiteral("TDocTrasportoRighe.Matricola = ?"), {f.seriale});
    if (const long long id = chiave(f.idCausale))
        c.andWhere(QStringLiteral("ID_Causale = ") + QString::number(id));
    if (const long long id = chiave(f.idCentroAss))
        c.andWhere(QStringLiteral("ID_CentroAss = ") + QString::number(id));
    if (const long long id = chiave(f.idCommittente))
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

Dictionary parametriRicerca(Scelta s, const QString& strConn)
{
    const DefinizioneRicerca& def = definizioneRicerca(s);
    Dictionary d;
    d.set(QStringLiteral("StrConn"), strConn);
    d.set(QStringLiteral("strSqlSelectGenerica"), def.elenco);
    d.set(QStringLiteral("strTitoloGenerico"), def.titolo);
    return d;
}

std::optional<RigaScelta> leggiScelta(db::Connection& cn, Scelta s, const QString& codice)
{
    bool ok = false;
    const long long id = codice.trimmed().toLongLong(&ok);
    if (!ok)
        tipoNonCorrispondente();
    const DefinizioneRicerca& def = definizioneRicerca(s);
    const auto rs = cn.openRecordset(def.riga + QString::number(id));
    if (rs->eof())
        return std::nullopt;
    RigaScelta r;
    r.id = rs->value(QStringLiteral("ID")).toString();
    r.nome = rs->value(def.colonnaNome).toString();
    if (s == Scelta::Causale)
        r.tipoMovim = rs->value(QStringLiteral("TipoMovim")).toString();
    return r;
}

} // namespace fx::editors::transiti
