/*
 * Supplies the job list with the texts of its filter lists, the names behind its codes and the
 * search itself. A search takes two calls: componiRicerca brings the caller's context up to date
 * and returns a statement with its values, then apriRicerca opens the rows. The context is both
 * input and output, so what one search stores in it, such as the own-cards restriction, is still
 * there for the next one. The composing of the conditions is left to QueryElencoSchede.
 */
#include "main/joblist/DatiElenco.h"

#include "platform/db/Connection.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"

namespace fx::joblist {

QStringList vociStatiRiparazione(db::Connection& conn)
{
    // ID 0 is the entry that filters nothing: the search cuts the text at the first " - " and adds
    // no state condition for "0". The separator must stay the same in both places.
    QStringList voci{QStringLiteral("0 - TUTTI - TUTTI")};
    const auto rs = conn.openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    for (; !rs->eof(); rs->moveNext())
        voci << italian::text(rs->value(0)) + QStringLiteral(" - ") + rs->value(1).toString() + QStringLiteral(" - ")
                + rs->value(2).toString();
    return voci;
}

std::unique_ptr<db::Recordset> tabellaTipiApparecchio(db::Connection& conn)
{
    return conn.openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
}

std::unique_ptr<db::Recordset> tabellaMarche(db::Connection& conn)
{
    return conn.openRecordset(QStringLiteral("Select Codice, Marca From TMarche Order by Marca"));
}

QString lookupCommittenti()
{
    return QStringLiteral("Select ID, Committente From TCommittenti order by Committente");
}

QString lookupOperatori()
{
    return QStringLiteral("Select Codice, NomeOperatore as Nome_Operatore From TOperatori");
}

QString lookupCentriAssistenza()
{
    return QStringLiteral("Select ID, RagioneSociale as Centro From TCentriAss Order by RagioneSociale");
}

std::optional<CommittenteScelto> committentePerId(db::Connection& conn, long long id)
{
    // The lookup lists a principal by ID, while the cards refer to it by Codice, so the ID is
    // exchanged for the code here.
    const auto rs
        = conn.openRecordset(QStringLiteral("Select * From TCommittenti Where ID = ?"), db::CursorType::ForwardOnly, {id});
    if (rs->eof())
        return std::nullopt;
    return CommittenteScelto{
        italian::text(rs->value(QStringLiteral("Codice"))), rs->value(QStringLiteral("Committente")).toString()};
}

QString nomeCommittente(db::Connection& conn, long long codice)
{
    return conn.scalar(QStringLiteral("Select Committente From TCommittenti Where Codice = ?"), {codice}).toString();
}

QString nomeCliente(db::Connection& conn, long long id)
{
    return conn.scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = ?"), {id}).toString();
}

QString nomeCentroAssistenza(db::Connection& conn, long long id)
{
    return conn.scalar(QStringLiteral("Select RagioneSociale From TCentriAss Where ID = ?"), {id}).toString();
}

QString nomeOperatore(db::Connection& conn, long long codice)
{
    return conn.scalar(QStringLiteral("Select NomeOperatore From TOperatori Where Codice = ?"), {codice}).toString();
}

bool operatoreSoloProprie(db::Connection& conn)
{
    return conn.scalar(QStringLiteral("Select OperatoreSoloProprie From TImpostazioni")).toBool();
}

QueryElenco componiRicerca(
    db::Connection& conn, const FiltriElenco& filtri, ContestoElenco& chiCerca, const QString& strCampiElenco)
{
    chiCerca.adesso = QDateTime::currentDateTime();
    chiCerca.motore = conn.engine();
    // The engine is tested first because sqlite_schema exists on SQLite only; the other engines
    // must not run this query.
    chiCerca.trigrammiNomi = conn.engine() == db::Engine::SQLite
        && !conn.scalar(QStringLiteral("Select name From sqlite_schema Where type = 'table' and name = ?"),
                    {schema::TabellaTrigrammiClienti})
                .isMissing();
    // Cleared before the tests below, or the terms prepared for an earlier name would outlive it
    // in the context.
    chiCerca.nomeInterrogato.clear();
    chiCerca.interrogazioneNomi.clear();
    chiCerca.numeriCompleti = false;
    // Quoted just as the composer quotes it: the prepared terms are used only when the two texts
    // are equal.
    const QString nome = sqltext::quoteFilter(filtri.nomeCliente);
    if (chiCerca.trigrammiNomi && filtri.clienteFullText && ricercaPerTrigrammi(nome)) {
        chiCerca.nomeInterrogato = nome;
        chiCerca.interrogazioneNomi = interrogazioneTrigrammi(conn, nome);
        // True when no card lacks its number. The composer may then join by number, which would
        // lose a card whose number is Null.
        chiCerca.numeriCompleti
            = conn.scalar(QStringLiteral("Select Top 1 ID From TApparecchi Where NumeroScheda Is Null")).isMissing();
    }
    // The request holds the operator of the reset. It is used once and then emptied, so later
    // searches keep the restriction already built.
    if (chiCerca.leggiSoloProprie) {
        chiCerca.soloProprie = filtroSoloProprie(operatoreSoloProprie(conn), *chiCerca.leggiSoloProprie);
        chiCerca.leggiSoloProprie.reset();
    }
    // An administrator's search does not look at the permitted types, so they are not read for
    // him.
    if (!chiCerca.amministratore)
        chiCerca.tipiPermessi = tipiPermessi(conn, chiCerca.operatore);
    return QueryElencoSchede(filtri, chiCerca).componi(strCampiElenco);
}

std::unique_ptr<db::Recordset> apriRicerca(db::Connection& conn, const QueryElenco& q)
{
    conn.refreshCache();
    return conn.openRecordset(q.sql(), db::CursorType::ForwardPaged, q.valori());
}

bool SalvaFiltriDefaultSeCambiati(db::Connection& conn, const QString& testo)
{
    // Null is told from an empty text: with testo empty, comparing the texts alone would leave the
    // Null unwritten.
    const Value salvato = conn.scalar(QStringLiteral("Select FiltriRicercaDefault From TImpostazioni"));
    if (!salvato.isMissing() && salvato.toString() == testo)
        return false;
    return SalvaFiltriDefault(conn, testo);
}

std::unique_ptr<db::Recordset> rigaScheda(db::Connection& conn, const QString& strSelectElenco, long long id)
{
    // The select list must end after its joins, with no Where of its own.
    return conn.openRecordset(strSelectElenco + QStringLiteral(" Where TApparecchi.ID = ?"), db::CursorType::ForwardOnly, {id});
}

} // namespace fx::joblist
