#include "main/frame/Manutenzione.h"

#include "main/frame/BackupPeriodico.h"
#include "main/frame/schema/Creazione.h"
#include "main/frame/schema/ReporterAggiornamento.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <QSet>
#include <sqlite3.h>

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

void CopiaTabella(Connection& sorgente, Connection& destinazione, const QString& tabella)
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
    const QString insert = QStringLiteral("Insert Into %1 (%2) Values (%3)")
                               .arg(Nome(tabella), nomi.join(u','), segnaposto.join(u','));
    auto rs = sorgente.openRecordset(QStringLiteral("Select %1 From %2").arg(nomi.join(u','), Nome(tabella)));
    fx::Params valori(colonne.size());
    for (; !rs->eof(); rs->moveNext()) {
        for (int i = 0; i < int(colonne.size()); ++i)
            valori[size_t(i)] = rs->value(i);
        destinazione.execute(insert, valori);
    }
}

// Holds an SQLite file in exclusive locking mode: while it lives no other connection
// can read or write the file, and it fails at once when another one has it open.
class EsclusivaSQLite {
public:
    explicit EsclusivaSQLite(const QString& percorso)
    {
        if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fallisci(DbError::FileNotFound);
        sqlite3_busy_timeout(db_, 0);
        if (sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw DbError(DbError::Busy, QStringLiteral("Il database è aperto da un'altra postazione o da un'altra "
                                                        "finestra: chiudere Fixora sulle altre postazioni e riprovare. "
                                                        "Il database non è stato modificato."));
        }
    }
    ~EsclusivaSQLite() { sqlite3_close(db_); }
    EsclusivaSQLite(const EsclusivaSQLite&) = delete;
    EsclusivaSQLite& operator=(const EsclusivaSQLite&) = delete;

    // A copy of the live file as it is now.
    void fotografia(const QString& destinazione) { copia(db_, destinazione, false); }
    // The live file's content becomes the file's, in one transaction.
    void sostituisciCon(const QString& sorgente) { copia(db_, sorgente, true); }

private:
    [[noreturn]] void fallisci(int numero)
    {
        const QString testo = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "sqlite3_open_v2");
        sqlite3_close(db_);
        throw DbError(numero, testo);
    }

    void copia(sqlite3* live, const QString& file, bool versoLive)
    {
        sqlite3* altro = nullptr;
        const int flag = versoLive ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &altro, flag, nullptr) != SQLITE_OK) {
            const QString testo = QString::fromUtf8(sqlite3_errmsg(altro));
            sqlite3_close(altro);
            throw DbError(DbError::FileNotFound, testo);
        }
        sqlite3* dest = versoLive ? live : altro;
        sqlite3* src = versoLive ? altro : live;
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
        int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dest);
        if (b)
            rc = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : rc;
        const QString testo = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(altro);
        if (rc != SQLITE_OK)
            throw DbError(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? int(DbError::Busy) : int(DbError::Generic), testo);
    }

    sqlite3* db_ = nullptr;
};

class ReporterMuto : public fx::schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override {}
    void passoInCorso(const QString&) override {}
    void passoCompletato(const QString&) override {}
    void errore(const QString& titolo, const QString& testo) override { throw DbError(DbError::Generic, titolo + QStringLiteral(": ") + testo); }
    void chiudi() override {}
};

} // namespace

void CopiaTuttiIDati(Connection& sorgente, Connection& destinazione)
{
    destinazione.writeTransaction([&] {
        for (const QString& tabella : sorgente.catalog().tables())
            if (!Interna(tabella))
                CopiaTabella(sorgente, destinazione, tabella);
    });
}

QString TabellaConRigheDiverse(Connection& a, Connection& b)
{
    QStringList ta = a.catalog().tables(), tb = b.catalog().tables();
    ta.removeIf(Interna);
    tb.removeIf(Interna);
    QSet<QString> insiemeB;
    for (const QString& t : tb)
        insiemeB.insert(t.toLower());
    for (const QString& t : ta) {
        if (!insiemeB.contains(t.toLower()))
            return t;
        const QString conta = QStringLiteral("Select Count(*) From ") + Nome(t);
        if (a.scalar(conta).toInt() != b.scalar(conta).toInt())
            return t;
    }
    return {};
}

void RicostruisciDatabase(const QString& strConn, const QString& cartellaProgramma, const QString& percorsoLavoro,
                          const QDateTime& adesso)
{
    const auto cs = fx::db::ConnectionString::parse(strConn);
    {
        auto live = Connection::open(strConn);
        CopiaDatabaseInBackup(*live, cartellaProgramma, adesso);
        if (cs.engine != fx::db::Engine::SQLite) {
            live->rebuildIndexes();
            return;
        }
    }
    EsclusivaSQLite esclusiva(cs.dataSource);
    const QString fotografia = percorsoLavoro + QStringLiteral(".origine");
    QFile::remove(fotografia);
    esclusiva.fotografia(fotografia);
    const QString strLavoro = fx::db::ConnectionString::sqlite(percorsoLavoro);
    {
        ReporterMuto muto;
        fx::schema::creaDatabase(strLavoro, fx::schema::VersioneCorrente, muto);
        auto origine = Connection::open(fx::db::ConnectionString::sqlite(fotografia));
        auto lavoro = Connection::open(strLavoro);
        CopiaTuttiIDati(*origine, *lavoro);
        if (!lavoro->integrityCheck())
            throw DbError(DbError::Generic, QStringLiteral("Il database ricostruito non ha superato il controllo di "
                                                           "integrità: il database in uso non è stato sostituito."));
        const QString diversa = TabellaConRigheDiverse(*origine, *lavoro);
        if (!diversa.isEmpty())
            throw DbError(DbError::Generic, QStringLiteral("Il database ricostruito non contiene tutte le righe della "
                                                           "tabella %1: il database in uso non è stato sostituito.")
                                                .arg(diversa));
    }
    QFile::remove(fotografia);
    esclusiva.sostituisciCon(percorsoLavoro);
}

} // namespace fx::frame
