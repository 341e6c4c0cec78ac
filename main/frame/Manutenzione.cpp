#include "main/frame/Manutenzione.h"

#include "main/frame/BackupPeriodico.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/ReporterAggiornamento.h"

#include "platform/db/Connection.h"
#include "platform/db/ExclusiveHold.h"

#include <QFile>
#include <QSet>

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

// The live file held so that no other connection can read or write it; refused at once
// while another one has it open.
std::unique_ptr<fx::db::ExclusiveHold> Riserva(const QString& strConn)
{
    try {
        return fx::db::holdExclusive(strConn);
    } catch (const DbError& e) {
        if (e.number() != DbError::Busy)
            throw;
        throw DbError(DbError::Busy, QStringLiteral("Il database è aperto da un'altra postazione o da un'altra "
                                                    "finestra: chiudere Fixora sulle altre postazioni e riprovare. "
                                                    "Il database non è stato modificato."));
    }
}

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
    const auto esclusiva = Riserva(strConn);
    const QString fotografia = percorsoLavoro + QStringLiteral(".origine");
    QFile::remove(fotografia);
    esclusiva->snapshotTo(fotografia);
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
    esclusiva->replaceWith(percorsoLavoro);
}

} // namespace fx::frame
