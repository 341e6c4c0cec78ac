#include "main/frame/Manutenzione.h"

#include "main/frame/BackupPeriodico.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/LimitiValori.h"
#include "platform/schema/ReporterAggiornamento.h"
#include "shared/ProgrammiAperti.h"

#include "platform/db/Connection.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/SessionPool.h"
#include "platform/db/ValueLimits.h"

#include <QSet>
#include <QTemporaryDir>

namespace fx::frame {

using fx::db::Connection;
using fx::db::DbError;

namespace {

QString Nome(const QString& identificatore)
{
    return u'[' + identificatore + u']';
}

bool Interna(const QString& tabella)
{
    return tabella.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// A row as a message names it: by its key, or by its place in the table's read.
QString NomeRiga(const std::vector<fx::db::ColumnDef>& colonne, const fx::Params& valori, long long posizione)
{
    for (size_t i = 0; i < colonne.size(); ++i)
        if (colonne[i].primaryKey)
            return QStringLiteral("la riga con %1 %2").arg(colonne[i].name, valori[i].toString());
    return QStringLiteral("la riga %1").arg(posizione);
}

// A text holding the NUL character (another program's or an older release's) is copied
// without it, as no text column takes it: the row is kept and the change noted.
void TogliNul(const std::vector<fx::db::ColumnDef>& colonne, fx::Params& valori, long long posizione, const QString& tabella,
    QStringList& note)
{
    for (size_t i = 0; i < colonne.size(); ++i) {
        if (valori[i].type() != fx::Value::Type::Text || !valori[i].toString().contains(QChar(0)))
            continue;
        valori[i] = fx::Value(valori[i].toString().remove(QChar(0)));
        note << QStringLiteral("Tabella %1, %2: dal campo %3 è stato tolto il carattere NUL, che un testo non può contenere.")
                    .arg(tabella, NomeRiga(colonne, valori, posizione), colonne[i].name);
    }
}

void CopiaTabella(Connection& sorgente, Connection& destinazione, const QString& tabella, QStringList& note)
{
    fx::db::Catalog& catDest = destinazione.catalog();
    const auto colonne = sorgente.catalog().columns(tabella);
    if (!catDest.tableExists(tabella)) {
        catDest.createTable(tabella, colonne);
    } else {
        for (const auto& c : colonne)
            if (!catDest.columnExists(tabella, c.name))
                catDest.addColumn(tabella, c);
    }
    destinazione.execute(QStringLiteral("Delete From ") + Nome(tabella));
    if (colonne.empty())
        return;
    QStringList nomi, segnaposto;
    for (const auto& c : colonne) {
        nomi << Nome(c.name);
        segnaposto << QStringLiteral("?");
    }
    const QString insert
        = QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(Nome(tabella), nomi.join(u','), segnaposto.join(u','));
    auto rs = sorgente.openRecordset(QStringLiteral("Select %1 From %2").arg(nomi.join(u','), Nome(tabella)));
    fx::Params valori(colonne.size());
    long long posizione = 0;
    for (; !rs->eof(); rs->moveNext()) {
        ++posizione;
        for (int i = 0; i < int(colonne.size()); ++i) valori[size_t(i)] = rs->value(i);
        TogliNul(colonne, valori, posizione, tabella, note);
        try {
            destinazione.execute(insert, valori);
        } catch (const DbError& e) {
            throw DbError(e.number(),
                QStringLiteral("Impossibile copiare %1 della tabella %2: %3")
                    .arg(NomeRiga(colonne, valori, posizione), tabella, e.description()),
                e.sql());
        }
    }
}

// The live file held so that no other connection can read or write it: the other programs'
// idle sessions are asked to leave, and it is refused after the string's lock wait while
// another connection still has it open.
std::unique_ptr<fx::db::ExclusiveHold> Riserva(const QString& strConn)
{
    try {
        return fx::db::holdExclusive(strConn);
    } catch (const DbError& e) {
        if (e.number() != DbError::Busy)
            throw;
        throw DbError(
            DbError::Busy, fx::shared::chiTieneIlDatabase(strConn) + QStringLiteral(" Il database non è stato modificato."));
    }
}

class ReporterMuto : public fx::schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override { }
    void passoInCorso(const QString&) override { }
    void passoCompletato(const QString&) override { }
    void errore(const QString& titolo, const QString& testo) override
    {
        throw DbError(DbError::Generic, titolo + QStringLiteral(": ") + testo);
    }
    void chiudi() override { }
};

// The work file's checks of what fits come after its rows: a value an older release stored
// past its column is copied whole, as the live file keeps it, and every later write to it is
// checked as on the live file.
QStringList CopiaPrimaDeiControlli(Connection& origine, Connection& lavoro)
{
    lavoro.writeTransaction([&] {
        for (const QString& controllo : fx::db::presentChecks(lavoro))
            lavoro.execute(QStringLiteral("Drop Trigger ") + Nome(controllo));
    });
    QStringList note = CopiaTuttiIDati(origine, lavoro);
    fx::schema::assicuraLimitiValori(lavoro);
    return note;
}

// The rebuild's work files, a whole copy of the shop's data each, in a folder of their own:
// removed whole at the end, once the pool has closed the sessions it keeps on them.
class CartellaDiLavoro {
public:
    explicit CartellaDiLavoro(const QString& cartellaTemporanea) : dir_(cartellaTemporanea + QStringLiteral("/Fixora-XXXXXX"))
    {
        if (!dir_.isValid())
            throw DbError(DbError::Generic,
                QStringLiteral("Impossibile creare la cartella di lavoro della ricostruzione "
                               "in %1: %2. Il database non è stato modificato.")
                    .arg(cartellaTemporanea, dir_.errorString()));
    }
    CartellaDiLavoro(const CartellaDiLavoro&) = delete;
    CartellaDiLavoro& operator=(const CartellaDiLavoro&) = delete;
    ~CartellaDiLavoro()
    {
        for (const QString& database : database_) fx::db::dropIdleSessions(database);
    }
    // The connection string of a new database file of the folder.
    QString database(const QString& nome)
    {
        database_ << fx::db::ConnectionString::sqlite(dir_.filePath(nome));
        return database_.back();
    }
    QString percorso(const QString& nome) const { return dir_.filePath(nome); }

private:
    QTemporaryDir dir_;
    QStringList database_;
};

} // namespace

QStringList CopiaTuttiIDati(Connection& sorgente, Connection& destinazione)
{
    QStringList note;
    destinazione.writeTransaction([&] {
        note.clear();
        for (const QString& tabella : sorgente.catalog().tables())
            if (!Interna(tabella))
                CopiaTabella(sorgente, destinazione, tabella, note);
    });
    return note;
}

QString TabellaConRigheDiverse(Connection& a, Connection& b)
{
    QStringList ta = a.catalog().tables(), tb = b.catalog().tables();
    ta.removeIf(Interna);
    tb.removeIf(Interna);
    QSet<QString> insiemeB;
    for (const QString& t : tb) insiemeB.insert(t.toLower());
    for (const QString& t : ta) {
        if (!insiemeB.contains(t.toLower()))
            return t;
        const QString conta = QStringLiteral("Select Count(*) From ") + Nome(t);
        if (a.scalar(conta).toInt() != b.scalar(conta).toInt())
            return t;
    }
    return {};
}

QStringList RicostruisciDatabase(
    const QString& strConn, const QString& cartellaProgramma, const QString& cartellaTemporanea, const QDateTime& adesso)
{
    const auto cs = fx::db::ConnectionString::parse(strConn);
    {
        auto live = Connection::open(strConn);
        CopiaDatabaseInBackup(*live, cartellaProgramma, adesso);
        if (cs.engine != fx::db::Engine::SQLite) {
            live->rebuildIndexes();
            return {};
        }
    }
    // Declared first: its files go after every connection to them has closed.
    CartellaDiLavoro cartella(cartellaTemporanea);
    const QString strOrigine = cartella.database(QStringLiteral("origine.db"));
    const QString strLavoro = cartella.database(QStringLiteral("lavoro.db"));
    const auto esclusiva = Riserva(strConn);
    esclusiva->snapshotTo(cartella.percorso(QStringLiteral("origine.db")));
    QStringList note;
    {
        ReporterMuto muto;
        fx::schema::creaDatabase(strLavoro, fx::schema::VersioneCorrente, muto);
        auto origine = Connection::open(strOrigine);
        auto lavoro = Connection::open(strLavoro);
        note = CopiaPrimaDeiControlli(*origine, *lavoro);
        if (!lavoro->integrityCheck())
            throw DbError(DbError::Generic,
                QStringLiteral("Il database ricostruito non ha superato il controllo di "
                               "integrità: il database in uso non è stato sostituito."));
        const QString diversa = TabellaConRigheDiverse(*origine, *lavoro);
        if (!diversa.isEmpty())
            throw DbError(DbError::Generic,
                QStringLiteral("Il database ricostruito non contiene tutte le righe della "
                               "tabella %1: il database in uso non è stato sostituito.")
                    .arg(diversa));
    }
    esclusiva->replaceWith(cartella.percorso(QStringLiteral("lavoro.db")));
    return note;
}

} // namespace fx::frame
