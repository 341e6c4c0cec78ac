/*
 * Reads, checks, writes and deletes rows of TClienti on the connection the caller passes, and
 * builds the SQL of the customer list; it keeps no state of its own. A caller saving a customer
 * runs ApplicaRegolaApici first, because the duplicate checks and the list filters search with
 * apostrophes already replaced and SalvaCliente does not replace them. Save and delete each run in
 * one write transaction. The full list and the single row share one base query, so their columns
 * agree.
 */
#include "main/frame/Clienti.h"

#include "shared/SqlLiterals.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TextCase.h"

#include <cmath>

namespace fx::frame {

namespace {

// Fields are read by name, so the column order behind Select * does not matter.
QString testo(const fx::db::Recordset& rs, const char* campo)
{
    return rs.value(QString::fromLatin1(campo)).toString();
}

QString filtro(const QString& t)
{
    return fx::shared::SostituisciApici(t);
}

} // namespace

std::optional<DatiCliente> CaricaDatiCliente(fx::db::Connection& cn, int idCliente)
{
    const auto rs = cn.openRecordset(QStringLiteral("Select * From TClienti Where ID = ") + QString::number(idCliente));
    if (rs->eof())
        return std::nullopt;
    DatiCliente d;
    d.NomeCognome = testo(*rs, "NomeCognome");
    d.Indirizzo = testo(*rs, "Indirizzo");
    d.Citta = testo(*rs, "Citta");
    d.Cap = testo(*rs, "Cap");
    d.Prov = testo(*rs, "Prov");
    d.TelFisso = testo(*rs, "TelFisso");
    d.NumeroTelefono = testo(*rs, "NumeroTelefono");
    d.CodFis = testo(*rs, "CodFis");
    d.PIVA = testo(*rs, "PIVA");
    d.Email = testo(*rs, "Email");
    d.Annotazioni = testo(*rs, "Annotazioni");
    return d;
}

// Works on its own copy, so the caller must use the returned value.
DatiCliente ApplicaRegolaApici(DatiCliente dati)
{
    dati.NomeCognome = filtro(dati.NomeCognome);
    dati.Citta = filtro(dati.Citta);
    return dati;
}

std::optional<QString> ClienteConStessoCellulare(fx::db::Connection& cn, const QString& cellulare, int idCliente)
{
    // Without this, an empty number would match every other customer stored with an empty one.
    if (cellulare.isEmpty())
        return std::nullopt;
    const auto rs = cn.openRecordset(QStringLiteral("Select NomeCognome From TClienti Where NumeroTelefono = '")
        + filtro(cellulare) + QStringLiteral("' and ID <> ") + QString::number(idCliente));
    if (rs->eof())
        return std::nullopt;
    return upperCase(rs->value(0).toString());
}

std::optional<QString> CellulareClienteSimile(fx::db::Connection& cn, const QString& nome, int idCliente)
{
    // An empty name would turn the pattern into '%%', which fits every name.
    if (nome.isEmpty())
        return std::nullopt;
    const auto rs = cn.openRecordset(QStringLiteral("Select * From TClienti Where NomeCognome like '%") + filtro(nome.trimmed())
        + QStringLiteral("%' and ID <> ") + QString::number(idCliente));
    if (rs->eof())
        return std::nullopt;
    // The number may be an empty text when the customer found has none; a match is told by the
    // optional, not by the text.
    return testo(*rs, "NumeroTelefono");
}

QString MessaggioCellulareEsistente(const QString& nomeCliente)
{
    return QStringLiteral("Esiste già il cliente ") + nomeCliente + QStringLiteral(" con il numero di cellulare specificato");
}

QString DomandaNomeEsistente(const QString& cellulare)
{
    return QStringLiteral("Esiste già un cliente con il nome e cognome specificato, il numero di telefono esistente è ")
        + cellulare + QStringLiteral(". Procedo ugualmente?");
}

int SalvaCliente(fx::db::Connection& cn, int idCliente, const DatiCliente& d, ProfiloClienti profilo)
{
    const bool riordina = profilo == ProfiloClienti::Principale;
    // The order is that of the placeholders in both statements below, name and mobile number
    // first; a new column has to go in at the same place in all three.
    const Params valori{riordina ? upperCase(d.NomeCognome.trimmed()) : d.NomeCognome,
        riordina ? d.NumeroTelefono.trimmed() : d.NumeroTelefono, d.Indirizzo, d.Citta, d.Cap, d.Prov, d.TelFisso, d.Email,
        d.CodFis, d.PIVA, d.Annotazioni};
    // Under the writers' lock, as every writer of a customer: an import beside it looks at the
    // customers committed meanwhile under that lock just before its own commit.
    int id = idCliente;
    cn.writeTransaction([&] {
        if (idCliente == 0) {
            id = int(cn.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono, Indirizzo, Citta, "
                                                   "Cap, Prov, TelFisso, Email, CodFis, PIVA, Annotazioni) "
                                                   "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                valori));
            // Leaves the lambda only; SalvaCliente goes on to return the new key.
            return;
        }
        Params conChiave = valori;
        conChiave.emplace_back(idCliente);
        const QString sql = QStringLiteral("Update TClienti Set NomeCognome = ?, NumeroTelefono = ?, Indirizzo = ?, "
                                           "Citta = ?, Cap = ?, Prov = ?, TelFisso = ?, Email = ?, CodFis = ?, PIVA = ?, "
                                           "Annotazioni = ? Where ID = ?");
        // No row touched: throwing keeps the caller from getting back the ID of a customer that is
        // gone.
        if (cn.execute(sql, conChiave) == 0)
            throw fx::db::DbError(fx::db::DbError::NoCurrentRecord,
                QStringLiteral("Il cliente non esiste più: è stato eliminato da un'altra postazione."), sql);
    });
    return id;
}

QString QueryBaseClienti()
{
    return QStringLiteral("Select ID, NomeCognome as Nome, Indirizzo, Citta, NumeroTelefono as Telefono From TClienti");
}

QString QueryElencoClienti(const FiltriClienti& filtri)
{
    QString condizioni;
    if (!filtri.nome.isEmpty())
        condizioni += QStringLiteral(" and NomeCognome  Like '%") + filtro(filtri.nome) + QStringLiteral("%'");
    if (!filtri.telefono.isEmpty())
        condizioni += QStringLiteral(" and NumeroTelefono Like '%") + filtro(filtri.telefono) + QStringLiteral("%'");
    // Where True lets each condition start with "and", whether none, one or both are there: nome
    // d'am alone gives Where True and NomeCognome Like '%d`am%'.
    return QueryBaseClienti() + QStringLiteral(" Where True ") + condizioni + QStringLiteral(" Order By NomeCognome");
}

std::optional<QString> RigaElencoCliente(fx::db::Connection& cn, int idCliente)
{
    fx::shared::AggiornaCacheJet(cn);
    const auto rs = cn.openRecordset(QueryBaseClienti() + QStringLiteral(" Where ID = ") + QString::number(idCliente));
    if (rs->eof())
        return std::nullopt;
    QString riga;
    for (int i = 0; i < rs->fieldCount(); ++i) riga += u'\t' + fx::italian::text(rs->value(i));
    return riga;
}

bool ClienteHaSchede(fx::db::Connection& cn, int idCliente)
{
    const auto rs
        = cn.openRecordset(QStringLiteral("Select ID From TApparecchi Where ID_Cliente = ") + QString::number(idCliente));
    return !rs->eof();
}

bool EliminaCliente(fx::db::Connection& cn, int idCliente)
{
    bool eliminato = false;
    cn.writeTransaction([&] {
        // The check runs inside the same transaction as the delete, so another write transaction
        // cannot add a card between the two. An ID that has neither cards nor a row also gives
        // true.
        eliminato = !ClienteHaSchede(cn, idCliente);
        if (eliminato)
            cn.execute(QStringLiteral("Delete From TClienti Where ID = ") + QString::number(idCliente));
    });
    return eliminato;
}

std::array<int, 5> LarghezzeColonneClienti(int larghezzaGriglia)
{
    // The shares add up to 0.91, so about 9% of the width stays free. Each is rounded on its own:
    // a grid of 2001 gives 800, 300, 420 and 300.
    const auto quota = [larghezzaGriglia](double parte) { return int(std::lround(larghezzaGriglia * parte)); };
    // The key stays out of sight: a column a few twips wide would show pieces of its heading
    // and numbers.
    return {0, quota(0.40), quota(0.15), quota(0.21), quota(0.15)};
}

} // namespace fx::frame
