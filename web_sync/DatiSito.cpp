/*
 * Builds an SQLite snapshot of recent shop data and uploads it to the web site. AggiornaDatiSito
 * drives the work: it prepares a fresh file in the object's temporary folder, takes in the cards
 * entered on the site, exports the data and hands the file to CaricaFileSulSito. The export reads
 * each table from the source connection, fits the file's table to its columns, converts the values
 * by column kind and inserts them through FileSqlite. The site's cards must come in before the
 * export to travel in the same snapshot, and a failure before the upload prevents it.
 */
#include "web_sync/DatiSito.h"

#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"
#include "platform/types/Error.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"
#include "platform/types/SqlText.h"
#include "web_sync/SchedeWeb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <memory>

namespace fx::websync {

namespace {

const QString Sorgente = QStringLiteral("FixoraWeb");

// IF NOT EXISTS lets the same statement run on a new template and again at export, where the table
// may already be there.
const QString CreaRicambi = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS TRicambi (`ID` INTEGER PRIMARY KEY AUTOINCREMENT, `Codice` TEXT, `CodBarre` TEXT, "
    "`Descrizione` TEXT, `PrzList1` REAL, `PrzList2` REAL, `PrzList3` REAL, `PrzList4` REAL, `PrzList5` REAL, "
    "`ID_Marca` INT, `ID_TipoApparecchio` INT)");

// The settings row travels without the passwords and keys of the shop's gateways, the cards
// without the device's PIN and unlock code.
const QSet<QString> SegretiImpostazioni = {QStringLiteral("passwordprotezione"), QStringLiteral("smspassword"),
    QStringLiteral("passwordinfobip"), QStringLiteral("smsapiid")};
// In lower case, because segreta() lowers the column name before the lookup; an entry with
// capitals would never match.
const QSet<QString> SegretiSchede = {QStringLiteral("codicepin"), QStringLiteral("codicesblocco")};

bool segreta(const QString& tabella, const QString& colonna)
{
    if (tabella == QLatin1String("TImpostazioni"))
        return SegretiImpostazioni.contains(colonna.toLower());
    return tabella == QLatin1String("TApparecchi") && SegretiSchede.contains(colonna.toLower());
}

// The snapshot file, a plain SQLite file: plain SQLite types and collations, so that the
// site reads it with any SQLite. Its failures name the file.
class FileSqlite {
public:
    explicit FileSqlite(const QString& percorso, bool crea = false)
    {
        try {
            const QString stringa = db::ConnectionString::plainSqlite(percorso);
            conn_ = crea ? db::Connection::create(stringa) : db::Connection::open(stringa);
        } catch (const db::DbError& e) {
            throw Error(
                e.number(), Sorgente, QStringLiteral("Impossibile aprire ") + percorso + QStringLiteral(": ") + e.description());
        }
    }

    void esegui(const QString& sql, const Params& valori = {})
    {
        try {
            conn_->execute(sql, valori);
        } catch (const db::DbError& e) {
            fallisci(e);
        }
    }

    // The column names of a table, in lower case; empty when the table is missing.
    QSet<QString> colonne(const QString& tabella)
    {
        QSet<QString> nomi;
        try {
            // Column 1 of table_info is the name. SQLite gives no rows for an unknown table, so an
            // empty set can stand for a missing one.
            const auto rs = conn_->openRecordset(QStringLiteral("PRAGMA table_info(\"") + tabella + QStringLiteral("\")"));
            for (; !rs->eof(); rs->moveNext()) nomi.insert(rs->value(1).toString().toLower());
        } catch (const db::DbError& e) {
            fallisci(e);
        }
        return nomi;
    }

    // The work in one transaction, rolled back on any failure.
    template <typename F> void inTransazione(F&& lavoro)
    {
        try {
            conn_->beginTrans();
        } catch (const db::DbError& e) {
            fallisci(e);
        }
        // The commit is inside the try, so a failed commit is rolled back too.
        try {
            lavoro();
            conn_->commitTrans();
        } catch (const db::DbError& e) {
            annulla();
            fallisci(e);
        } catch (...) {
            annulla();
            throw;
        }
    }

private:
    // Runs inside a catch, so it must not throw. The transaction may already have ended with the
    // failure, hence the test before the rollback.
    void annulla() noexcept
    {
        try {
            if (conn_->inTransaction())
                conn_->rollbackTrans();
        } catch (const std::exception&) {
            // The failure that brought here is the one told.
        }
    }

    [[noreturn]] static void fallisci(const db::DbError& e)
    {
        throw Error(e.number(), Sorgente, QStringLiteral("Errore nel file per il sito: ") + e.description());
    }

    // Owned here, so the connection goes with the FileSqlite: in esportaDati that is before the
    // upload reads the file.
    std::unique_ptr<db::Connection> conn_;
};

enum class Genere { SiNo, Data, Testo, Numero };

Genere genere(db::ColumnKind k)
{
    switch (k) {
    case db::ColumnKind::Bit:
        return Genere::SiNo;
    case db::ColumnKind::DateTime:
        return Genere::Data;
    case db::ColumnKind::Text:
    case db::ColumnKind::Memo:
        return Genere::Testo;
    default:
        return Genere::Numero;
    }
}

// Dates fall to TEXT because valorePerSito writes them as text. An AutoIncrement column becomes
// the primary key, so the source's ID is inserted as it is and a duplicate is refused.
QString tipoSqlite(db::ColumnKind k)
{
    switch (k) {
    case db::ColumnKind::AutoIncrement:
        return QStringLiteral("INTEGER PRIMARY KEY");
    case db::ColumnKind::Integer:
    case db::ColumnKind::Bit:
        return QStringLiteral("INTEGER");
    case db::ColumnKind::Single:
    case db::ColumnKind::Money:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

QString nome(const QString& colonna)
{
    return QLatin1Char('"') + colonna + QLatin1Char('"');
}

// A text as the site has always received it: a backquote for each apostrophe, each
// backslash doubled.
QString testoPerSito(const QString& testo)
{
    QString t = sqltext::quoteFilter(testo);
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return t;
}

// The value as the site has always received it: yes/no as 1 and 0, texts with "<br>" for
// line breaks, dates as the Italian settings write them, numbers with a decimal point and
// 0 for a missing one.
Value valorePerSito(const Value& v, db::ColumnKind kind)
{
    switch (genere(kind)) {
    case Genere::SiNo:
        // A missing yes/no becomes an empty text, which keeps it apart from a no.
        if (v.isMissing())
            return QString();
        return (long long)(v.toBool() ? 1 : 0);
    case Genere::Data:
        return v.isMissing() ? QString() : italian::text(Value(v.toDateTime()));
    case Genere::Testo:
        // Only the pair CR LF is replaced; a lone line feed is not.
        return testoPerSito(v.toString().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
    case Genere::Numero:
        if (v.isMissing())
            return 0LL;
        if (kind == db::ColumnKind::Single || kind == db::ColumnKind::Money)
            return v.toDouble();
        return (long long)v.toInt();
    }
    return QString();
}

// The snapshot's table takes every column of the source: a template older than the
// database gets the new columns, a missing table is made.
void assicuraColonne(FileSqlite& f, const QString& tabella, const db::Recordset& rs)
{
    const QSet<QString> presenti = f.colonne(tabella);
    if (presenti.isEmpty()) {
        QStringList def;
        for (int i = 0; i < rs.fieldCount(); ++i)
            def << nome(rs.fieldInfo(i).name) + QLatin1Char(' ') + tipoSqlite(rs.fieldInfo(i).kind);
        f.esegui(QStringLiteral("CREATE TABLE ") + nome(tabella) + QStringLiteral(" (") + def.join(QStringLiteral(", "))
            + QLatin1Char(')'));
        return;
    }
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const db::FieldInfo& c = rs.fieldInfo(i);
        if (!presenti.contains(c.name.toLower())) {
            // SQLite's ADD COLUMN does not accept a PRIMARY KEY, so a key added to an existing
            // table becomes a plain INTEGER.
            const db::ColumnKind k = c.kind == db::ColumnKind::AutoIncrement ? db::ColumnKind::Integer : c.kind;
            f.esegui(QStringLiteral("ALTER TABLE ") + nome(tabella) + QStringLiteral(" ADD COLUMN ") + nome(c.name)
                + QLatin1Char(' ') + tipoSqlite(k));
        }
    }
}

// Cards and customers share one limit, so the customers sent are those of the cards sent. The
// comparison is strict: with a limit of 1 March, a card entered at midnight of 1 March stays out.
// Other tables are read whole.
QString sorgente(const QString& tabella, const QDate& limite)
{
    if (tabella == QLatin1String("TApparecchi"))
        return QStringLiteral("Select * From TApparecchi Where DataIngresso > ") + sqltext::dateLiteral(limite);
    // The customers of those cards, each once; a card whose customer is gone adds no row.
    if (tabella == QLatin1String("TClienti"))
        return QStringLiteral("Select * From TClienti Where ID In (Select ID_Cliente From TApparecchi Where DataIngresso > ")
            + sqltext::dateLiteral(limite) + QStringLiteral(" and ID_Cliente > 0)");
    return QStringLiteral("Select * From ") + tabella;
}

// The recordset comes first because its fields shape both the target table and the INSERT. The old
// rows are deleted next, so a second export into the same file replaces the first instead of
// adding to it.
void EsportaTabella(db::Connection& conn, FileSqlite& f, const QString& tabella, const QDate& limite, Osservatore& o)
{
    const auto rs = conn.openRecordset(sorgente(tabella, limite), db::CursorType::ForwardOnly);
    assicuraColonne(f, tabella, *rs);
    f.esegui(QStringLiteral("Delete From ") + nome(tabella));
    f.inTransazione([&] {
        QStringList colonne;
        QStringList segnaposto;
        std::vector<bool> daTacere;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            colonne << nome(rs->fieldInfo(i).name);
            segnaposto << QStringLiteral("?");
            daTacere.push_back(segreta(tabella, rs->fieldInfo(i).name));
        }
        const QString sql = QStringLiteral("Insert Into ") + nome(tabella) + QStringLiteral(" (")
            + colonne.join(QStringLiteral(", ")) + QStringLiteral(") values (") + segnaposto.join(QStringLiteral(", "))
            + QLatin1Char(')');
        long long conteggio = 0;
        for (; !rs->eof(); rs->moveNext()) {
            std::vector<Value> valori;
            // A withheld column still gets a value, an empty text, so the values match the
            // question marks in number.
            for (int i = 0; i < rs->fieldCount(); ++i)
                valori.push_back(
                    daTacere[std::size_t(i)] ? Value(QString()) : valorePerSito(rs->value(i), rs->fieldInfo(i).kind));
            f.esegui(sql, valori);
            ++conteggio;
            o.statoOperazione(QStringLiteral("Record: ") + QString::number(conteggio) + QStringLiteral(" di ") + tabella);
            // The observer gets a turn every 20 rows; the call after the loop serves the last rows
            // and short tables.
            if (conteggio % 20 == 0)
                o.lasciaScorrere();
        }
    });
    o.lasciaScorrere();
}

// Goes through text because a float widened directly shows its binary tail: 12.2 would become
// 12.1999998..., while seven digits give "12.2" and then the double 12.2.
Value prezzoPerSito(const Value& prezzo, const Value& aliquota)
{
    const float p = prezzoIvato(float(prezzo.toDouble()), float(aliquota.toDouble()));
    // The single-precision value as its shortest text reads, as the site has always had it.
    return QString::number(p, 'g', 7).toDouble();
}

// The table is made and emptied before the switch is read, so with the price list off the site
// gets an empty table, not leftover rows.
void EsportaListinoRicambi(db::Connection& conn, FileSqlite& f, bool listino)
{
    f.esegui(CreaRicambi);
    f.esegui(QStringLiteral("Delete From TRicambi"));
    if (!listino)
        return;
    const auto rs = conn.openRecordset(
        QStringLiteral("Select * From TPezziSchedario Order By ID_TipoApparecchio, ID_Marca "), db::CursorType::ForwardOnly);
    const QString sql
        = QStringLiteral("Insert Into TRicambi (ID, Codice, CodBarre, Descrizione, PrzList1, PrzList2, PrzList3, "
                         "PrzList4, PrzList5, ID_Marca, ID_TipoApparecchio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One transaction keeps thousands of articles fast; a failure leaves nothing uploaded.
    f.inTransazione([&] {
        for (; !rs->eof(); rs->moveNext()) {
            const Value aliquota = rs->value(QStringLiteral("AliqIvaVendita"));
            std::vector<Value> v = {
                (long long)rs->value(QStringLiteral("ID")).toInt(),
                testoPerSito(rs->value(QStringLiteral("Codice")).toString()),
                testoPerSito(rs->value(QStringLiteral("CodBarre")).toString()),
                testoPerSito(rs->value(QStringLiteral("Descrizione")).toString()),
            };
            // Five prices at the article's one VAT rate; with the four values before and the two
            // after they fill the eleven question marks.
            for (int i = 1; i <= 5; ++i)
                v.push_back(prezzoPerSito(rs->value(QStringLiteral("PrzList") + QString::number(i)), aliquota));
            v.push_back((long long)rs->value(QStringLiteral("ID_Marca")).toInt());
            v.push_back((long long)rs->value(QStringLiteral("ID_TipoApparecchio")).toInt());
            f.esegui(sql, v);
        }
    });
}

} // namespace

const QStringList& tabelleInstantanea()
{
    static const QStringList t = {QStringLiteral("TApparecchi"), QStringLiteral("TClienti"), QStringLiteral("TCommittenti"),
        QStringLiteral("TImpostazioni"), QStringLiteral("TMarche"), QStringLiteral("TStatoRip"),
        QStringLiteral("TTipiApparecchi")};
    return t;
}

// One transaction makes the tables appear together or not at all. The file itself stays after a
// failure, and the next call at that path would then throw.
void creaModelloOnLine(const QString& percorso)
{
    if (QFile::exists(percorso))
        throw Error(Error::Generic, Sorgente, QStringLiteral("Il file esiste già: ") + percorso);
    FileSqlite f(percorso, true);
    f.inTransazione([&] {
        for (const QString& tabella : tabelleInstantanea()) {
            QStringList def;
            for (const db::ColumnDef& c : schema::tabella(tabella).colonneAttuali())
                def << nome(c.name) + QLatin1Char(' ') + tipoSqlite(c.kind);
            f.esegui(QStringLiteral("CREATE TABLE ") + nome(tabella) + QStringLiteral(" (") + def.join(QStringLiteral(", "))
                + QLatin1Char(')'));
        }
        f.esegui(CreaRicambi);
    });
}

// Only the tax is rounded, not the sum: 9.99 at 22 has a tax of 2.1978, rounded to 2.20, and gives
// 12.19, while 10.123 keeps its third decimal and gives 12.353.
float prezzoIvato(float prezzo, float aliquota)
{
    const float iva = float(double(prezzo) * aliquota / 100);
    return float(rules::roundEuro(Currency::fromDouble(iva)).toDouble() + prezzo);
}

// The limit is worked out once for all tables; addMonths settles on a valid day, so three months
// before 31 May is the last day of February. Each table has its own transaction: a failure leaves
// the earlier tables filled, and the exception tells the caller that the file is incomplete.
void esportaDati(db::Connection& conn, const QString& file, const OpzioniDati& opzioni, Osservatore& o)
{
    FileSqlite f(file);
    const QDate limite = opzioni.oggi.addMonths(-opzioni.mesi);
    for (const QString& tabella : tabelleInstantanea()) EsportaTabella(conn, f, tabella, limite, o);
    EsportaListinoRicambi(conn, f, opzioni.listino);
}

// The path holds while this DatiSito lives; QTemporaryDir deletes the folder and its content when
// destroyed.
QString DatiSito::fileInstantanea() const
{
    return QDir(cartella_.path()).filePath(QStringLiteral("FixoraOnLine.db"));
}

void DatiSito::preparaFile(const QString& file, const QString& cartellaBase)
{
    if (!cartella_.isValid())
        throw Error(Error::Generic, Sorgente, QStringLiteral("Impossibile creare la cartella temporanea del file per il sito."));
    // QFile::copy does not overwrite, so the file of an earlier call has to go first.
    QFile::remove(file);
    const QString modello = QDir(cartellaBase).filePath(QStringLiteral("Archivi/SchemaOnLine.db"));
    if (!QFile::copy(modello, file)) {
        // No template in the installation: the same tables from the schema description.
        QFile::remove(file);
        // Needs the path free, which is why a partial copy is removed just before.
        creaModelloOnLine(file);
    }
    // QFile::copy carries the template's permissions over; with a read-only template the snapshot
    // could not be filled.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool DatiSito::AggiornaDatiSito(db::Connection& conn, const OpzioniDati& opzioni)
{
    const QString file = fileInstantanea();
    try {
        preparaFile(file, opzioni.cartellaBase);
        // False ends the step here with nothing exported; the prepared file waits for the next
        // call to replace it.
        if (!ScaricaSchedeInserite(conn, sito_, opzioni.indirizzoBase, osservatore_))
            return false;
        esportaDati(conn, file, opzioni, osservatore_);
    } catch (const std::exception& e) {
        // A snapshot that could not be made whole is not uploaded.
        osservatore_.log(QStringLiteral("Errore durante la preparazione dei dati per il sito: ") + errorDescription(e));
        osservatore_.statoOperazione(QStringLiteral("Errore durante la preparazione dei dati per il sito."));
        return false;
    }
    osservatore_.log(QStringLiteral("Dati pronti per upload"));
    return CaricaFileSulSito(file, opzioni.indirizzoBase);
}

bool DatiSito::CaricaFileSulSito(const QString& file, const QString& indirizzoBase)
{
    osservatore_.statoOperazione(QStringLiteral("File in corso di caricamento su ") + indirizzoBase);
    osservatore_.lasciaScorrere();
    // A good answer is one received without "error" or "Failed" in its text, case observed:
    // "Upload Failed" is a refusal, "Error? no: Ok" is not.
    const RispostaSito r = sito_.caricaFile(indirizzoBase + QStringLiteral("/uploader.php"), file);
    // The site's page tells a refusal in its text as well as in its status.
    const bool fatto = r.ricevuta && !r.corpo.contains("error") && !r.corpo.contains("Failed");
    // Logged before the result, which stays the last line of the log.
    if (!fatto && !r.errore.isEmpty())
        osservatore_.log(r.errore);
    const QString esito
        = (fatto ? QStringLiteral("Database Aggiornato Correttamente su ") : QStringLiteral("Errore durante il caricamento su "))
        + indirizzoBase;
    osservatore_.statoOperazione(esito);
    osservatore_.log(esito);
    return fatto;
}

} // namespace fx::websync
