// The serial and customer-name searches through their indexes: exactly the rows, in the order,
// of the conditions the list used before them, on both engines.
#include "main/joblist/DatiElenco.h"
#include "main/joblist/ElencoSchede.h"
#include "platform/db/Connection.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/types/SqlText.h"
#include "testsupport/SchemaTest.h"

#include <QChar>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace fx;
using namespace fx::joblist;

namespace {

// The statements the list ran before its searches had indexes: the reference.
const QString SerialeDiIeri = QStringLiteral(
    " and (TApparecchi.SerialNumber LIKE ? or TApparecchi.SerialNumber2 LIKE ? or TApparecchi.SerialNumber3 = ?) ");
const QString NomeDiIeri = QStringLiteral(" and TClienti.NomeCognome Like ?");
const QString DaIeri = QStringLiteral("Select TApparecchi.ID From TApparecchi Left Join TClienti ON TClienti.ID = "
                                      "TApparecchi.ID_Cliente Where True ");
const QString OrdineDiIeri = QStringLiteral(" Order By TApparecchi.NumeroScheda DESC");

// Pieces of serials and names in every case, with and without accents, the wildcards' own
// characters and letters at the edges of the folding tables.
const char* const Pezzi[] = {"35", "3569", "ab", "AB", "Ab", "é", "É", "e", "E", "ä", "Ä", "à", "ß", "ſ", "ÿ", "Ÿ", "z", "Z", "~",
    "`", "x%", "_", "ǅ", "ǆ", "Ω", "ω", "µ", "μ", "K", "k", "ø", "Ø", "0", "9", "-", " ", "'"};

QString pezzo(int i)
{
    return QString::fromUtf8(Pezzi[std::size_t(i) % std::size(Pezzi)]);
}

class IndexedSearch : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        // Three thousand cards over four hundred customers; the serial columns and the names
        // mix the pieces above so that every search input meets rows on both sides of its fold.
        db().writeTransaction([this] {
            for (int c = 1; c <= 400; ++c)
                db().execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"),
                    {pezzo(c * 7) + QStringLiteral("Rossi ") + pezzo(c) + pezzo(c * 3) + QStringLiteral(" Nicolò")
                        + pezzo(c * 11)});
            for (int i = 1; i <= 3000; ++i) {
                const QString s = pezzo(i) + pezzo(i / 3) + QString::number(i * 7919 % 100000) + pezzo(i / 7);
                Value s2 = i % 4 == 0 ? Value::null() : Value(pezzo(i / 5) + pezzo(i / 2) + QString::number(i % 977));
                db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, SerialNumber, SerialNumber2, "
                                            "SerialNumber3, ID_Cliente) Values (?, ?, ?, ?, ?, ?)"),
                    {i, QDate(2020, 1, 1).addDays(i % 1500), i % 9 == 0 ? Value::null() : Value(s), s2, pezzo(i / 11) + pezzo(i),
                        i % 401});
            }
        });
        // A number two cards share (a database of a release that let it): the name search's walk
        // over the numbers meets the other card too, which has no customer.
        db().execute(QStringLiteral("Drop Index ") + schema::IndiceNumeriSchede);
        db().execute(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_Cliente) Values (5, #2021-01-01#, 0)"));
        // The names' index follows later writes.
        db().execute(QStringLiteral("Update TClienti Set NomeCognome = 'Éric Ångström' Where ID = 5"));
        db().execute(QStringLiteral("Delete From TClienti Where ID = 6"));
        db().execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('ÅNGSTRÖM Dopo')"));
        db().execute(QStringLiteral("Update TClienti Set NomeCognome = Null Where ID = 7"));
    }

    FiltriElenco filtri() const
    {
        FiltriElenco f;
        f.dataIngressoDal = QStringLiteral("01/01/2000");
        f.dataIngressoAl = QStringLiteral("31/12/2030");
        return f;
    }

    // The list's statement as the window composes it now.
    std::vector<long long> oggi(const FiltriElenco& f)
    {
        ContestoElenco chi;
        const QueryElenco q = componiRicerca(db(), f, chi, QString());
        std::vector<long long> id;
        for (const auto& r : database().rows(q.sql(), q.valori())) id.push_back(r[1].toInt());
        return pariInOrdineDiId(std::move(id));
    }
    std::vector<long long> ieri(const QString& condizione, const Params& valori)
    {
        std::vector<long long> id;
        for (const auto& r : database().rows(DaIeri + condizione + OrdineDiIeri, valori)) id.push_back(r[0].toInt());
        return pariInOrdineDiId(std::move(id));
    }
    // Both statements order by the number alone, so the engine may list the two cards that
    // share a number either way round: between them the IDs' order stands in, while the
    // numbers' order is still compared as it came.
    std::vector<long long> pariInOrdineDiId(std::vector<long long> id)
    {
        std::map<long long, long long> numero;
        for (const auto& r : database().rows(QStringLiteral("Select ID, NumeroScheda From TApparecchi")))
            numero[r[0].toInt()] = r[1].isNull() ? -1 : r[1].toInt();
        for (auto primo = id.begin(); primo != id.end();) {
            const auto fine = std::find_if(primo, id.end(), [&](long long i) { return numero[i] != numero[*primo]; });
            std::sort(primo, fine);
            primo = fine;
        }
        return id;
    }
    QString piano(const QString& sql, const Params& valori)
    {
        QString testo;
        const bool pg = GetParam() == db::Engine::PostgreSQL;
        for (const auto& r :
            database().rows((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, valori))
            testo += r.back().toString() + u'\n';
        return testo;
    }
};

const char* const Ricerche[] = {"35", "356", "3569", "ab", "AB", "aB1", "é", "éa", "ÉA", "Éa", "ea", "EA", "ä", "Äb", "àß", "ßs",
    "ſs", "SS", "ÿz", "ŸZ", "zz", "Z~", "~`", "`", "x%", "x%1", "%1", "_5", "a_c", "ǅǅ", "ǆ3", "ΩΩ", "ωm", "µ1", "μμ", "Kk", "kK",
    "øØ", "Ø0", "09", "-9", "9-", " 1", "1 ", "''", "'ab", "3", "", "x", "ab\"", "*", "?a", "a*"};

TEST_P(IndexedSearch, TheSerialSearchListsTheRowsOfTodaysConditionInItsOrder)
{
    int conRighe = 0;
    for (const char* r : Ricerche) {
        FiltriElenco f = filtri();
        f.numeroSeriale = QString::fromUtf8(r);
        const QString s = sqltext::quoteFilter(f.numeroSeriale);
        const std::vector<long long> attesi = f.numeroSeriale.size() >= 2
            ? ieri(QStringLiteral(" and TApparecchi.DataIngresso >= #2000-01-01#") + SerialeDiIeri, {s + u'%', s + u'%', s})
            : ieri(QString(), {});
        EXPECT_EQ(oggi(f), attesi) << r;
        conRighe += !attesi.empty() && attesi.size() < 3000;
    }
    // The inputs meet rows: the comparison is not between two empty lists.
    EXPECT_GT(conRighe, 20);
}

TEST_P(IndexedSearch, TheNameSearchListsTheRowsOfTodaysConditionInItsOrder)
{
    const char* const nomi[] = {"ros", "ROSSI", "Rossi Ni", "nicolò", "NICOLÒ", "icol", "colo", "olò", "ngström", "ÅNGS", "éric",
        "ÉRIC", "Dopo", "i ǅ", "ssi ab", "SSI AB", "si é", "ſſ", "ßr", "µR", "μr", "Ω", "ωr", "kr", "s%n", "s_ N", "%", "_", "ab",
        "r", "", "o\"", "i'", "'R", "Rossi  ", "zzzz"};
    const auto confronta = [&] {
        int conRighe = 0;
        for (const char* n : nomi) {
            FiltriElenco f = filtri();
            f.nomeCliente = QString::fromUtf8(n);
            f.clienteFullText = true;
            const std::vector<long long> attesi = f.nomeCliente.isEmpty()
                ? ieri(QString(), {})
                : ieri(NomeDiIeri, {u'%' + sqltext::quoteFilter(f.nomeCliente) + u'%'});
            EXPECT_EQ(oggi(f), attesi) << n;
            conRighe += !attesi.empty() && attesi.size() < 3000;
        }
        EXPECT_GT(conRighe, 20);
    };
    confronta();
    // A card without a number, which the walk over the numbers would miss.
    db().execute(QStringLiteral("Update TApparecchi Set NumeroScheda = Null Where ID = 10"));
    confronta();
}

// The full-text query (SQLite) leaves out the trigrams most names hold; with only such trigrams,
// the whole text. The rows stay those of the plain condition on both engines.
TEST_P(IndexedSearch, TheNameQueryHoldsTheTrigramsFewNamesHold)
{
    db().writeTransaction([this] {
        for (int i = 0; i < 5000; ++i)
            db().execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {QStringLiteral("Cliente %1").arg(i)});
        for (int i = 0; i < 40; ++i)
            db().execute(
                QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_Cliente) Values (?, #2022-02-02#, "
                               "(Select Max(ID) From TClienti) - ?)"),
                {5000 + i, i * 97});
    });
    if (GetParam() == db::Engine::SQLite) {
        EXPECT_EQ(interrogazioneTrigrammi(db(), QStringLiteral("Cliente")), QStringLiteral("\"Cliente\""));
        const QString q = interrogazioneTrigrammi(db(), QStringLiteral("ente 12"));
        EXPECT_EQ(q, QStringLiteral("\" 12\" AND \"e 1\"")) << q.toStdString();
    }
    for (const char* n : {"Cliente", "ente 12", "nte 499", "e 4", "Cliente 4999"}) {
        FiltriElenco f = filtri();
        f.nomeCliente = QString::fromUtf8(n);
        f.clienteFullText = true;
        const std::vector<long long> attesi = ieri(NomeDiIeri, {u'%' + f.nomeCliente + u'%'});
        EXPECT_EQ(oggi(f), attesi) << n;
        EXPECT_FALSE(attesi.empty()) << n;
    }
}

TEST_P(IndexedSearch, TheSearchesGoThroughTheirIndexes)
{
    const bool pg = GetParam() == db::Engine::PostgreSQL;
    // A shop's customers, enough for an index to beat reading them all.
    db().writeTransaction([this] {
        for (int i = 0; i < 5000; ++i)
            db().execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {QStringLiteral("Cliente %1").arg(i)});
    });
    if (pg) {
        db().execute(QStringLiteral("ANALYZE"));
        db().execute(QStringLiteral("SET enable_seqscan = off"));
    }
    FiltriElenco f = filtri();
    f.numeroSeriale = QStringLiteral("3569");
    ContestoElenco chi;
    QueryElenco q = componiRicerca(db(), f, chi, QString());
    const QString seriale = piano(q.sql(), q.valori());
    f.numeroSeriale.clear();
    f.nomeCliente = QStringLiteral("ngström");
    f.clienteFullText = true;
    q = componiRicerca(db(), f, chi, QString());
    const QString nome = piano(q.sql(), q.valori());
    if (pg) {
        // The list over every card in its order from the index, no sort of them all first.
        db().execute(QStringLiteral("SET enable_sort = off"));
        const QueryElenco t = componiRicerca(db(), filtri(), chi, QString());
        const QString tutte = piano(t.sql(), t.valori());
        db().execute(QStringLiteral("RESET enable_sort"));
        EXPECT_TRUE(tutte.contains(QStringLiteral("tapparecchi_numeroscheda_elenco"))) << tutte.toStdString();
        EXPECT_FALSE(tutte.contains(QStringLiteral("Sort"))) << tutte.toStdString();
        EXPECT_FALSE(seriale.contains(QStringLiteral("Seq Scan on tapparecchi"))) << seriale.toStdString();
        EXPECT_TRUE(seriale.contains(QStringLiteral("tapparecchi_serialnumber_minuscolo"))) << seriale.toStdString();
        EXPECT_FALSE(nome.contains(QStringLiteral("Seq Scan on tclienti"))) << nome.toStdString();
        EXPECT_TRUE(nome.contains(QStringLiteral("tclienti_nomecognome_trigrammi"))) << nome.toStdString();
    } else {
        for (const char* indice : {"TApparecchi_TApparecchi_SerialNumber ", "TApparecchi_TApparecchi_SerialNumber2 ",
                 "TApparecchi_TApparecchi_SerialNumber3 "})
            EXPECT_TRUE(seriale.contains(QString::fromLatin1(indice))) << seriale.toStdString();
        EXPECT_FALSE(seriale.contains(QStringLiteral("NumeroScheda"))) << seriale.toStdString();
        EXPECT_TRUE(nome.contains(schema::TabellaTrigrammiClienti + QStringLiteral(" VIRTUAL TABLE"))) << nome.toStdString();
        EXPECT_FALSE(nome.contains(QStringLiteral("SCAN TApparecchi"))) << nome.toStdString();
        // The customers' card numbers from their index, walked in the list's order.
        EXPECT_TRUE(nome.contains(QStringLiteral("TApparecchi_TApparecchi_Cliente_NumeroScheda"))) << nome.toStdString();
        EXPECT_FALSE(nome.contains(QStringLiteral("TEMP B-TREE"))) << nome.toStdString();
    }
}

// A database the derived objects are missing from (an older release's) gets them at its next
// start, with every name written meanwhile; a start that finds them all writes nothing.
TEST_P(IndexedSearch, TheNextStartMakesMissingIndexesAndTouchesNothingWhenAllAreThere)
{
    const bool pg = GetParam() == db::Engine::PostgreSQL;
    if (pg) {
        db().execute(QStringLiteral("DROP INDEX tclienti_nomecognome_trigrammi"));
        db().execute(QStringLiteral("DROP INDEX tapparecchi_serialnumber_minuscolo"));
        db().execute(QStringLiteral("DROP INDEX tapparecchi_numeroscheda_elenco"));
    } else {
        db().execute(QStringLiteral("DROP TRIGGER TClienti_Trigrammi_Ins"));
        db().execute(QStringLiteral("DROP INDEX TApparecchi_TApparecchi_Cliente_NumeroScheda"));
    }
    db().execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Scritto Senza Indice')"));
    // Numbered apart, the cards get their unique index too.
    db().execute(QStringLiteral("Update TApparecchi Set NumeroScheda = 5000 Where NumeroScheda = 5 And ID_Cliente = 0"));
    test::ReporterDiProva r;
    schema::Aggiornamento(database().connectionString(), r, {}).AggiornaDatabase();
    ASSERT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
    FiltriElenco f = filtri();
    f.nomeCliente = QStringLiteral("senza ind");
    f.clienteFullText = true;
    EXPECT_EQ(oggi(f).size(), ieri(NomeDiIeri, {QStringLiteral("%senza ind%")}).size());
    const long long nuovo = db().scalar(QStringLiteral("Select Max(ID) From TClienti")).toInt();
    db().execute(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_Cliente) Values (9999, #2024-01-01#, ?)"),
        {nuovo});
    EXPECT_EQ(oggi(f),
        std::vector<long long>{db().scalar(QStringLiteral("Select ID From TApparecchi Where NumeroScheda = 9999")).toInt()});
    if (pg) {
        for (const char* indice : {"tapparecchi_serialnumber_minuscolo", "tapparecchi_numeroscheda_elenco"}) {
            const Value presente = db().scalar(
                QStringLiteral("Select indexname From pg_indexes Where indexname = ?"), {QString::fromLatin1(indice)});
            EXPECT_FALSE(presente.isMissing()) << indice;
        }
    } else {
        EXPECT_FALSE(db().scalar(QStringLiteral("Select name From sqlite_schema Where name = "
                                                "'TApparecchi_TApparecchi_Cliente_NumeroScheda'"))
                         .isMissing());
    }

    // Another workstation holds the write lock: a start that had anything to write would wait for it.
    auto altra = database().openAnother();
    altra->beginWriteTrans();
    altra->lockCounter(QStringLiteral("schema-upgrade"));
    schema::assicuraOggettiDerivati(db());
    altra->rollbackTrans();
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexedSearch, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Every character the full-text path takes, and every character whose case folds onto it, fold
// alike in the full-text table, so no name the contains-search finds is missed.
TEST(TrigramFolding, TheFullTextTableFoldsEveryAcceptedLetterAsTheSearchDoes)
{
    test::TestDatabase d(db::Engine::SQLite);
    const auto piega = [](char32_t c) { return c < 0x80 ? char32_t(c >= 'A' && c <= 'Z' ? c + 32 : c) : QChar::toCaseFolded(c); };
    std::map<char32_t, std::vector<char32_t>> classi;
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            classi[piega(c)].push_back(c);
    d.exec(QStringLiteral("CREATE VIRTUAL TABLE Prova USING fts5(T, tokenize='trigram case_sensitive 0')"));
    const auto testo = [](char32_t c) { return QStringLiteral("q") + QString::fromUcs4(&c, 1) + QStringLiteral("w"); };
    int accettati = 0;
    d.db().writeTransaction([&] {
        for (char32_t c = 1; c < 0x250; ++c) {
            if (!ricercaPerTrigrammi(QString::fromUcs4(&c, 1).repeated(3)))
                continue;
            ++accettati;
            for (char32_t x : classi[piega(c)])
                d.exec(QStringLiteral("Insert Into Prova (rowid, T) Values (?, ?)"), {(long long)(c)*0x200000 + x, testo(x)});
        }
    });
    for (char32_t c = 1; c < 0x250; ++c) {
        if (!ricercaPerTrigrammi(QString::fromUcs4(&c, 1).repeated(3)))
            continue;
        const QString frase = u'"' + QString(testo(c)).replace(u'"', QStringLiteral("\"\"")) + u'"';
        const long long trovati
            = d.db()
                  .scalar(QStringLiteral("Select Count(*) From Prova Where Prova Match ? and rowid >= ? and rowid < ?"),
                      {frase, (long long)(c)*0x200000, (long long)(c + 1) * 0x200000})
                  .toInt();
        EXPECT_EQ(trovati, (long long)classi[piega(c)].size()) << std::hex << (unsigned)c;
    }
    EXPECT_GT(accettati, 300);
    EXPECT_FALSE(ricercaPerTrigrammi(QStringLiteral("ab")));
    EXPECT_FALSE(ricercaPerTrigrammi(QStringLiteral("a%bc")));
    EXPECT_FALSE(ricercaPerTrigrammi(QStringLiteral("ab_c")));
    EXPECT_FALSE(ricercaPerTrigrammi(QStringLiteral("ΩΩΩ")));
}

} // namespace
