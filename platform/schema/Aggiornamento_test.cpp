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
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::schema;

namespace {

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
QStringList versioniDellaCatena()
{
    return QStringList{"1.9.0", "1.9.1", "1.9.2", "1.9.3", "1.9.4", "1.9.6", "1.9.7", "1.9.8", "2.0.1", "2.0.2", "2.0.3", "2.0.4",
               "2.0.5", "2.1.3", "2.2.0", "2.3.0", "2.3.5", "2.3.9", "2.4.1", "2.4.5", "2.4.6", "2.4.7", "2.4.9", "2.5.1",
               "2.5.4", "2.5.5", "2.5.8", "3.0.0", "3.1.0", "3.2.0", "3.3.0", "3.3.1"}
    << VersioneCorrente;
}

// The version after the current one: what a newer release would write.
QString versioneSuccessiva()
{
    QStringList parti = VersioneCorrente.split(u'.');
    parti.last() = QString::number(parti.last().toInt() + 1);
    return parti.join(u'.');
}

// A mark the upgrade brings: a step of the chain, or any version above the last step up to
// the current one (brought by the pass alone).
bool segnoValido(const QString& segno)
{
    return Aggiornamento::passoDellaCatena(segno)
        || (confrontaVersioni(segno, Aggiornamento::ultimoPasso()) > 0 && confrontaVersioni(segno, VersioneCorrente) <= 0
            && Aggiornamento::formaDiVersione(segno));
}

QStringList passiDa(const QString& primo)
{
    const QStringList tutti = versioniDellaCatena();
    return tutti.mid(tutti.indexOf(primo));
}

const char* nomeTipo(db::ColumnKind k)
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
QString predefinito(const db::ColumnDef& c)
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

QString descriviColonna(const db::ColumnDef& c)
{
    return QStringLiteral("%1 %2(%3) default %4%5%6")
        .arg(c.name, QLatin1String(nomeTipo(c.kind)))
        .arg(c.kind == db::ColumnKind::Text ? c.size : 0)
        .arg(predefinito(c), c.notNull || c.primaryKey ? QStringLiteral(" not null") : QString(),
            c.primaryKey ? QStringLiteral(" key") : QString());
}

QString descriviIndice(const db::IndexDef& i)
{
    return QStringLiteral("%1 on %2(%3)%4")
        .arg(i.name, i.table, i.columns.join(u','), i.unique ? QStringLiteral(" unique") : QString());
}

// Tables, columns in their order (or by name: a column added later stands last) and
// indexes, as the catalog lists them.
QStringList elencoCatalogo(db::Connection& c, bool ordineColonne = true)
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
QStringList elencoDati(db::Connection& c)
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
class CreazioneSchema : public ::testing::TestWithParam<db::Engine> { };
INSTANTIATE_TEST_SUITE_P(Motori, CreazioneSchema, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
class AggiornamentoSchema : public ::testing::TestWithParam<db::Engine> { };
INSTANTIATE_TEST_SUITE_P(
    Motori, AggiornamentoSchema, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

void esegui(const Database& d, const QString& sql, const Params& p = {})
{
    d.apri()->execute(sql, p);
}

// ---- the description ----

TEST(Schema, DescriptionIsConsistent)
{
    QSet<QString> nomiIndici;
    for (const Tabella& t : tabelle()) {
        QSet<QString> nomi;
        for (const Colonna& c : t.colonne) {
            EXPECT_FALSE(nomi.contains(c.def.name.toLower())) << t.nome.toStdString() << "." << c.def.name.toStdString();
            nomi.insert(c.def.name.toLower());
            // A column never comes before its table, and every mark is one the upgrade brings.
            if (!t.dal.isEmpty() && !c.def.primaryKey) {
                EXPECT_GE(confrontaVersioni(c.dal, t.dal), 0) << t.nome.toStdString() << "." << c.def.name.toStdString();
            }
            for (const QString& segno : {c.dal, c.eliminataDal})
                if (!segno.isEmpty()) {
                    EXPECT_TRUE(segnoValido(segno)) << c.def.name.toStdString() << " " << segno.toStdString();
                }
            if (c.def.kind == db::ColumnKind::Text) {
                EXPECT_GT(c.def.size, 0) << c.def.name.toStdString();
            }
        }
        if (!t.dal.isEmpty()) {
            EXPECT_TRUE(segnoValido(t.dal)) << t.nome.toStdString();
        }
        for (const Indice& i : t.indici) {
            EXPECT_TRUE(segnoValido(i.dal)) << i.def.name.toStdString();
            EXPECT_FALSE(nomiIndici.contains(i.def.name.toLower())) << i.def.name.toStdString();
            nomiIndici.insert(i.def.name.toLower());
            EXPECT_EQ(i.def.table, t.nome);
            for (const QString& c : i.def.columns) EXPECT_NE(t.colonna(c), nullptr) << i.def.name.toStdString();
        }
        for (const RigaIniziale& r : t.righe) {
            EXPECT_TRUE(r.dal.isEmpty() || segnoValido(r.dal)) << t.nome.toStdString();
            for (const auto& [nome, v] : r.valori)
                EXPECT_NE(t.colonna(nome), nullptr) << t.nome.toStdString() << "." << nome.toStdString();
        }
    }
    for (const ImpostazioneConfig& i : impostazioniConfig()) EXPECT_TRUE(segnoValido(i.dal)) << i.nome.toStdString();
    QStringList nomi;
    for (const Tabella& t : tabelle()) nomi << t.nome;
    nomi.sort();
    QStringList attese = {"TApparecchi", "TAllegati", "TRicambiScheda", "TTestCQ", "TTestCQSchede", "TStampaScheda", "TClienti",
        "TCommittenti", "TCentriAss", "TCentriEsterni", "TTipiApparecchi", "TMarche", "TLavorazioni", "TUbicazioni", "TStatoRip",
        "TOperatori", "TMapColonneImportazione", "TRecEliminati", "TDocTrasporto", "TDocTrasportoRighe", "TCausaliDDT",
        "TVettori", "TDestinazioni", "TPezziSchedario", "TPezziCarichi", "TRicambiMovim", "TFornitori", "TImpostazioni",
        "TConfig", "TImpostEtichette", "TColonneElenco", "TSmsOut", "TTelefono", "TImpostEmail", "TModelliEmail"};
    attese.sort();
    EXPECT_EQ(nomi, attese);
}

// The version is the highest mark of the description, and the program carries it.
TEST(Schema, TheProgramVersionIsTheSchemaVersion)
{
    EXPECT_EQ(VersioneCorrente, fx::os::versioneProgramma());
    // A step that only moves data carries a version too: never above the marks, or the pass
    // would write an older version after it.
    EXPECT_GE(confrontaVersioni(VersioneCorrente, Aggiornamento::ultimoPasso()), 0);
}

TEST(Schema, VersionsCompareAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        int atteso;
    } casi[] = {
        {"3.3.10", "3.3.9", 1},
        {"3.3.9", "3.3.10", -1},
        {"3.10.0", "3.9.9", 1},
        {"10.0.0", "9.9.9", 1},
        {"3.3.3", "3.3.3", 0},
        {"1.9.3", "1.9.10", -1},
        {"2.0.0", "1.9.9", 1},
    };
    for (const auto& k : casi)
        EXPECT_EQ(confrontaVersioni(QString::fromLatin1(k.a), QString::fromLatin1(k.b)), k.atteso) << k.a << " " << k.b;
}

TEST(Schema, VersionsTheChainGoesOnFrom)
{
    for (const QString& v : QStringList{"1.8.0", "1.8.2", "1.9.0", "1.9.2", "1.9.3", "1.9.5", "2.0.0", VersioneCorrente})
        EXPECT_TRUE(Aggiornamento::versioneNota(v)) << v.toStdString();
    for (const QString& v : QStringList{"", "1.0", "1.8.1", "1.7.9", "2.10.0", "3.3", "abc", versioneSuccessiva(), "9.4.0"})
        EXPECT_FALSE(Aggiornamento::versioneNota(v)) << v.toStdString();
    // Above the last step a part may take more than one digit.
    EXPECT_TRUE(Aggiornamento::formaDiVersione(Aggiornamento::ultimoPasso() + QStringLiteral("0")));
    EXPECT_FALSE(Aggiornamento::formaDiVersione(QStringLiteral("2.10.0")));
}

// Texts the chain treats as the base database open; a newer version or one no release
// wrote is refused.
TEST(Schema, VersionsThatAreRefused)
{
    for (const QString& v : QStringList{"", "1.0", "1.7.9", "1.8.2", "2.4.6", VersioneCorrente})
        EXPECT_TRUE(Aggiornamento::motivoRifiuto(v).isEmpty()) << v.toStdString();
    for (const QString& v : QStringList{versioneSuccessiva(), "9.4.0", "9.0.0", "10.0.0"})
        EXPECT_TRUE(Aggiornamento::motivoRifiuto(v).contains(QStringLiteral("più recente"))) << v.toStdString();
    for (const char* v : {"abc", "2.10.0", "3.3", "3.3.3 ", "1.0.0.0", "x'; drop"})
        EXPECT_TRUE(
            Aggiornamento::motivoRifiuto(QString::fromLatin1(v)).contains(QStringLiteral("non è una versione conosciuta")))
            << v;
}

// ---- a fresh database ----

// Drops a column and first the indexes over it (the engines refuse an indexed column).
void eliminaColonna(db::Connection& c, const QString& tabella, const QString& colonna)
{
    for (const db::IndexDef& i : c.catalog().indexes(tabella))
        if (i.columns.contains(colonna, Qt::CaseInsensitive))
            c.catalog().dropIndex(tabella, i.name);
    c.catalog().dropColumn(tabella, colonna);
}

TEST_P(CreazioneSchema, FreshDatabaseHoldsTheWholeSchema)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();

    QStringList attese;
    for (const Tabella& t : tabelle()) attese << t.nome;
    QStringList presenti = c->catalog().tables();
    attese.sort();
    presenti.sort();
    EXPECT_EQ(presenti, attese);

    for (const Tabella& t : tabelle()) {
        QStringList attesi;
        for (const db::ColumnDef& col : t.colonneAttuali()) attesi << descriviColonna(col);
        QStringList letti;
        for (const db::ColumnDef& col : c->catalog().columns(t.nome)) letti << descriviColonna(col);
        attesi.sort();
        letti.sort();
        EXPECT_EQ(letti, attesi) << t.nome.toStdString();

        QStringList indiciAttesi;
        for (const Indice& i : t.indici) indiciAttesi << descriviIndice(i.def);
        QStringList indiciLetti;
        for (const db::IndexDef& i : c->catalog().indexes(t.nome)) indiciLetti << descriviIndice(i);
        indiciAttesi.sort();
        indiciLetti.sort();
        EXPECT_EQ(indiciLetti, indiciAttesi) << t.nome.toStdString();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneCorrente);
}

// The start reads the whole catalog at once: on a fresh database, and on one that lost a
// column and an index, that reading holds what the catalog gives table by table.
TEST_P(CreazioneSchema, TheCatalogReadAtOnceIsTheCatalogTableByTable)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    const auto letturaUnica = [&c] {
        QStringList out;
        QStringList descritte;
        for (const Tabella& t : schema::tabelle()) descritte << t.nome;
        std::vector<db::TableDef> tabelle = c->catalog().snapshot(descritte);
        std::sort(tabelle.begin(), tabelle.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const db::TableDef& t : tabelle) {
            out << t.name;
            for (const db::ColumnDef& col : t.columns) out << QStringLiteral("  ") + descriviColonna(col);
            QStringList idx;
            for (const db::IndexDef& i : t.indexes) idx << QStringLiteral("  index ") + descriviIndice(i);
            idx.sort();
            out << idx;
        }
        return out;
    };
    const QStringList fresco = letturaUnica();
    EXPECT_EQ(fresco, elencoCatalogo(*c));
    const QString indice = QStringLiteral("  index TClienti_NumeroTelefono on TClienti(NumeroTelefono)");
    ASSERT_TRUE(fresco.contains(indice));

    c->catalog().dropIndex(QStringLiteral("TClienti"), QStringLiteral("TClienti_NumeroTelefono"));
    eliminaColonna(*c, QStringLiteral("TApparecchi"), QStringLiteral("SerialNumber3"));
    const QStringList mancante = letturaUnica();
    EXPECT_EQ(mancante, elencoCatalogo(*c));
    EXPECT_FALSE(mancante.contains(indice));
    EXPECT_EQ(fresco.filter(QStringLiteral("  SerialNumber3 ")).size(), 1);
    EXPECT_TRUE(mancante.filter(QStringLiteral("  SerialNumber3 ")).isEmpty());

    // A table the description does not name is not read.
    c->catalog().createTable(QStringLiteral("TAltroProgramma"), {db::ColumnDef{QStringLiteral("Nota")}});
    EXPECT_EQ(letturaUnica(), mancante);
    EXPECT_TRUE(elencoCatalogo(*c).contains(QStringLiteral("TAltroProgramma")));
}

TEST_P(CreazioneSchema, FreshDatabaseHoldsItsSeedRows)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    for (const Tabella& t : tabelle()) {
        long long attese = (long long)t.righe.size();
        if (t.nome == QLatin1String("TImpostEmail"))
            attese = 1;
        else if (t.nome == QLatin1String("TConfig"))
            attese = (long long)impostazioniConfig().size();
        EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From ") + t.nome).toInt(), attese) << t.nome.toStdString();
    }
    // The rows that the defaults point at.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DescrBreve From TStatoRip Where ID = 3")).toString(), QStringLiteral("RIPARATO"));
    const Value riconsegna = c->scalar(QStringLiteral("Select ID_StatoPerRiconsegna From TImpostazioni"));
    EXPECT_EQ(riconsegna.toInt(), 4);
    EXPECT_EQ(c->scalar(QStringLiteral("Select StatoRiparazione From TStatoRip Where ID = ?"), {riconsegna}).toString(),
        QStringLiteral("Riconsegnato"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TTipiApparecchi Where TipoApparecchio = 'Cellulare'")).toInt(), 1);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select Count(*) From TTestCQ Where Cod_TipoApparecchio = 1 And Attivo = True")).toInt(), 19);
    EXPECT_EQ(c->scalar(QStringLiteral("Select NomeCausale From TCausaliDDT Where ID = 2")).toString(),
        QStringLiteral("Ricezione da Centro Esterno"));
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select OrderInGrid From TColonneElenco Where FieldName = 'TApparecchi.NumOrdine'")).toInt(),
        17);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select OrientamentoCarta From TImpostEtichette")).toString(), QStringLiteral("Verticale"));
    // Built-in secrets are not shipped.
    for (const char* nome : {"PasswordScripts", "PSWSKey"})
        EXPECT_EQ(
            c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = ?"), {nome}).toString(), QString())
            << nome;
    EXPECT_EQ(c->scalar(QStringLiteral("Select ServerSMTPPassword From TImpostEmail")).toString(), QString());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ServerSMTPPort From TImpostEmail")).toInt(), 25);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'ScriptDownloadOrdini'")).toString(),
        QStringLiteral("https://"));
    // The stock service's key travels in its body: the delivered address is https.
    const QString servizio
        = c->scalar(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'PSWSAddress'")).toString();
    EXPECT_TRUE(servizio.startsWith(QLatin1String("https://"))) << servizio.toStdString();
    EXPECT_TRUE(servizio.endsWith(QLatin1String("/FixoraWebService.php")));
    // A new settings row would not print the on-line notice; the delivered one carries
    // the value the step gave to existing rows.
    EXPECT_TRUE(c->scalar(QStringLiteral("Select StampaCheckOnLine From TImpostazioni")).toBool());
}

TEST_P(CreazioneSchema, DefinedSizesReadBackAsGiven)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    const struct {
        const char* tabella;
        const char* colonna;
        int size;
    } casi[] = {
        {"TDocTrasportoRighe", "NumScheda", 15},
        {"TDocTrasportoRighe", "Descrizione", 100},
        {"TApparecchi", "CodiceBarreEtich", 20},
        {"TApparecchi", "RiparazioneRichiesta", 254},
        {"TApparecchi", "Gruppo", 2},
        {"TApparecchi", "SerialNumber3", 50},
        {"TImpostazioni", "VersioneSW", 10},
        {"TImpostazioni", "MittenteInfoBip", 11},
        {"TImpostazioni", "MessaggioPredefSMS", 160},
        {"TClienti", "PIVA", 15},
        {"TClienti", "Prov", 20},
        {"TCommittenti", "Prov", 2},
        {"TImpostEtichette", "MatriceBarCode", 7},
        {"TPezziSchedario", "Codice", 30},
        {"TDestinazioni", "Prov", 10},
        {"TConfig", "NomeSetting", 50},
    };
    for (const auto& k : casi) {
        EXPECT_EQ(c->catalog().columnSize(k.tabella, k.colonna), k.size) << k.tabella << "." << k.colonna;
        const auto rs = c->openRecordset(QStringLiteral("Select Top 1 %1 From %2").arg(k.colonna, k.tabella));
        EXPECT_EQ(rs->fieldInfo(0).definedSize, k.size) << k.tabella << "." << k.colonna;
    }
}

TEST_P(CreazioneSchema, TextColumnsCompareIgnoringCase)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    c->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('ROSSI MARIO')"));
    c->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('NICOLÒ BIANCHI')"));
    const struct {
        const char* where;
        long long righe;
    } casi[] = {
        {"NomeCognome = 'rossi mario'", 1},
        {"NomeCognome like '%rossi%'", 1},
        {"NomeCognome = 'rossi'", 0},
        {"NomeCognome like '%nicolò%'", 1},
        {"NomeCognome = 'nicolò bianchi'", 1},
    };
    for (const auto& k : casi)
        EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TClienti Where ") + QString::fromUtf8(k.where)).toInt(), k.righe)
            << k.where;
}

TEST_P(CreazioneSchema, BaseDatabaseHoldsOnlyTheBase)
{
    Database d(GetParam());
    d.crea(VersioneBase);
    const auto c = d.apri();
    QStringList attese;
    for (const Tabella& t : tabelle())
        if (t.dal.isEmpty())
            attese << t.nome;
    QStringList presenti = c->catalog().tables();
    attese.sort();
    presenti.sort();
    EXPECT_EQ(presenti, attese);
    EXPECT_TRUE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("Cliente_NomeCognome")));
    EXPECT_FALSE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("ID_CentroAss")));
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneBase);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TImpostazioni")).toInt(), 1);
}

TEST_P(CreazioneSchema, DatabaseAtAnIntermediateVersion)
{
    Database d(GetParam());
    d.crea(QStringLiteral("2.4.5"));
    const auto c = d.apri();
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), QStringLiteral("2.4.5"));
    EXPECT_TRUE(c->catalog().columnExists(QStringLiteral("TImpostazioni"), QStringLiteral("AppCortesiaAutomaticoNote")));
    EXPECT_FALSE(c->catalog().tableExists(QStringLiteral("TAllegati")));
    ReporterAggiornamentoDiProva r;
    EXPECT_THROW(creaSchema(d.cs(), QStringLiteral("2.4.4"), r), std::invalid_argument);
}

// ---- the upgrade of an old database ----

class DaBase : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        vecchio = std::make_unique<Database>(GetParam());
        vecchio->crea(VersioneBase);
        const auto c = vecchio->apri();
        c->execute(QStringLiteral("Insert Into TCentriEsterni (Codice, NomeCentro) Values (7, 'Centro Uno')"));
        c->execute(QStringLiteral("Insert Into TCentriEsterni (Codice) Values (8)"));
        for (const auto& [num, centro, riparato, riconsegnato] :
            {std::tuple{1, 7, true, true}, std::tuple{2, 8, false, false}, std::tuple{3, 0, true, false}})
            c->execute(QStringLiteral(
                           "Insert Into TApparecchi (NumeroScheda, NomeOperatore, DataIngresso, Cod_CentroEsterno, isRiparato, "
                           "isRiconsegnato, Cliente_NomeCognome, Modello) Values (?, 'mario', ?, ?, ?, ?, 'Rossi', 'X1')"),
                {num, QDate(2024, 3, num), centro, riparato, riconsegnato});
        c->execute(QStringLiteral("Update TTelefono Set MessaggioPredef = ?"), {QStringLiteral("L'apparecchio è pronto")});
        c->execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Ditta')"));
    }

    std::unique_ptr<Database> vecchio;
};
INSTANTIATE_TEST_SUITE_P(Motori, DaBase, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST_P(DaBase, UpgradesToTheFreshCatalogWithOneCopy)
{
    int copie = 0;
    const ReporterAggiornamentoDiProva r = vecchio->aggiorna(&copie);
    EXPECT_EQ(copie, 1);
    EXPECT_TRUE(r.errori.empty());
    EXPECT_EQ(r.passi(), versioniDellaCatena());
    EXPECT_EQ(r.mostrato, 1);
    EXPECT_EQ(r.titolo, QStringLiteral("Controllo aggiornamento database"));
    EXPECT_EQ(r.chiuso, 1);

    Database nuovo(GetParam());
    nuovo.crea(VersioneCorrente);
    EXPECT_EQ(elencoCatalogo(*vecchio->apri()), elencoCatalogo(*nuovo.apri()));

    // The copy was taken before the first change.
    if (GetParam() == db::Engine::SQLite) {
        const auto copia = db::Connection::open(db::ConnectionString::sqlite(vecchio->copia()));
        EXPECT_EQ(copia->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), VersioneBase);
        EXPECT_EQ(copia->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 3);
    } else {
        EXPECT_GT(QFileInfo(vecchio->copia()).size(), 0);
    }
}

TEST_P(DaBase, RowsComeThroughTheConversions)
{
    vecchio->aggiorna();
    const auto c = vecchio->apri();

    // 1.9.0: the former service centres, the cards pointing at them, the SMS text.
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TCentriAss")).toInt(), 2);
    const Value uno = c->scalar(QStringLiteral("Select ID From TCentriAss Where RagioneSociale = 'Centro Uno'"));
    const Value senzaNome = c->scalar(QStringLiteral("Select ID From TCentriAss Where RagioneSociale = ''"));
    ASSERT_FALSE(uno.isNull());
    ASSERT_FALSE(senzaNome.isNull());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 1")).toInt(), uno.toInt());
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 2")).toInt(), senzaNome.toInt());
    EXPECT_EQ(c->scalar(QStringLiteral("Select ID_CentroAss From TApparecchi Where NumeroScheda = 3")).toInt(), 0);
    EXPECT_EQ(c->scalar(QStringLiteral("Select MessaggioPredefSMS From TImpostazioni")).toString(),
        QStringLiteral("L`apparecchio è pronto"));
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString(), QStringLiteral("LogoDDT.gif"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("R"));

    // E-mail templates: written at 1.9.0, detailed at 2.0.1, card number at 2.4.6, estimate at 3.0.0.
    const QString dettaglio = testi::EmailDettaglio;
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCommittente From TImpostazioni")).toString(),
        testi::EmailNumScheda + dettaglio + QStringLiteral("\r\n[CostoPreventivo]"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCentroAss From TImpostazioni")).toString(),
        testi::EmailNumScheda + dettaglio + QStringLiteral("\r\n[CostoPreventivo]"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DefaultEmailCliente From TImpostazioni")).toString(),
        testi::EmailInizialeCliente + QStringLiteral("\r\n[CostoPreventivo]"));

    // Values given to existing rows.
    const struct {
        const char* sql;
        Value atteso;
    } casi[] = {
        {"Select ID_StatoPerRiconsegna From TImpostazioni", 4},
        {"Select DimFontElencoSchede From TImpostazioni", 8.25},
        {"Select OnLineIntervalloMinuti From TImpostazioni", 10},
        {"Select OnLineUltimiMesi From TImpostazioni", 3},
        {"Select StampaCheckOnLine From TImpostazioni", true},
        {"Select AliqIvaAcquistoPredef From TImpostazioni", 22},
        {"Select AliqIvaVenditaPredef From TImpostazioni", 22},
        {"Select FiltriRicercaDefault From TImpostazioni", ""},
        {"Select OnLineWebBaseAddress From TImpostazioni", ValoriInstallazione().indirizzoStatoRiparazione},
        {"Select ListinoVendita From TCommittenti", 1},
        {"Select NoListino From TCommittenti", false},
        {"Select AccontoRiparazione From TApparecchi Where NumeroScheda = 1", 0},
        {"Select CodiceBarreEtich From TApparecchi Where NumeroScheda = 1", ""},
    };
    for (const auto& k : casi) {
        const Value v = c->scalar(QString::fromLatin1(k.sql));
        if (k.atteso.type() == Value::Type::Text)
            EXPECT_EQ(v.toString(), k.atteso.toString()) << k.sql;
        else if (k.atteso.type() == Value::Type::Bool)
            EXPECT_EQ(v.toBool(), k.atteso.toBool()) << k.sql;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), k.atteso.toDouble()) << k.sql;
    }
    for (const char* sql :
        {"Select DataOrdine From TApparecchi Where NumeroScheda = 2", "Select DataOraUltimaModifica From TCommittenti"})
        EXPECT_EQ(c->scalar(QString::fromLatin1(sql)).toDateTime().date(), QDate(2000, 1, 1)) << sql;

    // 3.0.0: last state change from the intake on cards not repaired or not returned.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 2")).toDateTime().date(),
        QDate(2024, 3, 2));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 3")).toDateTime().date(),
        QDate(2024, 3, 3));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where NumeroScheda = 1")).toDateTime().date(),
        QDate(2000, 1, 1));
    EXPECT_FALSE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("Cliente_NomeCognome")));
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select Modello From TApparecchi Where NumeroScheda = 1")).toString(), QStringLiteral("X1"));
}

TEST_P(DaBase, SecondStartFindsEverythingAndWritesNothing)
{
    vecchio->aggiorna();
    esegui(*vecchio, QStringLiteral("Update TConfig Set ValoreSetting = '1' Where NomeSetting = 'PSWSAggiornaGiacenza'"));
    const QStringList catalogo = elencoCatalogo(*vecchio->apri());
    const QStringList dati = elencoDati(*vecchio->apri());

    int copie = 0;
    const ReporterAggiornamentoDiProva r = vecchio->aggiorna(&copie);
    // The pass finds everything in place and writes nothing.
    EXPECT_EQ(r.passi(), QStringList());
    EXPECT_EQ(copie, 0);
    EXPECT_EQ(r.mostrato, 0);
    EXPECT_TRUE(r.errori.empty());
    EXPECT_EQ(elencoCatalogo(*vecchio->apri()), catalogo);
    EXPECT_EQ(elencoDati(*vecchio->apri()), dati);
    EXPECT_EQ(vecchio->versione(), VersioneCorrente);
}

// A failure half-way through a step leaves nothing of it; the next start runs it again.
TEST_P(AggiornamentoSchema, InterruptedStepLeavesNothingAndRunsAgain)
{
    const struct {
        const char* partenza;
        const char* passo; // the step that fails
        const char* ripresa; // the first step the next start runs
        std::function<void(db::Connection&)> guasta;
        std::function<void(db::Connection&)> ripara;
        const char* tabellaAggiunta;
        const char* colonnaAggiunta;
    } casi[] = {
        // Step 1.9.0 reads the old SMS text after adding columns and creating tables.
        {"1.8.2", "1.9.0", "1.9.0", [](db::Connection& c) { c.catalog().dropTable(QStringLiteral("TTelefono")); },
            [](db::Connection& c) { creaTabella(c, tabella(QStringLiteral("TTelefono"))); }, "TApparecchi", "ID_CentroAss"},
        // Step 3.0.0 empties the saved filter after dropping the customer columns; step
        // 2.5.8, which repeats on its own version, runs again first.
        {"2.5.8", "3.0.0", "2.5.8",
            [](db::Connection& c) {
                c.catalog().dropColumn(QStringLiteral("TImpostazioni"), QStringLiteral("FiltriRicercaDefault"));
            },
            [](db::Connection& c) {
                c.catalog().addColumn(QStringLiteral("TImpostazioni"),
                    colonna(QStringLiteral("TImpostazioni"), QStringLiteral("FiltriRicercaDefault")).def);
            },
            "TImpostazioni", "UploadListinoRicambi"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.passo);
        Database d(GetParam());
        d.crea(QString::fromLatin1(k.partenza));
        const QStringList prima = [&] {
            const auto c = d.apri();
            k.guasta(*c);
            return elencoCatalogo(*c);
        }();
        const QStringList datiPrima = elencoDati(*d.apri());

        ReporterAggiornamentoDiProva r;
        Aggiornamento a(d.cs(), r, {});
        EXPECT_THROW(a.AggiornaDatabase(), db::DbError);
        EXPECT_EQ(r.chiuso, r.mostrato);
        EXPECT_EQ(d.versione(), QString::fromLatin1(k.partenza));
        EXPECT_EQ(elencoCatalogo(*d.apri()), prima);
        EXPECT_EQ(elencoDati(*d.apri()), datiPrima);
        EXPECT_FALSE(d.apri()->catalog().columnExists(k.tabellaAggiunta, k.colonnaAggiunta));

        k.ripara(*d.apri());
        const ReporterAggiornamentoDiProva dopo = d.aggiorna();
        EXPECT_EQ(dopo.passi(), passiDa(QString::fromLatin1(k.ripresa)));
        EXPECT_EQ(d.versione(), VersioneCorrente);
        EXPECT_TRUE(d.apri()->catalog().columnExists(k.tabellaAggiunta, k.colonnaAggiunta));
    }
}

TEST_P(AggiornamentoSchema, ColumnThatCannotBeAddedIsReportedAndTheStepGoesOn)
{
    Database d(GetParam());
    d.crea(VersioneBase);
    // The test of presence is exact: a name in other letter case is taken as missing,
    // and the engine refuses the second column.
    {
        const auto c = d.apri();
        db::ColumnDef simile = colonna(QStringLiteral("TApparecchi"), QStringLiteral("ID_CentroAss")).def;
        simile.name = QStringLiteral("id_centroass");
        c->catalog().addColumn(QStringLiteral("TApparecchi"), simile);
    }
    const ReporterAggiornamentoDiProva r = d.aggiorna();
    ASSERT_EQ(r.errori.size(), 1u);
    EXPECT_EQ(r.errori[0].first, QStringLiteral("Errore"));
    EXPECT_TRUE(r.errori[0].second.startsWith(
        QStringLiteral("Errore verificatosi durante l'aggiunta del campo ID_CentroAss nella tabella TApparecchi\nErrore: ")))
        << r.errori[0].second.toStdString();
    EXPECT_TRUE(r.errori[0].second.contains(QStringLiteral("\nCodice errore: ")));
    EXPECT_EQ(r.passi(), versioniDellaCatena());
    EXPECT_EQ(d.versione(), VersioneCorrente);
    EXPECT_TRUE(d.apri()->catalog().columnExists(QStringLiteral("TCommittenti"), QStringLiteral("Indirizzo")));
}

TEST_P(AggiornamentoSchema, StepsRunFromTheVersionFound)
{
    const struct {
        const char* versione;
        QStringList passi;
    } casi[] = {
        {"2.4.6", passiDa(QStringLiteral("2.4.6"))},
        {"1.9.5", passiDa(QStringLiteral("1.9.6"))},
        {"3.3.1", {QStringLiteral("3.3.1"), VersioneCorrente}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.versione);
        Database d(GetParam());
        // A database left by the chain at the step before, then labelled with the version.
        const QStringList catena = versioniDellaCatena();
        QString ultimo = VersioneBase;
        for (const QString& v : catena)
            if (confrontaVersioni(v, QLatin1String(k.versione)) <= 0)
                ultimo = v;
        d.crea(ultimo);
        esegui(d, QStringLiteral("Update TImpostazioni Set VersioneSW = ?"), {QString::fromLatin1(k.versione)});
        const ReporterAggiornamentoDiProva r = d.aggiorna();
        EXPECT_EQ(r.passi(), k.passi);
        EXPECT_TRUE(r.errori.empty());
        EXPECT_EQ(d.versione(), k.passi.isEmpty() ? QString::fromLatin1(k.versione) : VersioneCorrente);
    }
}

TEST_P(AggiornamentoSchema, RepeatedStepDoesNotRepeatItsConversions)
{
    Database d(GetParam());
    d.crea(QStringLiteral("2.4.6"));
    d.aggiorna();
    const QString testo = d.valore(QStringLiteral("Select DefaultEmailCommittente From TImpostazioni")).toString();
    EXPECT_EQ(testo.count(QStringLiteral("[NumScheda]")), 1);
    EXPECT_EQ(testo.count(QStringLiteral("[CostoPreventivo]")), 1);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TColonneElenco Where FieldName = 'TApparecchi.Gruppo'")).toInt(), 1);
}

// A missing settings table or a version the chain cannot go on from: the base is
// completed and every step runs.
TEST_P(AggiornamentoSchema, UnknownStartBecomesTheBase)
{
    const struct {
        const char* caso;
        std::function<void(db::Connection&)> prepara;
    } casi[] = {
        {"tabella mancante", [](db::Connection& c) { c.catalog().dropTable(QStringLiteral("TImpostazioni")); }},
        {"nessuna riga", [](db::Connection& c) { c.execute(QStringLiteral("Delete From TImpostazioni")); }},
        {"versione vuota", [](db::Connection& c) { c.execute(QStringLiteral("Update TImpostazioni Set VersioneSW = Null")); }},
        {"versione 1.0", [](db::Connection& c) { c.execute(QStringLiteral("Update TImpostazioni Set VersioneSW = '1.0'")); }},
        {"tabella di base mancante",
            [](db::Connection& c) {
                c.catalog().dropTable(QStringLiteral("TStatoRip"));
                c.execute(QStringLiteral("Update TImpostazioni Set VersioneSW = ''"));
            }},
    };
    Database nuovo(GetParam());
    nuovo.crea(VersioneCorrente);
    const QStringList atteso = elencoCatalogo(*nuovo.apri());
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        Database d(GetParam());
        d.crea(VersioneBase);
        k.prepara(*d.apri());
        const ReporterAggiornamentoDiProva r = d.aggiorna();
        EXPECT_TRUE(r.errori.empty());
        EXPECT_EQ(r.passi(), versioniDellaCatena());
        EXPECT_EQ(d.versione(), VersioneCorrente);
        EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TImpostazioni")).toInt(), 1);
        EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TStatoRip")).toInt(), 5);
        EXPECT_EQ(elencoCatalogo(*d.apri()), atteso);
    }
}

TEST_P(AggiornamentoSchema, ConversionsOfTheLaterSteps)
{
    Database d(GetParam());
    d.crea(QStringLiteral("1.9.0"));
    // A line without description, as the first layout allowed.
    esegui(d,
        QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, NumScheda, Descrizione) Values (1, '1234567', Null)"));
    Aggiornamento::Opzioni fino;
    fino.finoA = QStringLiteral("2.4.5");
    d.aggiorna(nullptr, fino);
    EXPECT_EQ(d.valore(QStringLiteral("Select Descrizione From TDocTrasportoRighe")).toString(), QString());
    EXPECT_FALSE(d.valore(QStringLiteral("Select Descrizione From TDocTrasportoRighe")).isNull());
    EXPECT_EQ(d.apri()->catalog().columnSize(QStringLiteral("TDocTrasportoRighe"), QStringLiteral("NumScheda")), 15);

    const struct {
        int id;
        const char* file;
        const char* allegato;
    } allegati[] = {
        {1, "C:\\Documenti\\foto dell'ingresso.jpg", "foto dell`ingresso.jpg"},
        {2, "a.b", nullptr},
        {3, "scontrino.pdf", "scontrino.pdf"},
        {4, "", nullptr},
    };
    for (const auto& a : allegati)
        esegui(d, QStringLiteral("Insert Into TApparecchi (NumeroScheda, FileAllegato1, CodiceBarreEtich) Values (?, ?, Null)"),
            {a.id, QString::fromUtf8(a.file)});
    fino.finoA = QStringLiteral("3.2.0");
    d.aggiorna(nullptr, fino);
    for (const auto& a : allegati) {
        const Value id = d.valore(QStringLiteral("Select ID From TApparecchi Where NumeroScheda = ?"), {a.id});
        const Value file
            = d.valore(QStringLiteral("Select FileAllegato From TAllegati Where ID_Scheda = ? And NumAllegato = 5"), {id});
        if (a.allegato)
            EXPECT_EQ(file.toString(), QString::fromUtf8(a.allegato)) << a.file;
        else
            EXPECT_TRUE(file.isNull()) << a.file;
        // Not null since 2.4.7: the Nulls became the default first.
        const Value codice = d.valore(QStringLiteral("Select CodiceBarreEtich From TApparecchi Where ID = ?"), {id});
        EXPECT_FALSE(codice.isNull());
        EXPECT_EQ(codice.toString(), QString());
    }

    esegui(d, QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('ab-12à', 'Vetro')"));
    esegui(d, QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, EU) Values (1, 'ab-12à', 2, 1)"));
    d.aggiorna();
    EXPECT_EQ(d.valore(QStringLiteral("Select Codice From TPezziSchedario")).toString(), QStringLiteral("AB-12À"));
    EXPECT_EQ(d.valore(QStringLiteral("Select CodiceArticolo From TRicambiMovim")).toString(), QStringLiteral("AB-12À"));
    EXPECT_EQ(d.valore(QStringLiteral("Select GiacenzaSync From TPezziSchedario")).toInt(), -9999);
    EXPECT_EQ(d.valore(QStringLiteral("Select AliqIvaVendita From TPezziSchedario")).toDouble(), 0.0);
    esegui(d, QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('NUOVO', 'Batteria')"));
    EXPECT_EQ(d.valore(QStringLiteral("Select GiacenzaSync From TPezziSchedario Where Codice = 'NUOVO'")).toInt(), -1);
}

// Two workstations starting on the same old file at the same moment: every step runs once.
TEST_P(AggiornamentoSchema, TwoWorkstationsAtOnce)
{
    Database d(GetParam());
    d.crea(VersioneBase);
    esegui(d, QStringLiteral("Insert Into TCentriEsterni (Codice, NomeCentro) Values (7, 'Centro Uno')"));
    std::vector<std::string> errori(2);
    std::vector<std::thread> postazioni;
    for (int i = 0; i < 2; ++i)
        postazioni.emplace_back([&d, &errori, i] {
            try {
                ReporterAggiornamentoDiProva r;
                Aggiornamento(d.cs(), r, {}).AggiornaDatabase();
            } catch (const std::exception& e) {
                errori[i] = e.what();
            }
        });
    for (std::thread& t : postazioni) t.join();
    EXPECT_EQ(errori, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(d.versione(), VersioneCorrente);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TCentriAss")).toInt(), 1);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TCausaliDDT")).toInt(), 4);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TColonneElenco")).toInt(),
        (long long)tabella(QStringLiteral("TColonneElenco")).righe.size());
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TTestCQ")).toInt(), 19);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TConfig")).toInt(), (long long)impostazioniConfig().size());
}

// A newer database or a version text no release wrote: nothing runs, nothing is written,
// no copy is taken, and the message says why.
TEST_P(AggiornamentoSchema, NewerOrUnknownVersionIsRefusedUntouched)
{
    const struct {
        QString versione;
        const char* motivo;
    } casi[] = {
        {versioneSuccessiva(), "più recente di questo programma"},
        {"9.9.9", "più recente di questo programma"},
        {"abc", "non è una versione conosciuta"},
        {"2.10.0", "non è una versione conosciuta"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.versione.toStdString());
        Database d(GetParam());
        d.crea(VersioneCorrente);
        esegui(d, QStringLiteral("Update TImpostazioni Set VersioneSW = ?"), {k.versione});
        esegui(d, QStringLiteral("Delete From TConfig Where NomeSetting = 'PSWSKey'"));
        const QStringList catalogo = elencoCatalogo(*d.apri());
        const QStringList dati = elencoDati(*d.apri());
        int copie = 0;
        try {
            d.aggiorna(&copie);
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(k.motivo))) << e.description().toStdString();
        }
        EXPECT_EQ(copie, 0);
        EXPECT_EQ(elencoCatalogo(*d.apri()), catalogo);
        EXPECT_EQ(elencoDati(*d.apri()), dati);
    }
}

// What every program asks of an open database before working on it.
TEST_P(AggiornamentoSchema, OpenDatabaseOfANewerReleaseIsRefused)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    EXPECT_TRUE(Aggiornamento::motivoRifiuto(*d.apri()).isEmpty());
    esegui(d, QStringLiteral("Update TImpostazioni Set VersioneSW = '3.5.0'"));
    EXPECT_TRUE(Aggiornamento::motivoRifiuto(*d.apri()).contains(QStringLiteral("più recente")));
    d.apri()->catalog().dropTable(QStringLiteral("TImpostazioni"));
    EXPECT_TRUE(Aggiornamento::motivoRifiuto(*d.apri()).isEmpty());
}

// At the current version with everything in place the start writes nothing, so another
// workstation's write transaction does not hold it up; a missing piece is still added.
TEST_P(AggiornamentoSchema, CurrentDatabaseNeedsNoWrite)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    {
        const auto altra = d.apri();
        altra->beginWriteTrans();
        altra->lockCounter(QStringLiteral("schema-upgrade"));
        altra->execute(QStringLiteral("Update TImpostazioni Set MostraElencoSchede = False"));
        const ReporterAggiornamentoDiProva r = d.aggiorna();
        EXPECT_EQ(r.passi(), QStringList());
        EXPECT_EQ(r.mostrato, 0);
        altra->rollbackTrans();
    }
    esegui(d, QStringLiteral("Delete From TConfig Where NomeSetting = 'PSWSKey'"));
    const ReporterAggiornamentoDiProva r = d.aggiorna();
    EXPECT_EQ(r.passi(), QStringList{VersioneCorrente});
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TConfig Where NomeSetting = 'PSWSKey'")).toInt(), 1);
}

// The database refuses a second card with a number, whoever writes it; 0 and Null are no
// number and may repeat.
TEST_P(AggiornamentoSchema, TheDatabaseRefusesACardNumberTwice)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (7)"));
    EXPECT_THROW(c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (7)")), db::DbError);
    const long long otto = c->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (8)"));
    EXPECT_THROW(c->execute(QStringLiteral("Update TApparecchi Set NumeroScheda = 7 Where ID = ?"), {otto}), db::DbError);
    for (int i = 0; i < 2; ++i) {
        c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (0)"));
        c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (Null)"));
    }
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 6);
    EXPECT_EQ(d.valore(QStringLiteral("Select NumeroScheda From TApparecchi Where ID = ?"), {otto}).toInt(), 8);
}

// A database whose cards already share numbers (an older release let two saves take one)
// opens with every card and says at each start which numbers are doubled; once the cards
// are numbered apart the next start makes the index.
TEST_P(AggiornamentoSchema, AnOldDatabaseWithCardsSharingANumberOpensAndSaysWhich)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    const auto c = d.apri();
    c->execute(QStringLiteral("Drop Index ") + IndiceNumeriSchede);
    for (const char* n : {"3", "12", "3", "9", "3", "9", "0", "0", "Null"})
        c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (%1)").arg(QLatin1String(n)));
    for (int avvio = 0; avvio < 2; ++avvio) {
        const ReporterAggiornamentoDiProva r = d.aggiorna();
        ASSERT_EQ(r.errori.size(), 1u);
        EXPECT_EQ(r.errori[0].first, QStringLiteral("Attenzione"));
        EXPECT_TRUE(r.errori[0].second.startsWith(QStringLiteral("Più schede hanno lo stesso numero: 3, 9. ")))
            << r.errori[0].second.toStdString();
        EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 9);
        EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 3")).toInt(), 3);
    }
    c->execute(QStringLiteral("Update TApparecchi Set NumeroScheda = 100 + ID Where NumeroScheda In (3, 9)"));
    EXPECT_TRUE(d.aggiorna().errori.empty());
    EXPECT_THROW(c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (12)")), db::DbError);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 9);
}

// What the description marks and a current database lost comes back at the next start, with
// no step written for it: every column no step of the chain brings, a column, an index, a
// job-list row and a setting of older marks, a whole table. Existing rows get the column's
// value for them.
TEST_P(AggiornamentoSchema, TheStartMendsWhatTheDescriptionMarksAndTheDatabaseLacks)
{
    Database nuovo(GetParam());
    nuovo.crea(VersioneCorrente);
    const QStringList catalogo = elencoCatalogo(*nuovo.apri(), false);

    Database d(GetParam());
    d.crea(VersioneCorrente);
    const long long scheda = d.apri()->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (1)"));
    esegui(d, QStringLiteral("Insert Into TPezziSchedario (Codice) Values ('A1')"));
    std::vector<std::pair<QString, QString>> perse;
    for (const Tabella& t : tabelle())
        for (const Colonna& c : t.colonne)
            if (c.attuale() && confrontaVersioni(c.dal, Aggiornamento::ultimoPasso()) > 0 && t.dal != c.dal)
                perse.emplace_back(t.nome, c.def.name);
    ASSERT_FALSE(perse.empty());
    perse.emplace_back(QStringLiteral("TApparecchi"), QStringLiteral("SerialNumber3"));
    perse.emplace_back(QStringLiteral("TImpostazioni"), QStringLiteral("DimFontElencoSchede"));
    {
        const auto c = d.apri();
        for (const auto& [t, col] : perse) eliminaColonna(*c, t, col);
        c->catalog().dropIndex(QStringLiteral("TClienti"), QStringLiteral("TClienti_NumeroTelefono"));
        c->catalog().dropTable(QStringLiteral("TRecEliminati"));
        c->execute(QStringLiteral("Delete From TColonneElenco Where FieldName = 'TApparecchi.Gruppo'"));
        c->execute(QStringLiteral("Delete From TConfig Where NomeSetting In ('PSWSKey', 'SincroOrdiniWeb')"));
    }
    int copie = 0;
    const ReporterAggiornamentoDiProva r = d.aggiorna(&copie);
    EXPECT_TRUE(r.errori.empty());
    EXPECT_EQ(r.passi(), QStringList{VersioneCorrente});
    EXPECT_EQ(copie, 0);
    EXPECT_EQ(elencoCatalogo(*d.apri(), false), catalogo);
    for (const auto& [t, col] : perse) {
        const Colonna& c = colonna(t, col);
        if (c.righeEsistenti.isEmpty() || t == QLatin1String("TImpostazioni"))
            continue;
        const Value v = d.valore(QStringLiteral("Select %1 From %2").arg(col, t));
        EXPECT_EQ(v.toString(), c.righeEsistenti.toString()) << t.toStdString() << "." << col.toStdString();
    }
    EXPECT_EQ(d.valore(QStringLiteral("Select DimFontElencoSchede From TImpostazioni")).toDouble(), 8.25);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TApparecchi Where ID = ?"), {scheda}).toInt(), 1);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TColonneElenco Where FieldName = 'TApparecchi.Gruppo'")).toInt(), 1);
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TConfig")).toInt(), (long long)impostazioniConfig().size());
    EXPECT_EQ(d.valore(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'SincroOrdiniWeb'")).toString(),
        QStringLiteral("0"));
    EXPECT_EQ(d.versione(), VersioneCorrente);
    // Mended, the next start only reads.
    EXPECT_EQ(d.aggiorna().passi(), QStringList());
}

// An index the database cannot take (its name held by another object here; a unique index over
// doubled values alike) is reported, and the start goes on with everything else.
TEST_P(AggiornamentoSchema, AnIndexThatCannotBeMadeIsReportedAndTheStartGoesOn)
{
    Database d(GetParam());
    d.crea(VersioneCorrente);
    {
        const auto c = d.apri();
        c->catalog().dropIndex(QStringLiteral("TApparecchi"), QStringLiteral("TApparecchi_NumOrdine"));
        // The index's own name on the engine: SQLite's carries its table's in front.
        const QString fisico = GetParam() == db::Engine::SQLite ? QStringLiteral("TApparecchi_TApparecchi_NumOrdine")
                                                                : QStringLiteral("TApparecchi_NumOrdine");
        c->catalog().createTable(fisico, {colonna(QStringLiteral("TApparecchi"), QStringLiteral("ID")).def});
        c->execute(QStringLiteral("Delete From TConfig Where NomeSetting = 'PSWSKey'"));
    }
    const ReporterAggiornamentoDiProva r = d.aggiorna();
    ASSERT_EQ(r.errori.size(), 1u);
    EXPECT_TRUE(r.errori[0].second.startsWith(QStringLiteral(
        "Errore verificatosi durante la creazione dell'indice TApparecchi_NumOrdine nella tabella TApparecchi\nErrore: ")))
        << r.errori[0].second.toStdString();
    EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From TConfig Where NomeSetting = 'PSWSKey'")).toInt(), 1);
    EXPECT_EQ(d.versione(), VersioneCorrente);
}

// Before 3.0.0 drops the customer columns of the cards, a card whose customer is only
// there gets a TClienti row (one per customer) or the matching existing one.
TEST_P(AggiornamentoSchema, CustomersOnlyOnTheCardsBecomeRowsBeforeTheDrop)
{
    Database d(GetParam());
    d.crea(QStringLiteral("2.5.8"));
    const auto c = d.apri();
    const long long bianchi = c->insertGetId(QStringLiteral(
        "Insert Into TClienti (NomeCognome, NumeroTelefono, Indirizzo, Citta, Email) Values ('Bianchi', '347', '', '', '')"));
    const long long altro = c->insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Verdi')"));
    const struct {
        int num;
        long long cliente;
        const char* nome;
        const char* telefono;
        const char* citta;
    } schede[] = {
        {1, 0, "Rossi Mario", "333", "Roma"}, {2, 0, "Rossi Mario", "333", "Roma"}, // the same customer: the same row
        {3, 0, "Rossi Mario", "444", "Roma"}, // another telephone: another row
        {4, 0, "Bianchi", "347", ""}, // already a customer
        {5, altro, "Nome vecchio", "", ""}, // linked already: left as it is
        {6, 0, "", "", ""}, // no customer at all
        {7, 9999, "Neri", "", "Pisa"}, // linked to a customer that is gone
    };
    for (const auto& s : schede)
        c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_Cliente, Cliente_NomeCognome, "
                                  "Cliente_NumeroTelefono, Cliente_Citta) Values (?, ?, ?, ?, ?, ?)"),
            {s.num, QDate(2020, 1, s.num), s.cliente, QString::fromUtf8(s.nome), QString::fromUtf8(s.telefono),
                QString::fromUtf8(s.citta)});
    d.aggiorna();
    EXPECT_FALSE(c->catalog().columnExists(QStringLiteral("TApparecchi"), QStringLiteral("Cliente_NomeCognome")));
    const auto cliente = [&](int num) {
        return c->scalar(QStringLiteral("Select ID_Cliente From TApparecchi Where NumeroScheda = ?"), {num}).toInt();
    };
    const auto campo = [&](int num, const char* col) {
        return c
            ->scalar(
                QStringLiteral("Select TClienti.%1 From TClienti Inner Join TApparecchi On TClienti.ID = TApparecchi.ID_Cliente "
                               "Where NumeroScheda = ?")
                    .arg(QLatin1String(col)),
                {num})
            .toString();
    };
    EXPECT_EQ(campo(1, "NomeCognome"), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(campo(1, "NumeroTelefono"), QStringLiteral("333"));
    EXPECT_EQ(campo(1, "Citta"), QStringLiteral("Roma"));
    EXPECT_EQ(cliente(2), cliente(1));
    EXPECT_NE(cliente(3), cliente(1));
    EXPECT_EQ(campo(3, "NumeroTelefono"), QStringLiteral("444"));
    EXPECT_EQ(cliente(4), bianchi);
    EXPECT_EQ(cliente(5), altro);
    EXPECT_EQ(cliente(6), 0);
    EXPECT_EQ(campo(7, "NomeCognome"), QStringLiteral("Neri"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), 5);
}

// ---- the file as any SQLite tool reads it ----

struct EsitoSqlite3 {
    int codice = -1;
    QString uscita;
};

// The standard sqlite3 shell on the file, with the statements (or a dot command) as its input.
EsitoSqlite3 sqlite3(const QString& file, const QByteArray& ingresso)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForStarted())
        return {-1, QStringLiteral("sqlite3 non avviato: ") + p.errorString()};
    p.write(ingresso);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("sqlite3 non terminato")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()).trimmed()};
}

QString datiSqlite(const QString& cs)
{
    return db::ConnectionString::parse(cs).dataSource;
}

// Check, dump and restore, vacuum and a row written by the tool: none needs the suite's own
// functions, and the suite reads the tool's row through its index.
void controllaFileSqliteSemplice(const QString& cs)
{
    const QString file = datiSqlite(cs);
    EXPECT_EQ(sqlite3(file, "SELECT name FROM sqlite_schema WHERE instr(lower(sql), 'fx_') > 0;").uscita, QString());
    EsitoSqlite3 e = sqlite3(file, "PRAGMA integrity_check;");
    EXPECT_EQ(e.codice, 0);
    EXPECT_EQ(e.uscita, QStringLiteral("ok"));
    e = sqlite3(file, "INSERT INTO TPezziCarichi (NumDoc, TipoMov) VALUES (' 4 1', -1), ('7', -1), ('900', 1);");
    EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
    e = sqlite3(file, "VACUUM;");
    EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();

    const EsitoSqlite3 dump = sqlite3(file, ".dump");
    ASSERT_EQ(dump.codice, 0) << dump.uscita.toStdString();
    const QString ripristinato = file + QStringLiteral(".ripristinato");
    QFile::remove(ripristinato);
    e = sqlite3(ripristinato, dump.uscita.toUtf8());
    EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
    e = sqlite3(
        ripristinato, "PRAGMA integrity_check; SELECT count(*) FROM TPezziCarichi; SELECT count(*) FROM TClienti_Trigrammi;");
    EXPECT_EQ(e.uscita, QStringLiteral("ok\n3\n0"));

    const QString numero = QStringLiteral("Select Max(%1) From TPezziCarichi Where TipoMov = -1")
                               .arg(ValIndicizzabileSqlite(QStringLiteral("NumDoc")));
    for (const QString& f : {file, ripristinato}) {
        const auto c = db::Connection::open(db::ConnectionString::sqlite(f));
        EXPECT_EQ(c->scalar(numero).toInt(), 41) << f.toStdString();
        QString piano;
        for (auto rs = c->openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + numero); !rs->eof(); rs->moveNext())
            piano += rs->value(3).toString() + u'\n';
        EXPECT_TRUE(piano.contains(QStringLiteral("TPezziCarichi_NumeroScarico"))) << piano.toStdString();
    }
}

TEST(FileSqlite, AFreshDatabaseIsAPlainSqliteFile)
{
    Database d(db::Engine::SQLite);
    d.crea(VersioneCorrente);
    d.aggiorna();
    controllaFileSqliteSemplice(d.cs());
}

// A database whose index an older release made over the suite's Val: the start makes it again.
TEST(FileSqlite, AnUpgradedDatabaseIsAPlainSqliteFile)
{
    Database d(db::Engine::SQLite);
    d.crea(VersioneBase);
    d.aggiorna();
    esegui(d, QStringLiteral("Drop Index TPezziCarichi_NumeroScarico"));
    esegui(d, QStringLiteral("Create Index TPezziCarichi_NumeroScarico On TPezziCarichi (TipoMov, Val(NumDoc))"));
    ASSERT_NE(sqlite3(datiSqlite(d.cs()), "PRAGMA integrity_check;").uscita, QStringLiteral("ok"));
    const ReporterAggiornamentoDiProva r = d.aggiorna();
    EXPECT_TRUE(r.errori.empty());
    controllaFileSqliteSemplice(d.cs());
}

// SQLite takes an object's name in any letter case: an index or a trigger of the suite that a
// tool made again under its name in other letters is there, and every start goes on with it
// (asking for it again would be refused: "esiste già"). One made over the suite's own Val is
// still made again.
TEST(FileSqlite, ObjectsMadeAgainInOtherLetterCaseAreTheSuites)
{
    const struct {
        const char* nome;
        const char* ddl; // through the sqlite3 shell, or the suite's connection where it needs Val
        bool conValProprio;
    } casi[] = {
        {"TApparecchi_NumeroScheda_Unico",
            "DROP INDEX TApparecchi_NumeroScheda_Unico; CREATE UNIQUE INDEX tapparecchi_numeroscheda_unico ON TApparecchi "
            "(NumeroScheda) WHERE NumeroScheda <> 0;",
            false},
        {"TClienti_Trigrammi_Ins",
            "DROP TRIGGER TClienti_Trigrammi_Ins; CREATE TRIGGER TCLIENTI_TRIGRAMMI_INS AFTER INSERT ON TClienti BEGIN "
            "INSERT INTO TClienti_Trigrammi (rowid, NomeCognome) VALUES (new.ID, new.NomeCognome); END;",
            false},
        {"TPezziCarichi_NumeroScarico", "Create Index tpezzicarichi_numeroscarico On TPezziCarichi (TipoMov, Val(NumDoc))", true},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        Database d(db::Engine::SQLite);
        d.crea(VersioneCorrente);
        if (k.conValProprio) {
            esegui(d, QStringLiteral("Drop Index ") + QLatin1String(k.nome));
            esegui(d, QString::fromLatin1(k.ddl));
        } else {
            const EsitoSqlite3 e = sqlite3(datiSqlite(d.cs()), k.ddl);
            ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
        }
        const QString conta = QStringLiteral("Select Count(*) From sqlite_schema Where Lower(name) = Lower(?)");
        for (int avvio = 0; avvio < 2; ++avvio) {
            ReporterAggiornamentoDiProva r;
            ASSERT_NO_THROW(r = d.aggiorna()) << "avvio " << avvio;
            EXPECT_TRUE(r.errori.empty()) << r.errori.front().second.toStdString();
            EXPECT_EQ(d.versione(), VersioneCorrente);
            EXPECT_EQ(d.valore(conta, {QString::fromLatin1(k.nome)}).toInt(), 1);
        }
        // The objects do their work: a number once, a new name in the trigrams, no Val of the
        // suite's own in the file.
        esegui(d, QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (5)"));
        EXPECT_THROW(esegui(d, QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (5)")), db::DbError);
        esegui(d, QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Rossi Mario')"));
        EXPECT_EQ(
            d.valore(QStringLiteral("Select Count(*) From TClienti_Trigrammi Where TClienti_Trigrammi Match 'ssi'")).toInt(), 1);
        EXPECT_EQ(d.valore(QStringLiteral("Select Count(*) From sqlite_schema Where InStr(Lower(sql), 'fx_') > 0")).toInt(), 0);
    }
}

} // namespace
