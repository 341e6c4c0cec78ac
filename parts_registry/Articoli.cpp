/*
 * Loads, checks, saves, recodes, duplicates and deletes the articles of TPezziSchedario. The lines
 * in TRicambiMovim name their article by code and not by ID, so a change of code has to move those
 * lines in the same transaction, and a code that lines still use can be neither deleted nor given
 * to a duplicate. The writing functions check and write inside one writeTransaction and report
 * refusals in their result; an article that has vanished is an exception for save, recode and
 * duplicate, and a plain result for delete.
 */
#include "parts_registry/Articoli.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TextCase.h"
#include "shared/SqlLiterals.h"

namespace fx::registry {

namespace {

// The columns written by a save, in the order of valoriScritti.
const QStringList ColonneScritte
    = {QStringLiteral("Codice"), QStringLiteral("CodBarre"), QStringLiteral("Descrizione"), QStringLiteral("Annotazioni"),
        QStringLiteral("PosizioneMagazzino"), QStringLiteral("PrzList1"), QStringLiteral("PrzList2"), QStringLiteral("PrzList3"),
        QStringLiteral("PrzList4"), QStringLiteral("PrzList5"), QStringLiteral("PrezzoAcq"), QStringLiteral("PrezzoUltAcq"),
        QStringLiteral("AliqIvaAcquisto"), QStringLiteral("AliqIvaVendita"), QStringLiteral("ScortaMin"),
        QStringLiteral("ID_Marca"), QStringLiteral("ID_TipoApparecchio"), QStringLiteral("ID_Fornitore")};

// The number columns of the save, whose stored values the load keeps.
const QStringList ColonneNumeri = {QStringLiteral("PrzList1"), QStringLiteral("PrzList2"), QStringLiteral("PrzList3"),
    QStringLiteral("PrzList4"), QStringLiteral("PrzList5"), QStringLiteral("PrezzoAcq"), QStringLiteral("PrezzoUltAcq"),
    QStringLiteral("AliqIvaAcquisto"), QStringLiteral("AliqIvaVendita"), QStringLiteral("ScortaMin"), QStringLiteral("ID_Marca"),
    QStringLiteral("ID_TipoApparecchio"), QStringLiteral("ID_Fornitore")};

// Builds the parameters in the exact order of ColonneScritte, which the SQL text relies on: a
// column added, removed or moved there must be changed here as well.
Params valoriScritti(const Articolo& a)
{
    Params p{a.codice, a.codBarre, a.descrizione, a.annotazioni, a.posizioneMagazzino};
    for (const Currency& c : a.przList) p.emplace_back(c.toDouble());
    p.emplace_back(a.prezzoAcq.toDouble());
    p.emplace_back(a.prezzoUltAcq.toDouble());
    p.emplace_back(a.aliqIvaAcquisto);
    p.emplace_back(a.aliqIvaVendita);
    p.emplace_back(int(a.scortaMin));
    p.emplace_back(a.idMarca);
    p.emplace_back(a.idTipoApparecchio);
    p.emplace_back(a.idFornitore);
    // A pair in comeLetti replaces the converted value at its column's position, so PrzList1,
    // sixth in the list, overwrites p[5]. A name that is not a written column is ignored.
    for (const auto& [colonna, valore] : a.comeLetti)
        if (const qsizetype i = ColonneScritte.indexOf(colonna); i >= 0)
            p[size_t(i)] = valore;
    return p;
}

// The code as stored for the ID; nullopt when the row is gone.
std::optional<QString> codiceDi(db::Connection& cn, long long id)
{
    const auto rs = cn.openRecordset(
        QStringLiteral("Select Codice From TPezziSchedario Where ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    return rs->value(0).toString();
}

// The description of another article than `id` whose column holds the value.
std::optional<QString> altroArticolo(db::Connection& cn, const QString& colonna, const QString& valore, long long id)
{
    // A column name cannot be a parameter, so it is joined into the text; the callers pass just
    // the fixed names Codice and CodBarre. With id 0, that of a new article, no stored article is
    // left out.
    const auto rs = cn.openRecordset(
        QStringLiteral("Select Descrizione From TPezziSchedario Where ") + colonna + QStringLiteral(" = ? and ID <> ?"),
        db::CursorType::ForwardOnly, {valore, Value(id)});
    if (rs->eof())
        return std::nullopt;
    return rs->value(0).toString();
}

// Why a new code cannot be given to the article `id`: another article has it, or lines of
// an article no longer in the registry name it (they would join the article's stock).
QString codiceOccupato(db::Connection& cn, const QString& codice, long long id)
{
    if (const auto altro = altroArticolo(cn, QStringLiteral("Codice"), codice, id))
        return MsgCodiceAssegnato + *altro;
    // Reached when no article has the code, so lines found here belong to an article that is gone.
    if (haMovimenti(cn, codice))
        return MsgCodiceNeiMovimenti;
    return QString();
}

// Moves the lines from one code to another and returns how many there were. It has to run in the
// transaction that changes the article's own code, or the two could part.
long long spostaMovimenti(db::Connection& cn, const QString& vecchio, const QString& nuovo)
{
    return cn.execute(QStringLiteral("Update TRicambiMovim Set CodiceArticolo = ? Where CodiceArticolo = ?"), {nuovo, vecchio});
}

} // namespace

std::optional<Articolo> caricaArticolo(db::Connection& cn, long long id)
{
    const auto rs = cn.openRecordset(
        QStringLiteral("Select * From TPezziSchedario Where ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    Articolo a;
    a.codice = rs->value(QStringLiteral("Codice")).toString();
    a.codBarre = rs->value(QStringLiteral("CodBarre")).toString();
    a.descrizione = rs->value(QStringLiteral("Descrizione")).toString();
    a.annotazioni = rs->value(QStringLiteral("Annotazioni")).toString();
    a.posizioneMagazzino = rs->value(QStringLiteral("PosizioneMagazzino")).toString();
    // The array counts from 0 and the columns from 1: przList[0] is PrzList1.
    for (int i = 0; i < 5; ++i) a.przList[size_t(i)] = rs->value(QStringLiteral("PrzList%1").arg(i + 1)).toCurrency();
    a.prezzoAcq = rs->value(QStringLiteral("PrezzoAcq")).toCurrency();
    a.prezzoUltAcq = rs->value(QStringLiteral("PrezzoUltAcq")).toCurrency();
    a.aliqIvaAcquisto = rs->value(QStringLiteral("AliqIvaAcquisto")).toDouble();
    a.aliqIvaVendita = rs->value(QStringLiteral("AliqIvaVendita")).toDouble();
    a.scortaMin = qint32(rs->value(QStringLiteral("ScortaMin")).toInt());
    a.idMarca = rs->value(QStringLiteral("ID_Marca")).toInt();
    a.idTipoApparecchio = rs->value(QStringLiteral("ID_TipoApparecchio")).toInt();
    a.idFornitore = rs->value(QStringLiteral("ID_Fornitore")).toInt();
    // Kept as raw values beside the converted ones, so the stored form of a number is not lost in
    // the conversion.
    for (const QString& c : ColonneNumeri) a.letti[c] = rs->value(c);
    return a;
}

long long idDelCodice(db::Connection& cn, const QString& codice)
{
    // Should several articles have the code, the order makes the lowest ID the answer each time.
    // No match gives 0, the ID that SalvaArticolo takes for a new article.
    const auto rs = cn.openRecordset(
        QStringLiteral("Select ID From TPezziSchedario Where Codice = ? Order By ID"), db::CursorType::ForwardOnly, {codice});
    return rs->eof() ? 0 : rs->value(0).toInt();
}

bool haMovimenti(db::Connection& cn, const QString& codice)
{
    return !cn.openRecordset(
                  QStringLiteral("Select ID From TRicambiMovim Where CodiceArticolo = ?"), db::CursorType::ForwardOnly, {codice})
                ->eof();
}

CodiceDigitato codiceDigitato(UtilFunctions& util, const QString& testo, const QString& codBarre)
{
    CodiceDigitato c;
    c.codice = upperCase(testo);
    c.valido = util.CodiceArticoloValido(c.codice);
    // A valid code of thirteen characters that reads as a number is also offered as the bar code,
    // but not over one already entered.
    c.copiaInCodBarre = c.valido && codBarre.isEmpty() && c.codice.size() == 13 && italian::isNumeric(c.codice);
    return c;
}

// Collects the reasons against a save. An empty code ends the check at once; otherwise code and
// bar code are both looked up, so the user can see two messages together.
Controllo ControllaCodici(db::Connection& cn, long long id, const QString& codice, const QString& codBarre)
{
    Controllo c;
    if (codice.trimmed().isEmpty()) {
        c.codiceVuoto = true;
        c.messaggi << MsgCodiceVuoto;
        return c;
    }
    if (const auto altro = altroArticolo(cn, QStringLiteral("Codice"), codice, id))
        c.messaggi << MsgCodiceAssegnato + *altro;
    // An empty bar code is not compared, otherwise two articles without one would clash.
    if (!codBarre.isEmpty())
        if (const auto altro = altroArticolo(cn, QStringLiteral("CodBarre"), codBarre, id))
            c.messaggi << MsgCodBarreAssegnato + *altro;
    return c;
}

// Inserts when id is 0 and updates otherwise. When the checks fail, nothing is written and the
// result carries the messages with salvato still unset.
EsitoSalva SalvaArticolo(db::Connection& cn, long long id, const Articolo& a)
{
    EsitoSalva esito;
    cn.writeTransaction([&] {
        // Starting from a fresh result keeps anything from an earlier run of the block out of this
        // one.
        esito = EsitoSalva{};
        esito.controllo = ControllaCodici(cn, id, a.codice, a.codBarre);
        // Leaves the block and not the function: the call after the transaction still runs.
        if (!esito.controllo.ok())
            return;
        Params valori = valoriScritti(a);
        if (id == 0) {
            QStringList segni;
            for (int i = 0; i < ColonneScritte.size(); ++i) segni << QStringLiteral("?");
            esito.id = cn.insertGetId(QStringLiteral("Insert Into TPezziSchedario (") + ColonneScritte.join(QStringLiteral(", "))
                    + QStringLiteral(") Values (") + segni.join(QStringLiteral(", ")) + QStringLiteral(")"),
                valori);
        } else {
            // The code is read back before the update, because afterwards the old one, needed to
            // find the article's lines, would be overwritten.
            const std::optional<QString> prima = codiceDi(cn, id);
            if (!prima)
                throw db::DbError(db::DbError::NoCurrentRecord,
                    QStringLiteral("L'articolo non esiste pi\u00f9: \u00e8 stato eliminato da un'altra postazione."));
            // The stock is the stock of the code: a new code takes the article's lines.
            if (*prima != a.codice)
                spostaMovimenti(cn, *prima, a.codice);
            // Goes last, to match the final placeholder in Where ID = ?.
            valori.emplace_back(id);
            cn.execute(QStringLiteral("Update TPezziSchedario Set ") + ColonneScritte.join(QStringLiteral(" = ?, "))
                    + QStringLiteral(" = ? Where ID = ?"),
                valori);
            esito.id = id;
        }
        esito.salvato = true;
    });
    shared::AggiornaCacheJet(cn);
    return esito;
}

// Gives an article a new code and takes its lines along. An empty answer returns at once with the
// result untouched, and an invalid code is refused before the database is reached. Inside the
// transaction the same code ends as Invariato, a taken one as InUso, and neither writes.
EsitoCambioCodice cambiaCodice(db::Connection& cn, UtilFunctions& util, long long id, const QString& risposta)
{
    EsitoCambioCodice esito;
    if (risposta.isEmpty())
        return esito;
    esito.codice = upperCase(risposta);
    if (!util.CodiceArticoloValido(esito.codice)) {
        esito.stato = EsitoCambioCodice::Stato::NonValido;
        esito.messaggio = MsgCodiceNonValido;
        return esito;
    }
    cn.writeTransaction([&] {
        esito.righeSpostate = 0;
        const std::optional<QString> vecchio = codiceDi(cn, id);
        if (!vecchio)
            throw db::DbError(db::DbError::NoCurrentRecord,
                QStringLiteral("L'articolo non esiste pi\u00f9: \u00e8 stato eliminato da un'altra postazione."));
        if (*vecchio == esito.codice) {
            esito.stato = EsitoCambioCodice::Stato::Invariato;
            return;
        }
        // A code that differs only in case names the same lines: nothing else can hold it.
        if (vecchio->compare(esito.codice, Qt::CaseInsensitive) != 0) {
            esito.messaggio = codiceOccupato(cn, esito.codice, id);
            if (!esito.messaggio.isEmpty()) {
                esito.stato = EsitoCambioCodice::Stato::InUso;
                return;
            }
        }
        // Lines and article change in one transaction: a failure between the two updates would
        // otherwise leave lines under a code that no article has.
        esito.righeSpostate = spostaMovimenti(cn, *vecchio, esito.codice);
        cn.execute(QStringLiteral("Update TPezziSchedario Set Codice = ? Where ID = ?"), {esito.codice, Value(id)});
        esito.stato = EsitoCambioCodice::Stato::Cambiato;
        esito.messaggio = MsgCodiceCambiato;
    });
    shared::AggiornaCacheJet(cn);
    return esito;
}

// Copies the written columns of an article under a new code. The source is read inside the
// transaction, so the copy is made from the row as it stands then.
EsitoDuplica DuplicaArticolo(db::Connection& cn, UtilFunctions& util, long long idOrigine, const QString& risposta)
{
    EsitoDuplica esito;
    if (risposta.isEmpty())
        return esito;
    const QString codice = upperCase(risposta);
    cn.writeTransaction([&] {
        esito = EsitoDuplica{};
        std::optional<Articolo> a = caricaArticolo(cn, idOrigine);
        if (!a)
            throw db::DbError(db::DbError::NoCurrentRecord,
                QStringLiteral("L'articolo non esiste pi\u00f9: \u00e8 stato eliminato da un'altra postazione."));
        if (!util.CodiceArticoloValido(codice) || codice == a->codice) {
            esito.stato = EsitoDuplica::Stato::NonValido;
            esito.messaggio = MsgCodiceDuplicaNonValido;
            return;
        }
        // The copy has no ID yet, so 0 is passed and no article is exempt from the check.
        esito.messaggio = codiceOccupato(cn, codice, 0);
        if (!esito.messaggio.isEmpty()) {
            esito.stato = EsitoDuplica::Stato::InUso;
            return;
        }
        a->codice = codice;
        // ControllaCodici refuses one bar code on two articles, so the copy starts without any.
        a->codBarre.clear();
        QStringList segni;
        for (int i = 0; i < ColonneScritte.size(); ++i) segni << QStringLiteral("?");
        esito.id = cn.insertGetId(QStringLiteral("Insert Into TPezziSchedario (") + ColonneScritte.join(QStringLiteral(", "))
                + QStringLiteral(") Values (") + segni.join(QStringLiteral(", ")) + QStringLiteral(")"),
            valoriScritti(*a));
        esito.stato = EsitoDuplica::Stato::Duplicato;
    });
    shared::AggiornaCacheJet(cn);
    return esito;
}

// Deletes an article unless lines name its code. The three outcomes are told apart by the result:
// Inesistente, Usato and Eliminato.
EsitoElimina EliminaArticolo(db::Connection& cn, long long id)
{
    EsitoElimina esito = EsitoElimina::Inesistente;
    cn.writeTransaction([&] {
        const std::optional<QString> codice = codiceDi(cn, id);
        if (!codice) {
            esito = EsitoElimina::Inesistente;
            return;
        }
        if (haMovimenti(cn, *codice)) {
            esito = EsitoElimina::Usato;
            return;
        }
        cn.execute(QStringLiteral("Delete From TPezziSchedario Where ID = ?"), {Value(id)});
        esito = EsitoElimina::Eliminato;
    });
    return esito;
}

AliquotePredefinite aliquotePredefinite(db::Connection& cn)
{
    AliquotePredefinite a;
    const auto rs = cn.openRecordset(QStringLiteral("Select AliqIvaAcquistoPredef, AliqIvaVenditaPredef From TImpostazioni"));
    // With no settings row the rates keep the initial values of AliquotePredefinite.
    if (!rs->eof()) {
        a.acquisto = rs->value(0).toDouble();
        a.vendita = rs->value(1).toDouble();
    }
    return a;
}

// A missing supplier gives nullopt, which the caller can tell from a supplier whose name is empty.
std::optional<QString> ragioneSocialeFornitore(db::Connection& cn, long long id)
{
    const auto rs = cn.openRecordset(
        QStringLiteral("Select RagioneSociale From TFornitori Where ID = ?"), db::CursorType::ForwardOnly, {Value(id)});
    if (rs->eof())
        return std::nullopt;
    return rs->value(0).toString();
}

} // namespace fx::registry
