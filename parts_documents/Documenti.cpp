/*
 * Lists, loads, saves and deletes the documents that bring spare parts into stock or take them
 * out: a heading in TPezziCarichi with its lines in TRicambiMovim. The list query is put together
 * from shared pieces, so rigaDocumento reads one document with the same columns and filters as the
 * full list. SalvaDocumento works in a single write transaction: it settles the number under a
 * lock, writes the heading, replaces the lines and then updates the last purchase prices. Outcomes
 * the user can correct come back in EsitoSalvataggio; the others are thrown.
 */
#include "parts_documents/Documenti.h"

#include "main/jobcard/modGestioneRicambi.h"
#include "platform/db/Connection.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TextCase.h"
#include "shared/SqlLiterals.h"

#include <QSet>
#include <limits>

namespace fx::documenti {

namespace {

// Plain digits with no separators, fit both for SQL text and for a document number.
QString num(long long n)
{
    return QString::number(n);
}

// The progress callback is optional; calling an empty std::function would throw.
void segna(const std::function<void(Passo)>& passo, Passo p)
{
    if (passo)
        passo(p);
}

} // namespace

// Does not return: it throws with the text for that line, counted from 1, and adds that the
// document was not saved. If there is no text for the quantity, that sentence stands alone.
void rifiutaQuantita(int riga, const QString& qta)
{
    throw ComError(ComError::Overflow, QStringLiteral("PezziCarichi"),
        jobcard::quantitaRifiutata(riga, qta).value_or(QString()) + QStringLiteral(" Il documento non è stato salvato."));
}

// Each filter that is filled in adds one condition, and its values are appended in the order of
// their question marks. With no filter the result is empty and the list shows every document.
db::Statement condizioniDocumenti(const FiltriDocumenti& f)
{
    db::Statement c;
    // No wildcard is added, so "12" finds the number 12 alone, unless the user types wildcards;
    // the notes below are searched anywhere in the text.
    if (!f.numDoc.isEmpty())
        c.andWhere(QStringLiteral("t1.NumDoc Like ?"), {f.numDoc});
    if (!f.annotazioni.isEmpty())
        c.andWhere(QStringLiteral("t1.Annotazione Like ?"), {u'%' + f.annotazioni + u'%'});
    const auto dal = italian::parseDate(f.dataDal);
    const auto al = italian::parseDate(f.dataAl);
    // The period applies only when both dates can be read; one date alone filters nothing.
    if (dal && al)
        // The whole last day, whatever time a document carries.
        c.andWhere(QStringLiteral("t1.DataMovim >= ? and t1.DataMovim <= ?"), {*dal, QDateTime(*al, QTime(23, 59, 59))});
    // E selects loads and U unloads; with any other value both kinds are listed.
    if (f.tipo == u'E')
        c.andWhere(QStringLiteral("t1.TipoMov = 1"));
    else if (f.tipo == u'U')
        c.andWhere(QStringLiteral("t1.TipoMov = -1"));
    if (f.idFornitore != 0)
        c.andWhere(QStringLiteral("t1.ID_Fornitore = ") + num(f.idFornitore));
    // Exists lists a document once even when the article is on several of its lines, where a join
    // would repeat it.
    if (!f.codArt.isEmpty())
        c.andWhere(QStringLiteral(
                       "Exists (Select t4.ID From TRicambiMovim t4 Where t4.ID_PezziCarichi = t1.ID and t4.CodiceArticolo = ?)"),
            {f.codArt});
    return c;
}

// rigaDocumento relies on this column order: the type is at index 3 and the total at index 7,
// counting from 0. The total adds VAT line by line: 2 pieces at 10 with 22% give 20 + 4.4 = 24.4.
// A document without lines has a null total.
const QString& sqlSelectDocumenti()
{
    static const QString s = QStringLiteral(
        "SELECT t1.ID, t1.DataMovim as Data, t1.NumDoc as Numero, t1.TipoMov as [Tipo Mov], t2.RagioneSociale as Fornitore, "
        "t3.NumeroScheda as [Scheda], t1.Annotazione, "
        "(Select Sum( (Qta * Prezzo) + ((Qta * Prezzo) * AliqIva / 100) ) From TRicambiMovim Where ID_PezziCarichi = t1.ID) "
        "as Totale ");
    return s;
}

// Left joins keep documents that have no supplier or no job card. The parentheses nest the two
// joins, as Jet requires.
const QString& sqlFromDocumenti()
{
    static const QString s = QStringLiteral(" (TPezziCarichi t1 Left Join TFornitori t2 ON t1.ID_Fornitore = t2.ID) Left Join "
                                            "TApparecchi t3 ON t3.ID = t1.ID_Scheda ");
    return s;
}

// The leading True gives the added conditions something to attach to, and keeps the clause valid
// when there are none.
QString sqlWhereDocumenti(const db::Statement& c)
{
    return QStringLiteral("True ") + c.sql;
}

// Latest date first; between documents of the same date and time, the one with the higher ID.
QString sqlElencoDocumenti(const db::Statement& c)
{
    return sqlSelectDocumenti() + QStringLiteral(" FROM ") + sqlFromDocumenti() + QStringLiteral(" WHERE ") + sqlWhereDocumenti(c)
        + QStringLiteral(" Order By t1.DataMovim DESC, t1.ID DESC ");
}

// 1 becomes E and -1 becomes U; any other text is returned unchanged.
QString letteraTipo(const QString& tipoMov)
{
    if (tipoMov == QLatin1String("1"))
        return QStringLiteral("E");
    if (tipoMov == QLatin1String("-1"))
        return QStringLiteral("U");
    return tipoMov;
}

// Reads one document as a row of the list. Gives nothing when the document is gone or no longer
// meets the filters, so a caller can tell that it does not belong in the list.
std::optional<QString> rigaDocumento(db::Connection& cn, const db::Statement& c, long long id)
{
    shared::AggiornaCacheJet(cn);
    Params p = c.params;
    // The ID goes last because its condition is added after those of the filters.
    p.emplace_back(id);
    const auto rs = cn.openRecordset(sqlSelectDocumenti() + QStringLiteral(" FROM ") + sqlFromDocumenti()
            + QStringLiteral(" WHERE ") + sqlWhereDocumenti(c) + QStringLiteral(" and t1.ID = ?"),
        db::CursorType::ForwardOnly, p);
    if (rs->eof())
        return std::nullopt;
    QString riga;
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const Value v = rs->value(i);
        QString testo = italian::text(v);
        // Indexes follow sqlSelectDocumenti: 3 is the type, 7 the total. A null total is not
        // formatted, so it does not turn into zero.
        if (i == 3)
            testo = letteraTipo(testo);
        else if (i == 7 && !v.isMissing())
            testo = italian::format(v.toDouble(), QStringLiteral("#,##0.00"));
        // A tab goes before every field, the first one included, so the row starts with a tab.
        riga += u'\t' + testo;
    }
    return riga;
}

QString prossimoScarico(db::Connection& cn)
{
    return num(jobcard::prossimoNumeroScarico(cn));
}

// An unload gets the next number of the counter, a load the date and time: 5 March 2024 at
// 14:07:09 gives 20240305140709. Nothing is reserved here; SalvaDocumento checks the number again
// under its locks.
QString proponiNumeroDoc(db::Connection& cn, int tipoMov, const QDateTime& adesso)
{
    if (tipoMov == Scarico)
        return prossimoScarico(cn);
    return adesso.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// True means the number can be used. Without a supplier there is nothing to compare, and the
// document's own ID is left out so that it does not clash with itself. It takes no lock, so
// SalvaDocumento repeats the look-up.
bool VerificaNumeroDoc(db::Connection& cn, const Documento& d)
{
    if (d.idFornitore == 0)
        return true;
    return cn
        .scalar(QStringLiteral("Select ID From TPezziCarichi Where NumDoc = ? and ID_Fornitore = ? and ID <> ?"),
            {Value(d.numDoc), Value(d.idFornitore), Value(d.id)})
        .isMissing();
}

// An empty number, an unreadable date or a number the supplier already has is reported in the
// state, with nothing written. On success the returned number may differ from the one given, and
// avviso then tells the user.
EsitoSalvataggio SalvaDocumento(db::Connection& cn, const Documento& d, const std::function<void(Passo)>& passo)
{
    EsitoSalvataggio esito;
    if (d.numDoc.isEmpty()) {
        esito.stato = EsitoSalvataggio::Stato::NumeroVuoto;
        return esito;
    }
    const auto data = italian::parseDate(d.dataMovim);
    if (!data) {
        esito.stato = EsitoSalvataggio::Stato::DataErrata;
        return esito;
    }
    // TRicambiMovim.Qta is a Long on every engine: what one would store and another refuse
    // is refused here, before anything is written.
    for (std::size_t i = 0; i < d.righe.size(); ++i)
        if (d.righe[i].qta < std::numeric_limits<qint32>::min() || d.righe[i].qta > std::numeric_limits<qint32>::max())
            rifiutaQuantita(int(i + 1), QString::number(d.righe[i].qta));
    cn.writeTransaction([&] {
        // Starts from a fresh result, so a second run of this body would carry nothing over from
        // the first.
        esito = EsitoSalvataggio();
        esito.numDoc = d.numDoc;
        segna(passo, Passo::Numero);
        if (d.tipoMov == Scarico) {
            // The job card numbers its unload documents under the same lock.
            cn.lockCounter(QString::fromLatin1(jobcard::ContatoreScarichi));
            // Intact means a new document whose proposed number was not edited: it takes whatever
            // number is next now. A number typed by hand is kept unless another unload has it.
            const bool intatto = d.id == 0 && d.numDoc == d.numeroProposto;
            const bool usato
                = !cn.scalar(QStringLiteral("Select ID From TPezziCarichi Where TipoMov = -1 and NumDoc = ? and ID <> ?"),
                         {Value(d.numDoc), Value(d.id)})
                       .isMissing();
            if (intatto || usato) {
                esito.numDoc = prossimoScarico(cn);
                // If 15 was proposed and another workstation has stored it since, the document is
                // saved as 16, for example, and the notice names both. When the proposed number is
                // still the next one, nothing is said.
                if (usato || esito.numDoc != d.numDoc)
                    esito.avviso = QStringLiteral("Il numero %1 \u00e8 gi\u00e0 stato utilizzato: il documento \u00e8 stato "
                                                  "salvato con il numero %2.")
                                       .arg(d.numDoc, esito.numDoc);
            }
        }
        if (d.idFornitore != 0) {
            // A supplier's key past its column is refused as the write would refuse it, before the
            // look-up below, which PostgreSQL would refuse naming no column.
            if (const QString rifiuto = schema::limitiColonna(QStringLiteral("TPezziCarichi"), QStringLiteral("ID_Fornitore"))
                                            .refusal(Value(d.idFornitore));
                !rifiuto.isEmpty())
                throw db::DbError(db::ValueDoesNotFit, rifiuto);
            // Two workstations storing one supplier's number at once: the second sees the first.
            cn.lockCounter(QStringLiteral("TPezziCarichi.NumDoc.Fornitore"));
            // Looks at the number as it stands after any renumbering, among loads and unloads of
            // the supplier alike.
            if (!cn.scalar(QStringLiteral("Select ID From TPezziCarichi Where NumDoc = ? and ID_Fornitore = ? and ID <> ?"),
                       {Value(esito.numDoc), Value(d.idFornitore), Value(d.id)})
                     .isMissing()) {
                esito.stato = EsitoSalvataggio::Stato::NumeroDuplicato;
                // The notice would say that the document was saved under a new number, which is
                // not so here.
                esito.avviso.clear();
                return; // nothing written: the transaction commits empty
            }
        }

        segna(passo, Passo::Testata);
        // A column present in comeLetti is written back with the value it was read with; otherwise
        // the value from the form is used. Number and date do not pass through here.
        const auto scritto = [&](const char* colonna, const Value& daCampo) {
            const auto it = d.comeLetti.find(QString::fromLatin1(colonna));
            return it != d.comeLetti.end() ? it->second : daCampo;
        };
        // The order matches the question marks of both the insert and the update; the update adds
        // the ID at the end.
        const Params testata{Value(esito.numDoc), Value(*data), scritto("TipoMov", Value(d.tipoMov)),
            scritto("Annotazione", Value(d.annotazione)), scritto("ID_Fornitore", Value(d.idFornitore)),
            scritto("TotaleDoc", Value(d.totaleDoc.toDouble()))};
        if (d.id == 0) {
            esito.id = cn.insertGetId(QStringLiteral("Insert Into TPezziCarichi (NumDoc, DataMovim, TipoMov, Annotazione, "
                                                     "ID_Fornitore, TotaleDoc) Values (?, ?, ?, ?, ?, ?)"),
                testata);
        } else {
            // ID_Scheda stays: a job card's document keeps its card.
            Params p = testata;
            p.emplace_back(d.id);
            // No row updated means the document was deleted in the meantime; the exception leaves
            // before any line is written for a heading that does not exist.
            if (cn.execute(QStringLiteral("Update TPezziCarichi Set NumDoc = ?, DataMovim = ?, TipoMov = ?, Annotazione = ?, "
                                          "ID_Fornitore = ?, TotaleDoc = ? Where ID = ?"),
                    p)
                == 0)
                throw db::DbError(3021, QStringLiteral("Il documento non esiste pi\u00f9."));
            esito.id = d.id;
        }

        segna(passo, Passo::Righe);
        // The lines are replaced as a whole, so they get new IDs in the order of d.righe, the
        // order in which caricaRighe reads them back. For a new document there is nothing to
        // delete.
        cn.execute(QStringLiteral("Delete From TRicambiMovim Where ID_PezziCarichi = ?"), {Value(esito.id)});
        for (const RigaDocumento& r : d.righe) {
            Params p{
                Value(esito.id), Value(r.codice), Value(r.qta), Value(r.prezzo.toDouble()), Value(r.aliquota), Value(d.tipoMov)};
            // With no reference at all the two columns are left out, so they take the defaults of
            // the table.
            if (r.rifDocNum.isEmpty() && r.rifDocData.isEmpty()) {
                cn.execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU) "
                                          "Values (?, ?, ?, ?, ?, ?)"),
                    p);
                continue;
            }
            const auto rifData = italian::parseDate(r.rifDocData);
            p.emplace_back(r.rifDocNum);
            // A reference whose date is empty or cannot be read is stored with 1 January 2000.
            p.emplace_back(rifData ? Value(*rifData) : Value(QDate(2000, 1, 1)));
            cn.execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU, "
                                      "RifDocNum, RifDocData) Values (?, ?, ?, ?, ?, ?, ?, ?)"),
                p);
        }

        segna(passo, Passo::Prezzi);
        if (d.tipoMov == Carico) {
            // An unload's price is a sale price: the last purchase price comes from the latest
            // dated load line of the article, this document's included.
            QSet<QString> visti;
            for (const RigaDocumento& r : d.righe) {
                // Compared in upper case, so an article written as "ab1" and "AB1" on two lines is
                // looked up once.
                if (visti.contains(upperCase(r.codice)))
                    continue;
                visti.insert(upperCase(r.codice));
                // Runs after the lines are written, so this document takes part. If a load of 1
                // March is saved when one of 10 March exists, the price of 10 March is kept; for
                // equal dates the line inserted last counts.
                const auto rs = cn.openRecordset(
                    QStringLiteral("Select Top 1 t2.Prezzo From TPezziCarichi t1 Inner Join TRicambiMovim t2 ON t1.ID = "
                                   "t2.ID_PezziCarichi Where t1.TipoMov = 1 and t2.CodiceArticolo = ? "
                                   "Order By t1.DataMovim DESC, t2.ID DESC"),
                    db::CursorType::ForwardOnly, {Value(r.codice)});
                if (rs->eof())
                    continue;
                const Currency prezzo = rs->value(0).toCurrency();
                // A latest price of zero leaves the stored purchase price as it is; no earlier
                // load is searched.
                if (prezzo > Currency())
                    cn.execute(QStringLiteral("Update TPezziSchedario Set PrezzoUltAcq = ? Where Codice = ?"),
                        {Value(prezzo.toDouble()), Value(r.codice)});
            }
        }
        // Reported from inside the body, just before the transaction ends, and not after the
        // commit.
        segna(passo, Passo::Commit);
    });
    return esito;
}

// Lines first, then the heading, in one transaction, so no lines are left without their document.
// An ID that does not exist deletes nothing.
void EliminaDocumento(db::Connection& cn, long long id)
{
    cn.writeTransaction([&] {
        cn.execute(QStringLiteral("Delete From TRicambiMovim Where ID_PezziCarichi = ?"), {Value(id)});
        cn.execute(QStringLiteral("Delete From TPezziCarichi Where ID = ?"), {Value(id)});
    });
}

// Gives nothing when the document does not exist. Supplier and job card come through left joins,
// so a heading that has neither still loads.
std::optional<Testata> caricaTestata(db::Connection& cn, long long id)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select t1.TipoMov, t1.DataMovim, t1.NumDoc, t1.Annotazione, "
                                          "t1.ID_Fornitore, t2.RagioneSociale, t1.ID_Scheda, t3.NumeroScheda, "
                                          "t3.DataIngresso, t3.ID, t1.TotaleDoc From (TPezziCarichi t1 Left Join TFornitori t2 "
                                          "ON t1.ID_Fornitore = t2.ID) Left Join TApparecchi t3 ON t3.ID = "
                                          "t1.ID_Scheda Where t1.ID = ?"),
            db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    Testata t;
    // Any type other than an unload is shown as a load; the value as read is kept in letti below.
    t.tipoMov = rs->value(0).toInt() == Scarico ? Scarico : Carico;
    const Value data = rs->value(1);
    t.dataMovim = data.isMissing() ? QString() : italian::formatDate(data.toDateTime().date());
    t.numDoc = rs->value(2).toString();
    t.annotazione = rs->value(3).toString();
    t.idFornitore = rs->value(4).toInt();
    // The values as they came from the database, under the same column names that SalvaDocumento
    // looks up in comeLetti.
    t.letti[QStringLiteral("Annotazione")] = rs->value(3);
    t.letti[QStringLiteral("ID_Fornitore")] = rs->value(4);
    t.letti[QStringLiteral("TipoMov")] = rs->value(0);
    t.letti[QStringLiteral("TotaleDoc")] = rs->value(10);
    t.fornitore = rs->value(5).toString();
    t.idScheda = rs->value(6).toInt();
    // The heading may carry the ID of a job card that no longer exists; the join then gives no
    // card, and the reference text stays empty.
    if (t.idScheda != 0 && !rs->value(9).isMissing()) {
        const Value ingresso = rs->value(8);
        t.riferimentoScheda = rs->value(7).toString() + QStringLiteral(" del ")
            + (ingresso.isMissing() ? QString() : italian::formatDate(ingresso.toDateTime().date()));
    }
    return t;
}

// The left join keeps lines whose article is not in TPezziSchedario. Sorting by ID gives back the
// order in which SalvaDocumento inserted them.
std::vector<RigaCaricata> caricaRighe(db::Connection& cn, long long id)
{
    const auto rs = cn.openRecordset(
        QStringLiteral("Select t1.CodiceArticolo, t2.Descrizione, t1.Qta, t1.Prezzo, t1.AliqIva, t1.RifDocNum, t1.RifDocData "
                       "From TRicambiMovim t1 Left Join "
                       "TPezziSchedario t2 ON t1.CodiceArticolo = t2.Codice Where t1.ID_PezziCarichi = ? Order By t1.ID ASC"),
        db::CursorType::ForwardOnly, {Value(id)});
    std::vector<RigaCaricata> righe;
    for (; !rs->eof(); rs->moveNext()) {
        const Value data = rs->value(6);
        righe.push_back({rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toInt(), rs->value(3).toCurrency(),
            rs->value(4).toDouble(), rs->value(5).toString(),
            data.isMissing() ? QString() : italian::formatDate(data.toDateTime().date())});
    }
    return righe;
}

} // namespace fx::documenti
