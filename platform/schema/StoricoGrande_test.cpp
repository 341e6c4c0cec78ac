// A shop's database at the size a few years of work make it: the writes that touch every card
// in one statement, and the start's upgrade of an older release's file, on every engine.
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Schema.h"
#include "testsupport/CaricoCpu.h"
#include "testsupport/ModelloSchema.h"
#include "testsupport/SchedeInBlocco.h"
#include "testsupport/SchemaTest.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace fx;

namespace {

// The sizes that show what each test is for: a statement over every card whose journal
// outgrows the megabyte kept in memory many times over, so that it goes to its file in writes
// past the 128 KiB the system's layer takes at once (20,000 cards; each later release's steps
// at 10,000), and two starts on an older file that meet each other's steps (20,000 cards).
// FIXORA_STORICO_NEGOZIO=1 runs them by hand at a shop's full size: 300,000 cards in one
// statement, the base file at the benchmark's 100,000 (bench/schema_bench), each later
// release's at 25,000.
bool negozioIntero()
{
    return qEnvironmentVariableIntValue("FIXORA_STORICO_NEGOZIO") == 1;
}
const int SchedeNegozio = negozioIntero() ? 300000 : 20000;
const int SchedeFileBase = negozioIntero() ? 100000 : 20000;
const int SchedeFileVecchio = negozioIntero() ? 25000 : 10000;

class StoricoGrande : public test::SchemaTest { };

// One statement over every card inside the layer's write transaction: its journal of the
// statement holds what the cards' pages were, far more than fits in memory at once.
TEST_P(StoricoGrande, EveryCardIsUpdatedAndDeletedInOneWriteTransaction)
{
    test::schedeInBlocco(database().connectionString(), SchedeNegozio, SchedeNegozio / 5);
    long long aggiornate = 0, tolte = 0;
    db().writeTransaction([&] {
        db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'Nuova')"), {SchedeNegozio + 1});
        aggiornate = db().execute(QStringLiteral("Update TApparecchi Set Modello = 'Rivista', SerialNumber2 = SerialNumber"));
        EXPECT_EQ(
            db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where Modello = 'Rivista'")).toInt(), SchedeNegozio + 1);
        tolte = db().execute(QStringLiteral("Delete From TApparecchi Where NumeroScheda <= ?"), {SchedeNegozio});
    });
    EXPECT_EQ(aggiornate, SchedeNegozio + 1);
    EXPECT_EQ(tolte, SchedeNegozio);
    const auto altra = database().openAnother();
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 1);
    EXPECT_EQ(altra->scalar(QStringLiteral("Select SerialNumber2 From TApparecchi")).toString(), QString());
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), SchedeNegozio / 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoricoGrande, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The versions a shop may still run: the base and every one a step of the upgrade writes.
std::vector<QString> versioniPrecedenti()
{
    std::vector<QString> v{schema::VersioneBase};
    for (const QString& x : schema::Aggiornamento::versioniDeiPassi())
        if (x != schema::VersioneCorrente)
            v.push_back(x);
    return v;
}

struct FileVecchio {
    db::Engine motore;
    QString versione;
    int schede;
};

// The base on every engine; the later releases on SQLite, the embedded file a shop of theirs
// kept (a server's database is this suite's own, made by the upgrade from the base).
std::vector<FileVecchio> fileVecchi()
{
    std::vector<FileVecchio> f;
    for (db::Engine e : test::TestDatabase::engines()) f.push_back({e, schema::VersioneBase, SchedeFileBase});
    for (const QString& v : versioniPrecedenti())
        if (v != schema::VersioneBase)
            f.push_back({db::Engine::SQLite, v, SchedeFileVecchio});
    return f;
}

class AggiornamentoDelloStorico : public ::testing::TestWithParam<FileVecchio> { };

// A file of each older release, with the cards of a shop, reaches the current version whole.
TEST_P(AggiornamentoDelloStorico, AnOlderReleasesFileWithAShopsCardsIsUpgradedWhole)
{
    const FileVecchio& p = GetParam();
    test::TestDatabase d(p.motore, test::modelloSchema(p.motore, p.versione));
    test::schedeInBlocco(d.connectionString(), p.schede, p.schede / 5);
    test::ReporterDiProva r;
    schema::Aggiornamento(d.connectionString(), r, {}).AggiornaDatabase();
    EXPECT_TRUE(r.errori.isEmpty()) << qPrintable(r.errori.join(u'\n'));
    const auto c = d.openAnother();
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), schema::VersioneCorrente);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), p.schede);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TApparecchi Where SerialNumber = ?"),
                   {QStringLiteral("35%1").arg(10000000000000LL + p.schede)})
                  .toInt(),
        1);
}

// Two workstations started together on the base file of a shop, on a busy machine: one upgrades,
// the other waits for it however long its steps take, and both open on the current version.
TEST_P(StoricoGrande, TwoStartsAtOnceOnAnOlderShopsFileBothOpen)
{
    test::TestDatabase d(GetParam(), test::modelloSchema(GetParam(), schema::VersioneBase));
    test::schedeInBlocco(d.connectionString(), SchedeFileBase, SchedeFileBase / 5);
    const test::CaricoCpu carico;
    std::string errori[2];
    test::ReporterDiProva r[2];
    std::vector<std::thread> postazioni;
    for (int i = 0; i < 2; ++i)
        postazioni.emplace_back([&, i] {
            try {
                schema::Aggiornamento(d.connectionString(), r[i], {}).AggiornaDatabase();
            } catch (const std::exception& e) {
                errori[i] = e.what();
            }
        });
    for (std::thread& t : postazioni) t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errori[i], "") << i;
        EXPECT_TRUE(r[i].errori.isEmpty()) << qPrintable(r[i].errori.join(u'\n'));
    }
    const auto c = d.openAnother();
    EXPECT_EQ(c->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), schema::VersioneCorrente);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), SchedeFileBase);
}

INSTANTIATE_TEST_SUITE_P(
    Versioni, AggiornamentoDelloStorico, testing::ValuesIn(fileVecchi()), [](const testing::TestParamInfo<FileVecchio>& i) {
        return (QString(i.param.versione).replace(u'.', u'_') + u'_' + test::TestDatabase::engineName(i.param.motore))
            .toStdString();
    });

} // namespace
