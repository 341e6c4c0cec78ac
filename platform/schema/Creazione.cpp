/*
 * Builds databases out of the schema description. creaDatabase makes the empty database and passes
 * its connection string to creaSchema, which writes the base tables in one transaction and then
 * lets Aggiornamento carry them up to the requested version. Tables and seed rows go through
 * creaTabella and inserisciRiga on a connection the caller owns.
 */
#include "platform/schema/Creazione.h"

#include "platform/db/Connection.h"
#include "platform/schema/Aggiornamento.h"

namespace fx::schema {

// Names go into the statement text and values are bound in the same order: two pairs A and B give
// "(A, B) Values (?, ?)".
void inserisciRiga(db::Connection& conn, const QString& tabella, const Riga& riga)
{
    QStringList colonne;
    QStringList segnaposti;
    Params valori;
    for (const auto& [nome, valore] : riga) {
        colonne << nome;
        segnaposti << QStringLiteral("?");
        valori.push_back(valore);
    }
    conn.execute(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                     .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", "))),
        valori);
}

void creaTabella(db::Connection& conn, const Tabella& tabella, bool conColonneEliminate)
{
    std::vector<db::ColumnDef> colonne;
    // The primary key is taken whatever its mark; other columns with a later mark than the table's
    // are skipped.
    for (const Colonna& c : tabella.colonne)
        if ((c.dal == tabella.dal || c.def.primaryKey) && (conColonneEliminate || c.attuale()))
            colonne.push_back(c.definizioneIniziale());
    conn.catalog().createTable(tabella.nome, colonne);
    for (const Riga& r : tabella.righeAllaCreazione()) inserisciRiga(conn, tabella.nome, r);
    for (const Indice& i : tabella.indici)
        if (i.dal == tabella.dal)
            conn.catalog().createIndex(i.def);
}

void creaDatabaseBase(db::Connection& conn)
{
    conn.writeTransaction([&conn] {
        for (const Tabella& t : tabelle())
            if (t.dal.isEmpty())
                creaTabella(conn, t);
    });
}

void creaSchema(
    const QString& strConnessione, const QString& versione, ReporterAggiornamento& reporter, const ValoriInstallazione& valori)
{
    if (versione != VersioneBase && !Aggiornamento::passoDellaCatena(versione))
        throw std::invalid_argument("unknown schema version " + versione.toStdString());
    // The connection is a temporary, released at the end of this statement, before Aggiornamento
    // starts from the connection string.
    creaDatabaseBase(*db::Connection::open(strConnessione));
    if (versione == VersioneBase)
        return;
    Aggiornamento::Opzioni opzioni;
    opzioni.valori = valori;
    opzioni.finoA = versione;
    Aggiornamento(strConnessione, reporter, {}, opzioni).AggiornaDatabase();
}

void creaDatabase(
    const QString& strConnessione, const QString& versione, ReporterAggiornamento& reporter, const ValoriInstallazione& valori)
{
    // Checked before create as well: the same check in creaSchema would come too late and leave an
    // empty database behind.
    if (versione != VersioneBase && !Aggiornamento::passoDellaCatena(versione))
        throw std::invalid_argument("unknown schema version " + versione.toStdString());
    db::Connection::create(strConnessione)->close();
    creaSchema(strConnessione, versione, reporter, valori);
}

} // namespace fx::schema
