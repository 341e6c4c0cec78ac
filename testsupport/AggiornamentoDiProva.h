#pragma once
// For the schema's tests: a database of its own at any version, what an upgrade shows, and the
// catalog and the rows read back as lines to compare.
#include "platform/db/Connection.h"
#include "platform/os/Versione.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/schema/ReporterAggiornamento.h"
#include "platform/schema/Schema.h"
#include "testsupport/ModelloSchema.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace fx::schema::prova {

// Records what the upgrade shows, as the progress window and the message boxes would.
struct ReporterAggiornamentoDiProva : ReporterAggiornamento {
    int mostrato = 0;
    int chiuso = 0;
    QString titolo;
    QStringList operazioni;
    QStringList lavori;
    std::vector<std::pair<QString, QString>> errori;

    void mostra(const QString& t) override
    {
        ++mostrato;
        titolo = t;
    }
    void passoInCorso(const QString& o) override { operazioni << o; }
    void passoCompletato(const QString& l) override { lavori << l; }
    void errore(const QString& t, const QString& testo) override { errori.emplace_back(t, testo); }
    void chiudi() override { ++chiuso; }

    // The versions of the steps that ran, in order.
    QStringList passi() const
    {
        static const QRegularExpression re(QStringLiteral("^Aggiornamento alla versione (\\d\\.\\d\\.\\d)$"));
        QStringList v;
        for (const QString& l : lavori)
            if (const auto m = re.match(l); m.hasMatch())
                v << m.captured(1);
        return v;
    }
};

// The former releases' steps, then the pass that brings the description's marks and writes
// the current version.
inline QStringList versioniDellaCatena()
{
    return QStringList{"1.9.0", "1.9.1", "1.9.2", "1.9.3", "1.9.4", "1.9.6", "1.9.7", "1.9.8", "2.0.1", "2.0.2", "2.0.3", "2.0.4",
               "2.0.5", "2.1.3", "2.2.0", "2.3.0", "2.3.5", "2.3.9", "2.4.1", "2.4.5", "2.4.6", "2.4.7", "2.4.9", "2.5.1",
               "2.5.4", "2.5.5", "2.5.8", "3.0.0", "3.1.0", "3.2.0", "3.3.0", "3.3.1"}
    << VersioneCorrente;
}

// The version after the current one: what a newer release would write.
inline QString versioneSuccessiva()
{
    QStringList parti = VersioneCorrente.split(u'.');
    parti.last() = QString::number(parti.last().toInt() + 1);
    return parti.join(u'.');
}

// A mark the upgrade brings: a step of the chain, or any version above the last step up to
// the current one (brought by the pass alone).
inline bool segnoValido(const QString& segno)
{
    return Aggiornamento::passoDellaCatena(segno)
        || (confrontaVersioni(segno, Aggiornamento::ultimoPasso()) > 0 && confrontaVersioni(segno, VersioneCorrente) <= 0
            && Aggiornamento::formaDiVersione(segno));
}

inline QStringList passiDa(const QString& primo)
{
    const QStringList tutti = versioniDellaCatena();
    return tutti.mid(tutti.indexOf(primo));
}

inline const char* nomeTipo(db::ColumnKind k)
{
    switch (k) {
    case db::ColumnKind::AutoIncrement:
        return "AUTOINCREMENT";
    case db::ColumnKind::Integer:
        return "INTEGER";
    case db::ColumnKind::Single:
        return "SINGLE";
    case db::ColumnKind::Money:
        return "MONEY";
    case db::ColumnKind::DateTime:
        return "DATETIME";
    case db::ColumnKind::Bit:
        return "BIT";
    case db::ColumnKind::Text:
        return "TEXT";
    case db::ColumnKind::Memo:
        return "MEMO";
    }
    return "?";
}

// A default in a form that does not depend on how an engine hands it back.
inline QString predefinito(const db::ColumnDef& c)
{
    const Value& v = c.defaultValue;
    if (v.isMissing() || c.kind == db::ColumnKind::AutoIncrement)
        return QStringLiteral("-");
    switch (c.kind) {
    case db::ColumnKind::Integer:
        return QString::number(v.toInt());
    case db::ColumnKind::Single:
        return QString::number(v.toDouble());
    case db::ColumnKind::Money:
        return v.toCurrency().toPlainText();
    case db::ColumnKind::DateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case db::ColumnKind::Bit:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return u'\'' + v.toString() + u'\'';
    }
}

inline QString descriviColonna(const db::ColumnDef& c)
{
    return QStringLiteral("%1 %2(%3) default %4%5%6")
        .arg(c.name, QLatin1String(nomeTipo(c.kind)))
        .arg(c.kind == db::ColumnKind::Text ? c.size : 0)
        .arg(predefinito(c), c.notNull || c.primaryKey ? QStringLiteral(" not null") : QString(),
            c.primaryKey ? QStringLiteral(" key") : QString());
}

inline QString descriviIndice(const db::IndexDef& i)
{
    return QStringLiteral("%1 on %2(%3)%4")
        .arg(i.name, i.table, i.columns.join(u','), i.unique ? QStringLiteral(" unique") : QString());
}

// Tables, columns in their order (or by name: a column added later stands last) and
// indexes, as the catalog lists them.
inline QStringList elencoCatalogo(db::Connection& c, bool ordineColonne = true)
{
    QStringList out;
    QStringList tab = c.catalog().tables();
    tab.sort();
    for (const QString& t : tab) {
        out << t;
        QStringList colonne;
        for (const db::ColumnDef& col : c.catalog().columns(t)) colonne << QStringLiteral("  ") + descriviColonna(col);
        if (!ordineColonne)
            colonne.sort();
        out << colonne;
        QStringList idx;
        for (const db::IndexDef& i : c.catalog().indexes(t)) idx << QStringLiteral("  index ") + descriviIndice(i);
        idx.sort();
        out << idx;
    }
    return out;
}

// Every row of every table, ordered by key.
inline QStringList elencoDati(db::Connection& c)
{
    QStringList out;
    QStringList tab = c.catalog().tables();
    tab.sort();
    for (const QString& t : tab) {
        const bool chiave = c.catalog().columnExists(t, QStringLiteral("ID"));
        const auto rs
            = c.openRecordset(QStringLiteral("Select * From %1%2").arg(t, chiave ? QStringLiteral(" Order By ID") : QString()),
                db::CursorType::Static);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList campi;
            for (int i = 0; i < rs->fieldCount(); ++i)
                campi << rs->fieldInfo(i).name + u'='
                        + (rs->value(i).isNull() ? QStringLiteral("<Null>") : rs->value(i).toString());
            out << t + u' ' + campi.join(u'|');
        }
    }
    return out;
}

// A database of its own on the engine under test, made by crea.
class Database {
public:
    explicit Database(db::Engine motore) : motore_(motore) { }

    const QString& cs() const { return t().connectionString(); }
    db::Engine motore() const { return motore_; }

    // The schema at the version, as creaSchema makes it: a copy of the run's template of it
    // (made by creaSchema, a failure of which fails the test), not the steps run once more.
    void crea(const QString& versione)
    {
        t_ = std::make_unique<test::TestDatabase>(motore_, test::modelloSchema(motore_, versione));
    }
    std::unique_ptr<db::Connection> apri() const { return t().openAnother(); }

    // One start of the program: the upgrade with a copy into Archivi/Backup.
    ReporterAggiornamentoDiProva aggiorna(int* copie = nullptr, Aggiornamento::Opzioni opzioni = {})
    {
        ReporterAggiornamentoDiProva r;
        Aggiornamento a(
            cs(), r,
            [this, copie](db::Connection& c) {
                if (copie)
                    ++*copie;
                c.copyTo(copia(++copiePrese_));
            },
            opzioni);
        a.AggiornaDatabase();
        return r;
    }
    // The copy taken by the n-th start that took one.
    QString copia(int n = 1) const { return t().install().path(QStringLiteral("Archivi/Backup/prima%1.db").arg(n)); }

    QString versione() const { return apri()->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(); }
    Value valore(const QString& sql, const Params& p = {}) const { return apri()->scalar(sql, p); }

private:
    const test::TestDatabase& t() const
    {
        if (!t_)
            throw std::logic_error("Database::crea first");
        return *t_;
    }

    db::Engine motore_;
    std::unique_ptr<test::TestDatabase> t_;
    int copiePrese_ = 0;
};

// Run on each engine; each test makes the databases it needs (Database), none beside them.

inline void esegui(const Database& d, const QString& sql, const Params& p = {})
{
    d.apri()->execute(sql, p);
}

// Drops a column and first the indexes over it (the engines refuse an indexed column).
inline void eliminaColonna(db::Connection& c, const QString& tabella, const QString& colonna)
{
    for (const db::IndexDef& i : c.catalog().indexes(tabella))
        if (i.columns.contains(colonna, Qt::CaseInsensitive))
            c.catalog().dropIndex(tabella, i.name);
    c.catalog().dropColumn(tabella, colonna);
}

} // namespace fx::schema::prova
