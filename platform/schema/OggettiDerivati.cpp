#include "platform/schema/OggettiDerivati.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

namespace fx::schema {

namespace {

// Taken by the upgrade too: two workstations starting at once make each object once.
const QString Blocco = QStringLiteral("schema-upgrade");

QString elenco(const QStringList& nomi)
{
    return u'\'' + nomi.join(QStringLiteral("', '")) + u'\'';
}

// SQLite takes an object's name in any letter case (ASCII only, as its Lower): an object made
// again under the name in other letters is the suite's, and making it once more is refused.
QString nomeSqliteTra(const QStringList& nomi)
{
    QStringList minuscoli;
    for (const QString& n : nomi) minuscoli << n.toLower();
    return QStringLiteral("Lower(name) In (%1)").arg(elenco(minuscoli));
}

QSet<QString> presenti(db::Connection& conn, const QString& sql)
{
    QSet<QString> nomi;
    for (auto rs = conn.openRecordset(sql); !rs->eof(); rs->moveNext()) nomi.insert(rs->value(0).toString().toLower());
    return nomi;
}

// The cards' numbers are unique where they are set (0 and Null are no number): the database
// refuses a second card with a number, whoever writes it.
const QString CondizioneNumeri = QStringLiteral("NumeroScheda <> 0");
constexpr int NumeriDoppiMostrati = 20;

// A database that already holds a number twice keeps every card and goes without the index
// until the cards are numbered apart: the text that says so, empty when no number is doubled.
QString numeriDoppi(db::Connection& conn)
{
    QStringList numeri;
    int quanti = 0;
    for (auto rs = conn.openRecordset(QStringLiteral("Select NumeroScheda From TApparecchi Where ") + CondizioneNumeri
             + QStringLiteral(" Group By NumeroScheda Having Count(*) > 1 Order By NumeroScheda"));
         !rs->eof(); rs->moveNext())
        if (++quanti <= NumeriDoppiMostrati)
            numeri << rs->value(0).toString();
    if (quanti == 0)
        return {};
    QString elenco = numeri.join(QStringLiteral(", "));
    if (quanti > numeri.size())
        elenco += QStringLiteral(" e altri %1").arg(quanti - numeri.size());
    return QStringLiteral("Più schede hanno lo stesso numero: %1. Nessuna scheda è stata modificata, ma finché ogni numero "
                          "non appartiene a una sola scheda il database non può rifiutare altri numeri doppi. Assegnare un "
                          "numero diverso alle schede doppie (Num. Scheda nella scheda).")
        .arg(elenco);
}

// ---- SQLite ----

const QString TriggerInserimento = TabellaTrigrammiClienti + QStringLiteral("_Ins");
const QString TriggerEliminazione = TabellaTrigrammiClienti + QStringLiteral("_Del");
const QString TriggerModifica = TabellaTrigrammiClienti + QStringLiteral("_Upd");
const QString IndiceScarichiSqlite = QStringLiteral("TPezziCarichi_NumeroScarico");
const QString IndiceNumeriSqlite = IndiceNumeriSchede;

const QStringList& oggettiSqlite()
{
    static const QStringList nomi{TabellaTrigrammiClienti, TriggerInserimento, TriggerEliminazione, TriggerModifica,
        IndiceScarichiSqlite, IndiceNumeriSqlite};
    return nomi;
}

// The suite's own functions are all named fx_…: an object that calls one counts as missing.
const QString UsaFunzioniProprie = QStringLiteral("InStr(Lower(sql), 'fx_') > 0");

QSet<QString> presentiSqlite(db::Connection& conn)
{
    return presenti(conn,
        QStringLiteral("Select name From sqlite_schema Where %1 And Not (%2)")
            .arg(nomeSqliteTra(oggettiSqlite()), UsaFunzioniProprie));
}

// What an older release made over the suite's functions goes, to be made again.
void togliOggettiConFunzioniProprie(db::Connection& conn)
{
    std::vector<std::pair<QString, QString>> vecchi;
    for (auto rs = conn.openRecordset(QStringLiteral("Select type, name From sqlite_schema Where %1 And %2")
                                          .arg(nomeSqliteTra(oggettiSqlite()), UsaFunzioniProprie));
         !rs->eof(); rs->moveNext())
        vecchi.emplace_back(rs->value(0).toString().toUpper(), rs->value(1).toString());
    for (const auto& [tipo, nome] : vecchi)
        if (tipo == u"INDEX" || tipo == u"TRIGGER" || tipo == u"VIEW")
            conn.execute(QStringLiteral("DROP %1 [%2]").arg(tipo, nome));
}

bool completoSqlite(const QSet<QString>& p)
{
    for (const QString& n : oggettiSqlite())
        if (!p.contains(n.toLower()))
            return false;
    return true;
}

QString creaSqlite(db::Connection& conn, const QSet<QString>& p)
{
    const QString t = TabellaTrigrammiClienti;
    const auto manca = [&p](const QString& n) { return !p.contains(n.toLower()); };
    // The names' own table keeps the text; the index holds the trigrams only.
    if (manca(t))
        conn.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(NomeCognome, content='TClienti', content_rowid='ID', "
                                    "tokenize='trigram case_sensitive 0')")
                         .arg(t));
    const QString togli
        = QStringLiteral("INSERT INTO %1 (%1, rowid, NomeCognome) VALUES ('delete', old.ID, old.NomeCognome);").arg(t);
    const QString metti = QStringLiteral("INSERT INTO %1 (rowid, NomeCognome) VALUES (new.ID, new.NomeCognome);").arg(t);
    bool ricostruisci = manca(t);
    if (manca(TriggerInserimento)) {
        conn.execute(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON TClienti BEGIN %2 END").arg(TriggerInserimento, metti));
        ricostruisci = true;
    }
    if (manca(TriggerEliminazione)) {
        conn.execute(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON TClienti BEGIN %2 END").arg(TriggerEliminazione, togli));
        ricostruisci = true;
    }
    if (manca(TriggerModifica)) {
        conn.execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF ID, NomeCognome ON TClienti BEGIN %2 %3 END")
                         .arg(TriggerModifica, togli, metti));
        ricostruisci = true;
    }
    // A name written while a trigger was missing (a rebuild of TClienti drops them) is read again.
    if (ricostruisci)
        conn.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(t));
    if (manca(IndiceScarichiSqlite))
        conn.execute(QStringLiteral("Create Index %1 On TPezziCarichi (TipoMov, %2)")
                         .arg(IndiceScarichiSqlite, ValIndicizzabileSqlite(QStringLiteral("NumDoc"))));
    if (!manca(IndiceNumeriSqlite))
        return {};
    QString doppi = numeriDoppi(conn);
    if (doppi.isEmpty())
        conn.execute(QStringLiteral("Create Unique Index %1 On TApparecchi (NumeroScheda) Where %2")
                         .arg(IndiceNumeriSqlite, CondizioneNumeri));
    return doppi;
}

// ---- PostgreSQL ----

const QString IndiceSeriale = QStringLiteral("tapparecchi_serialnumber_minuscolo");
const QString IndiceSeriale2 = QStringLiteral("tapparecchi_serialnumber2_minuscolo");
const QString IndiceNomi = QStringLiteral("tclienti_nomecognome_trigrammi");
const QString IndiceScarichiPg = QStringLiteral("tpezzicarichi_numeroscarico");
const QString IndiceOrdineElenco = QStringLiteral("tapparecchi_numeroscheda_elenco");
const QString IndiceNumeriPg = IndiceNumeriSchede.toLower();

struct StatoPg {
    QSet<QString> indici;
    bool trigrammi = false; // pg_trgm in the database
    bool trigrammiDisponibili = false; // or among the server's extensions
    bool funzione = false;
};

StatoPg statoPg(db::Connection& conn)
{
    StatoPg s;
    s.indici = presenti(conn,
        QStringLiteral("Select indexname From pg_indexes Where schemaname = current_schema() and indexname In (%1)")
            .arg(elenco({IndiceSeriale, IndiceSeriale2, IndiceNomi, IndiceScarichiPg, IndiceOrdineElenco, IndiceNumeriPg})));
    s.trigrammi = !presenti(conn, QStringLiteral("Select extname From pg_extension Where extname = 'pg_trgm'")).isEmpty();
    s.trigrammiDisponibili = s.trigrammi
        || !presenti(conn, QStringLiteral("Select name From pg_available_extensions Where name = 'pg_trgm'")).isEmpty();
    s.funzione
        = conn.scalar(QStringLiteral("Select to_regprocedure('%1(text)') Is Not Null").arg(FunzioneValIndicizzabile)).toBool();
    return s;
}

// Whether creaPg has nothing to make, in one statement: the function, the five indexes and the
// names' index where the server offers pg_trgm (its extensions listed only when that index is missing).
bool completoPgInUnaLettura(db::Connection& conn)
{
    return conn
        .scalar(QStringLiteral("Select (Select Count(*) From pg_indexes Where schemaname = current_schema() And indexname In "
                               "(%1)) = 5 And to_regprocedure('%2(text)') Is Not Null And ((Select Count(*) From pg_indexes "
                               "Where schemaname = current_schema() And indexname = '%3') = 1 Or Not (Exists (Select 1 From "
                               "pg_extension Where extname = 'pg_trgm') Or Exists (Select 1 From pg_available_extensions "
                               "Where name = 'pg_trgm')))")
                    .arg(elenco({IndiceSeriale, IndiceSeriale2, IndiceScarichiPg, IndiceOrdineElenco, IndiceNumeriPg}),
                        FunzioneValIndicizzabile, IndiceNomi))
        .toBool();
}

// The statements go to the server as a block of its own language: the suite's dialect has no
// words for operator classes, index methods or function bodies.
void blocco(db::Connection& conn, const QStringList& istruzioni)
{
    QString corpo = QStringLiteral("BEGIN ") + istruzioni.join(QStringLiteral("; ")) + QStringLiteral("; END");
    conn.execute(QStringLiteral("DO '") + corpo.replace(u'\'', QStringLiteral("''")) + u'\'');
}

QString creaPg(db::Connection& conn, StatoPg s)
{
    QStringList istruzioni;
    QString doppi;
    if (!s.indici.contains(IndiceNumeriPg)) {
        doppi = numeriDoppi(conn);
        if (doppi.isEmpty())
            istruzioni << QStringLiteral("CREATE UNIQUE INDEX %1 ON tapparecchi (numeroscheda) WHERE %2")
                              .arg(IndiceNumeriPg, CondizioneNumeri.toLower());
    }
    if (!s.funzione)
        // Val as the session's fx_val computes it: the same numbers, from an index.
        istruzioni << QStringLiteral(
            "CREATE FUNCTION %1(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$ "
            "SELECT CASE WHEN t IS NULL THEN NULL ELSE coalesce(substring(regexp_replace(t, '\\s', '', 'g') "
            "FROM '^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?'), '0')::double precision END $f$")
                          .arg(FunzioneValIndicizzabile);
    if (!s.indici.contains(IndiceScarichiPg))
        istruzioni << QStringLiteral("CREATE INDEX %1 ON tpezzicarichi (tipomov, %2(numdoc::text))")
                          .arg(IndiceScarichiPg, FunzioneValIndicizzabile);
    // citext compares the letters in one case: the prefix search runs on that text, in byte order.
    if (!s.indici.contains(IndiceSeriale))
        istruzioni
            << QStringLiteral("CREATE INDEX %1 ON tapparecchi (lower(serialnumber::text) text_pattern_ops)").arg(IndiceSeriale);
    if (!s.indici.contains(IndiceSeriale2))
        istruzioni
            << QStringLiteral("CREATE INDEX %1 ON tapparecchi (lower(serialnumber2::text) text_pattern_ops)").arg(IndiceSeriale2);
    // The job list's order as the server writes it (Nulls after the numbers, as Jet sorts them
    // descending): the first screen comes from the index, without a sort of every card first.
    if (!s.indici.contains(IndiceOrdineElenco))
        istruzioni << QStringLiteral("CREATE INDEX %1 ON tapparecchi (numeroscheda DESC NULLS LAST)").arg(IndiceOrdineElenco);
    if (!istruzioni.isEmpty())
        blocco(conn, istruzioni);
    if (s.indici.contains(IndiceNomi) || !s.trigrammiDisponibili)
        return doppi;
    if (!s.trigrammi) {
        // A server without the extension (or a role that may not add it) keeps the scan.
        const QString sp = QStringLiteral("fx_trigrammi");
        conn.savepoint(sp);
        try {
            conn.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
            conn.releaseSavepoint(sp);
        } catch (const db::DbError&) {
            if (!conn.undoSavepoint(sp))
                throw;
            return doppi;
        }
    }
    // Names are written one at a time: straight into the index, none waiting in a pending list
    // that every search would read until the next vacuum.
    blocco(conn,
        {QStringLiteral("CREATE INDEX %1 ON tclienti USING gin (lower(nomecognome::text) gin_trgm_ops) WITH (fastupdate = off)")
                .arg(IndiceNomi)});
    return doppi;
}

} // namespace

QString assicuraOggettiDerivati(db::Connection& conn)
{
    QString avviso;
    switch (conn.engine()) {
    case db::Engine::SQLite:
        if (completoSqlite(presentiSqlite(conn)))
            return {};
        conn.writeTransaction([&] {
            conn.lockCounter(Blocco);
            togliOggettiConFunzioniProprie(conn);
            avviso = creaSqlite(conn, presentiSqlite(conn));
        });
        return avviso;
    case db::Engine::PostgreSQL:
        if (completoPgInUnaLettura(conn))
            return {};
        conn.writeTransaction([&] {
            conn.lockCounter(Blocco);
            avviso = creaPg(conn, statoPg(conn));
        });
        return avviso;
    case db::Engine::MariaDB:
        return {};
    }
    return {};
}

} // namespace fx::schema
