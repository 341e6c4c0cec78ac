/*
 * Reads and writes one table as a Descrizione describes it: table and column names are joined into
 * the SQL, while typed values travel as parameters. Statements run on the connection that cn_
 * returns, either a fixed one or an owner's, asked for again at each use. The list and its one-row
 * re-read share one select list, so a refreshed row has the same columns. A save does its check,
 * insert and update in a single write transaction.
 */
#include "editors/common/Anagrafica.h"

#include "platform/db/ConnectionOwner.h"
#include "platform/types/ItalianFormat.h"
#include "shared/SqlLiterals.h"

#include <QDateTime>
#include <QLocale>

namespace fx::editors {

namespace {

QString numero(long long n)
{
    return QString::number(n);
}

} // namespace

QString modelloContiene(const QString& testo)
{
    // The outer "%" signs match the text anywhere, and a backslash goes before each special
    // character: 50%_a becomes %50\%\_a%.
    QString m;
    m.reserve(testo.size() + 2);
    m += u'%';
    for (const QChar c : testo) {
        if (c == u'\\' || c == u'%' || c == u'_')
            m += u'\\';
        m += c;
    }
    m += u'%';
    return m;
}

// The description and the connection are both held by reference, so they must outlive this object.
Anagrafica::Anagrafica(const Descrizione& d, db::Connection& cn) : d_(d), cn_([&cn]() -> db::Connection& { return cn; }) { }

Anagrafica::Anagrafica(const Descrizione& d, db::ConnectionOwner& cn) : d_(d), cn_([&cn]() -> db::Connection& { return *cn; }) { }

QString Anagrafica::sqlElenco(const QString& condizioni) const
{
    // " Where True " lets each condition start with " and ", and keeps the statement valid when
    // there is none.
    return d_.selezione + QStringLiteral(" Where True ") + condizioni + d_.ordine;
}

std::unique_ptr<db::Recordset> Anagrafica::apriElenco(const QString& filtro, const QString& condizione) const
{
    QString condizioni;
    Params params;
    if (!d_.filtroColonna.isEmpty() && !filtro.isEmpty()) {
        condizioni = QStringLiteral(" and ") + d_.filtroColonna + QStringLiteral(" Like ? ESCAPE '\\'");
        params.emplace_back(modelloContiene(filtro));
    }
    return cn_().openRecordset(sqlElenco(condizioni + condizione), db::CursorType::ForwardOnly, params);
}

std::optional<QString> Anagrafica::rigaElenco(long long id) const
{
    shared::AggiornaCacheJet(cn_());
    const auto rs
        = cn_().openRecordset(d_.selezione + QStringLiteral(" Where ") + d_.colonnaChiave + QStringLiteral(" = ") + numero(id));
    if (rs->eof())
        return std::nullopt;
    QString riga;
    // The tab goes before each field, so the values 7 and Roma give an empty cell, then 7, then
    // Roma.
    for (int i = 0; i < rs->fieldCount(); ++i) riga += u'\t' + italian::text(rs->value(i));
    return riga;
}

bool Anagrafica::usata(long long chiave) const
{
    // Without a guard in the description, nothing counts as using the row.
    if (!d_.guardia)
        return false;
    return !cn_().openRecordset(d_.guardia->selezione + numero(chiave) + d_.guardia->dopo)->eof();
}

void Anagrafica::elimina(long long id) const
{
    cn_().execute(QStringLiteral("Delete From ") + d_.tabella + QStringLiteral(" Where ") + d_.colonnaChiave
        + QStringLiteral(" = ") + numero(id));
}

Valori Anagrafica::carica(long long id) const
{
    Valori v;
    const auto rs
        = cn_().openRecordset(QStringLiteral("Select * From ") + d_.tabella + QStringLiteral(" Where ID = ") + numero(id));
    if (rs->eof())
        return v;
    for (int i = 0; i < rs->fieldCount(); ++i) v[rs->fieldInfo(i).name] = rs->value(i);
    return v;
}

QString Anagrafica::segnaposto()
{
    return QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

EsitoSalva Anagrafica::salva(
    long long id, const Valori& valori, const std::function<void(db::Connection&, long long)>& inPiu) const
{
    EsitoSalva esito;
    // One connection for the whole save: its transaction is that connection's.
    db::Connection& cn = cn_();
    cn.writeTransaction([&] {
        // Cleared at the start of the block, so that nothing remains from an earlier run if the
        // block is run again.
        esito = EsitoSalva{};
        if (d_.unicita) {
            const auto it = valori.find(d_.unicita->colonna);
            const QString valore = it == valori.end() ? QString() : it->second.toString();
            // An empty or absent value is not checked, so several rows may leave it blank. The "ID
            // <>" condition keeps a row from clashing with itself when it is saved again.
            if (!valore.isEmpty()) {
                const auto rs
                    = cn.openRecordset(QStringLiteral("Select ") + d_.unicita->colonnaNome + QStringLiteral(" From ") + d_.tabella
                            + QStringLiteral(" Where ") + d_.unicita->colonna + QStringLiteral(" = ? and ID <> ") + numero(id),
                        db::CursorType::ForwardOnly, {valore});
                if (!rs->eof()) {
                    esito.messaggio = d_.unicita->messaggio + rs->value(0).toString();
                    // Nothing has been written yet at this point, and salvato stays false, so the
                    // caller gets only the message.
                    return;
                }
            }
        }
        long long riga = id;
        Valori daScrivere = valori;
        if (riga == 0) {
            // The placeholder stands in the name column until the row is written, in
            // this same transaction; the key comes from the insert itself.
            riga = cn.insertGetId(QStringLiteral("Insert Into ") + d_.tabella + QStringLiteral(" (") + d_.colonnaNome
                    + QStringLiteral(") Values (?)"),
                {segnaposto()});
            // The new ID is known only after the insert, so Codice joins the values that the
            // update below writes.
            if (d_.codiceUgualeId)
                daScrivere[QStringLiteral("Codice")] = Value(riga);
        }
        if (inPiu)
            inPiu(cn, riga);
        QStringList colonne;
        Params params;
        // One pass over the map builds both lists, so each "?" meets its own value; the row's ID
        // goes last, for the Where clause.
        for (const auto& [colonna, valore] : daScrivere) {
            colonne << colonna + QStringLiteral(" = ?");
            params.push_back(valore);
        }
        if (!colonne.isEmpty()) {
            params.emplace_back(riga);
            const QString sql = QStringLiteral("Update ") + d_.tabella + QStringLiteral(" Set ")
                + colonne.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ?");
            // Throwing, where the uniqueness check simply returns, also abandons what inPiu has
            // written in this transaction.
            if (cn.execute(sql, params) == 0)
                throw db::DbError(db::DbError::NoCurrentRecord,
                    QStringLiteral("La riga non esiste più: è stata eliminata da un'altra postazione."), sql);
        }
        esito.salvato = true;
        esito.id = riga;
    });
    shared::AggiornaCacheJet(cn);
    return esito;
}

} // namespace fx::editors
