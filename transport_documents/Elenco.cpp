/*
 * Builds the SQL that lists transport documents and runs the lookups, number proposals and
 * deletion around them. The list query and the single-row query share one base Select, so both
 * give the same columns. Lookups work in two steps: a fixed definition supplies the picker's query
 * and table, then the chosen id is read back from that table. Functions that touch the database
 * take the connection from the caller, and the only data kept between calls is constant. An id of
 * 0 stands for "none" in filters, arguments and stored links.
 */
#include "transport_documents/Elenco.h"

#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <QDir>

namespace fx::bolle {

namespace {

const QString Crlf = QStringLiteral("\r\n");

const QString Sorgente = QStringLiteral("BolleViaggio");

QString testo(const db::Recordset& rs, const char* colonna)
{
    return rs.value(QString::fromLatin1(colonna)).toString();
}

// Builds a three-line block: name, street, then postcode, town and province separated by spaces.
// The name column is a parameter because carriers keep it in RagioneSociale and destinations in
// Nome. Empty fields still leave their separators behind.
QString indirizzo(const db::Recordset& rs, const char* nome)
{
    return testo(rs, nome) + Crlf + testo(rs, "Indirizzo") + Crlf + testo(rs, "Cap") + u' ' + testo(rs, "Citta") + u' '
        + testo(rs, "Prov");
}

} // namespace

const QString& queryBase()
{
    // Left joins keep a document in the list even when its centre, customer or reason has no
    // matching row. The joined tables have an ID too, so conditions added later must write
    // TDocTrasporto.ID in full.
    static const QString q
        = QStringLiteral("Select TDocTrasporto.ID, DataDoc as Data_Doc, Sigla, Num, TCausaliDDT.NomeCausale as Causale, ")
        + QStringLiteral("TCentriAss.RagioneSociale as Centro_Assistenza, TCommittenti.Committente ")
        + QStringLiteral("From ((TDocTrasporto Left Join TCentriAss ON TDocTrasporto.ID_CentroAss = TCentriAss.ID) ")
        + QStringLiteral("Left Join TCommittenti ON TDocTrasporto.ID_Committente = TCommittenti.ID) ")
        + QStringLiteral("left Join TCausaliDDT ON TDocTrasporto.ID_Causale = TCausaliDDT.ID");
    return q;
}

db::Statement condizioniElenco(const FiltroElenco& f)
{
    // The date range is always present, so the text after Where is never empty and later
    // conditions can simply be joined with And. Both ends are included.
    db::Statement c{QStringLiteral("DataDoc >= ? and DataDoc <= ?"), {typedDate(f.dal, Sorgente), typedDate(f.al, Sorgente)}};
    if (!f.sigla.isEmpty())
        c.andWhere(QStringLiteral("Sigla = ?"), {f.sigla});
    if (!f.num.isEmpty())
        c.andWhere(QStringLiteral("Num = ?"), {f.num});
    // A key of 0 adds no condition, so documents of all centres stay in the list.
    if (const long long id = keyOfTag(f.idCentroAss))
        c.andWhere(QStringLiteral("TDocTrasporto.ID_CentroAss = ") + QString::number(id));
    return c;
}

db::Statement sqlElenco(const FiltroElenco& f)
{
    db::Statement s{queryBase() + QStringLiteral(" Where ")};
    // Documents with the same date are ordered by descending ID, which keeps their order stable.
    return s.add(condizioniElenco(f)).add(QStringLiteral(" Order By DataDoc DESC, TDocTrasporto.ID DESC"));
}

QString sqlRiga(long long id)
{
    return queryBase() + QStringLiteral(" Where TDocTrasporto.ID = ") + QString::number(id);
}

void eliminaDocumento(db::Connection& cn, long long id)
{
    // A half-done delete would leave lines without a document or cards pointing at it.
    cn.writeTransaction([&] {
        // Each of the four statements has exactly one placeholder, so they can share this list.
        const Params p{Value(id)};
        cn.execute(QStringLiteral("Delete From TDocTrasporto Where ID = ?"), p);
        cn.execute(QStringLiteral("Delete From TDocTrasportoRighe Where ID_DocTrasporto = ?"), p);
        // Cards are kept; only their link to the deleted document is reset to 0.
        cn.execute(QStringLiteral("Update TApparecchi Set ID_UltDDTEntrata = 0 Where ID_UltDDTEntrata = ?"), p);
        cn.execute(QStringLiteral("Update TApparecchi Set ID_UltDDTUscita = 0 Where ID_UltDDTUscita = ?"), p);
    });
}

// Proposes a number only for type "U"; other types, or an empty settings table, give an empty
// proposal. A stored UltNumDDT of 41 yields "42". Nothing is written back, so repeated calls give
// the same number until the setting changes.
NumeroProposto proponiNumero(db::Connection& cn, const QString& tipoMovim)
{
    if (tipoMovim != QLatin1String("U"))
        return {};
    const auto rs = cn.openRecordset(QStringLiteral("Select SiglaDDT, UltNumDDT From TImpostazioni"));
    if (rs->eof())
        return {};
    return {testo(*rs, "SiglaDDT"), QString::number(rs->value(QStringLiteral("UltNumDDT")).toInt() + 1)};
}

bool riproponeNumero(long long idRecord, const QString& direzionePrima, const QString& direzioneDopo)
{
    // A new record (id 0) always qualifies; a saved one only if its direction changed. Record 7
    // going from "U" to "U" gives false.
    return idRecord == 0 || direzionePrima != direzioneDopo;
}

// The enum value is used directly as the array index, so entries must stay in the order of Scelta,
// and a new enumerator needs its entry at the same position.
const DefinizioneRicerca& definizioneRicerca(Scelta s)
{
    // clang-format off
    static const DefinizioneRicerca definizioni[] = {
        {QStringLiteral("Select ID, RagioneSociale From TCentriAss Order by RagioneSociale"),
         QStringLiteral("Elenco Centri di Assistenza"), QStringLiteral("TCentriAss")},
        {QStringLiteral("Select ID, NomeCausale as Causale From TCausaliDDT Order by ID"),
         QStringLiteral("Elenco Causali di Movimentazione"), QStringLiteral("TCausaliDDT")},
        {QStringLiteral("Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale"),
         QStringLiteral("Elenco PuntiRiparazione"), QStringLiteral("TCentriAss")},
        {QStringLiteral("Select ID, Committente From TCommittenti Order by Committente"),
         QStringLiteral("Elenco Committenti"), QStringLiteral("TCommittenti")},
        {QStringLiteral("Select ID, RagioneSociale, Citta From TVettori Order by RagioneSociale"),
         QStringLiteral("Elenco Vettori"), QStringLiteral("TVettori")},
    };
    // clang-format on
    return definizioni[int(s)];
}

// The customer takes precedence when both ids are set, whereas destinazionePredefinita looks at
// the centre first. With both at 0 the result is an empty string, which the caller must check
// before running it.
QString sqlRicercaDestinazioni(long long idCentroAss, long long idCommittente)
{
    const QString colonne
        = QStringLiteral("Select ID, Nome, Indirizzo, (Citta + ' ' + Cap + ' ' + Prov) as Luogo, Predefinita as Predef ");
    if (idCommittente != 0)
        return colonne + QStringLiteral("From TDestinazioni Where ID_Committente = ") + QString::number(idCommittente);
    if (idCentroAss != 0)
        return colonne + QStringLiteral("From TDestinazioni Where ID_CentroAssistenza = ") + QString::number(idCentroAss);
    return {};
}

std::optional<RigaScelta> leggiScelta(db::Connection& cn, Scelta s, const QString& codice)
{
    const long long id = wholeNumber(codice, Sorgente);
    // A table name cannot be bound as a parameter, so it comes from the fixed definitions; only
    // the id is bound.
    const auto rs
        = cn.openRecordset(QStringLiteral("Select * From ") + definizioneRicerca(s).tabella + QStringLiteral(" Where ID = ?"),
            db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    RigaScelta r;
    r.id = testo(*rs, "ID");
    // Fields not assigned in a case keep their defaults: tipoMovim is filled only for Causale,
    // blocco only for Vettore.
    switch (s) {
    case Scelta::Causale:
        r.nome = testo(*rs, "NomeCausale");
        r.tipoMovim = testo(*rs, "TipoMovim");
        break;
    case Scelta::Committente:
        r.nome = testo(*rs, "Committente");
        break;
    case Scelta::Vettore:
        r.nome = testo(*rs, "RagioneSociale");
        r.blocco = indirizzo(*rs, "RagioneSociale");
        break;
    case Scelta::CentroElenco:
    case Scelta::CentroAss:
        r.nome = testo(*rs, "RagioneSociale");
        break;
    }
    return r;
}

std::optional<QString> leggiDestinazione(db::Connection& cn, long long id)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select * From TDestinazioni Where ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    return indirizzo(*rs, "Nome");
}

// If several destinations are flagged as default, the lowest ID wins; 0 means there is none.
long long destinazionePredefinita(db::Connection& cn, long long idCentroAss, long long idCommittente)
{
    QString sql;
    long long id = 0;
    if (idCentroAss != 0) {
        sql = QStringLiteral("Select ID From TDestinazioni Where ID_CentroAssistenza = ? and Predefinita = True Order By ID");
        id = idCentroAss;
    } else if (idCommittente != 0) {
        sql = QStringLiteral("Select ID From TDestinazioni Where ID_Committente = ? and Predefinita = True Order By ID");
        id = idCommittente;
    } else {
        return 0;
    }
    const auto rs = cn.openRecordset(sql, db::CursorType::ForwardOnly, {Value(id)});
    return rs->eof() ? 0 : rs->value(0).toInt();
}

} // namespace fx::bolle

namespace fx::bolle {

std::optional<long long> idSchedaPerNumero(db::Connection& cn, const QString& numero)
{
    // Text that is not a whole number ends here without a query, and the caller gets the same
    // empty result as for an unknown card number.
    const std::optional<long long> n = tryWholeNumber(numero);
    if (!n)
        return std::nullopt;
    const auto rs = cn.openRecordset(
        QStringLiteral("Select ID From TApparecchi Where NumeroScheda = ?"), db::CursorType::ForwardOnly, {Value(*n)});
    if (rs->eof())
        return std::nullopt;
    return rs->value(0).toInt();
}

QString programmaVistaPratica(const QString& cartellaPropria)
{
    // Only joins the path; it does not check that the program exists.
    return QDir(cartellaPropria).filePath(QStringLiteral("VistaPratica"));
}

QStringList campiVistaPratica(const QString& strConn, long long idScheda)
{
    // The order matters to whoever reads the list: connection string first, then the card id in
    // decimal.
    return {strConn, QString::number(idScheda)};
}

} // namespace fx::bolle
