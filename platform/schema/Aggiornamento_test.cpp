#include "testsupport/AggiornamentoDiProva.h"
#include "testsupport/Sqlite3Tool.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <utility>

using namespace fx;
using namespace fx::schema;
using namespace fx::schema::prova;

namespace {

// Run on each engine; each test makes the databases it needs (Database), none beside them.
class AggiornamentoSchema : public ::testing::TestWithParam<db::Engine> { };
INSTANTIATE_TEST_SUITE_P(
    Motori, AggiornamentoSchema, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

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

// Another workstation's upgrade held inside a step (its write transaction open) for longer than
// this one's lock wait: this one waits for it under its window, saying so, does none of the
// steps the other did, and opens on the upgraded file without an error.
TEST_P(AggiornamentoSchema, AnUpgradeWaitsForAnotherWorkstationsSlowStep)
{
    Database d(GetParam());
    d.crea(VersioneBase);
    const bool sqlite = GetParam() == db::Engine::SQLite;
    constexpr int attesaMs = 300;
    struct Trattenuto : ReporterAggiornamentoDiProva {
        std::promise<void> dentro, via;
        std::shared_future<void> lascia{via.get_future().share()};
        bool primo = true;
        void passoInCorso(const QString& o) override
        {
            ReporterAggiornamentoDiProva::passoInCorso(o);
            if (std::exchange(primo, false)) {
                dentro.set_value();
                lascia.wait();
            }
        }
    } primo;
    struct InAttesa : ReporterAggiornamentoDiProva {
        std::promise<bool> detto; // true: the wait told; false: the upgrade ended first
        std::once_flag una;
        void passoInCorso(const QString& o) override
        {
            ReporterAggiornamentoDiProva::passoInCorso(o);
            if (o == AttesaAltraPostazione)
                std::call_once(una, [this] { detto.set_value(true); });
        }
    } secondo;
    std::string erroreUno, erroreDue;
    std::thread uno([&] {
        try {
            Aggiornamento(d.cs(), primo, {}).AggiornaDatabase();
        } catch (const std::exception& e) {
            erroreUno = e.what();
        }
    });
    primo.dentro.get_future().wait();
    std::thread due([&] {
        try {
            Aggiornamento(sqlite ? d.cs() + QStringLiteral(";Timeout=%1").arg(attesaMs) : d.cs(), secondo, {}).AggiornaDatabase();
        } catch (const std::exception& e) {
            erroreDue = e.what();
        }
        std::call_once(secondo.una, [&] { secondo.detto.set_value(false); });
    });
    const bool detto = secondo.detto.get_future().get();
    EXPECT_TRUE(detto) << erroreDue;
    if (detto) // the other's step lasts past this one's lock wait
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * attesaMs));
    primo.via.set_value();
    uno.join();
    due.join();
    EXPECT_EQ(erroreUno, "");
    EXPECT_EQ(erroreDue, "");
    EXPECT_EQ(d.versione(), VersioneCorrente);
    EXPECT_FALSE(primo.passi().isEmpty());
    EXPECT_EQ(secondo.passi(), QStringList());
    EXPECT_EQ(secondo.mostrato, 1);
    EXPECT_EQ(secondo.chiuso, 1);
    EXPECT_TRUE(secondo.errori.empty());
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
    const auto [codice, uscita] = test::sqlite3Tool(file, QString::fromUtf8(ingresso));
    return {codice, uscita};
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
