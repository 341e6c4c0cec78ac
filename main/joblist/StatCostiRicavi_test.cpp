/*
 * Checks the statistics from the proposed dates, through the SQL text and the sums, to the printed
 * page. The TEST cases call static functions and need no database, while the TEST_P cases use the
 * StatisticheDiProva fixture, whose nine cards give five result rows for 2024-2025. The expected
 * sums are worked out from those cards, so changing a card there changes the figures here. Tests
 * that expect printed figures call Calcola first, because ComponiStampa prints only the rows the
 * object already holds.
 */
#include "main/joblist/StatCostiRicavi.h"
#include "main/joblist/StatisticheDiProva.h"

#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"

#include "platform/types/ComError.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::joblist;
using fx::test::StatisticheDiProva;
using fx::test::TipoLungo;

namespace {

Currency euro(double v)
{
    return Currency::fromDouble(v);
}

TEST(StatCostiRicaviDate, ProposesFromTheFirstDayOfLastYearToTheLastOfThisOne)
{
    // The first and last day of a year are included to show that only the year of the given date
    // counts: 1 January 2024 still proposes 2023 as the start, and 31 December 2000 still ends in
    // 2000.
    const struct {
        QDate oggi;
        const char* dal;
        const char* al;
    } cases[] = {{QDate(2025, 3, 15), "01/01/2024", "31/12/2025"}, {QDate(2024, 1, 1), "01/01/2023", "31/12/2024"},
        {QDate(2000, 12, 31), "01/01/1999", "31/12/2000"}};
    for (const auto& c : cases) {
        const auto [dal, al] = StatCostiRicavi::DateIniziali(c.oggi);
        EXPECT_EQ(dal, QString::fromLatin1(c.dal));
        EXPECT_EQ(al, QString::fromLatin1(c.al));
    }
}

TEST(StatCostiRicaviSql, StateConditionOnlyForAState)
{
    const QString tutti
        = StatCostiRicavi::SqlCalcola(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    // With the TUTTI item the column name must be absent altogether, not compared with 0, which
    // would select only cards whose state is 0.
    EXPECT_FALSE(tutti.contains(QStringLiteral("ID_StatoRip")));
    EXPECT_TRUE(tutti.contains(QStringLiteral("Where DataRiparazione >= #2024-01-01# and DataRiparazione <= #2025-12-31# "
                                              "Group By TipoApparecchio Order By TipoApparecchio")))
        << tutti.toStdString();
    // Short day and month, dashes and a leap day must all come out as ISO literals. The two spaces
    // before "and ID_StatoRip" are expected: one closes the date condition and one opens the state
    // filter.
    const QString stato = StatCostiRicavi::SqlCalcola(
        QStringLiteral("1/2/2024"), QStringLiteral("29-02-2024"), QStringLiteral("5 - NON RIP. - Non riparabile"));
    EXPECT_TRUE(stato.contains(QStringLiteral("#2024-02-01# and DataRiparazione <= #2024-02-29#  and ID_StatoRip = 5 "
                                              "Group By TipoApparecchio ")))
        << stato.toStdString();
}

TEST(StatCostiRicaviSql, DateOrStateThatCannotBeReadStopsTheComputation)
{
    // The cases are a day missing from the calendar, an empty end date, a word in place of a date,
    // and a state item whose part before " - " is not a whole number.
    const struct {
        const char* dal;
        const char* al;
        const char* stato;
    } cases[] = {{"31/02/2024", "31/12/2024", "0 - TUTTI - TUTTI"}, {"01/01/2024", "", "0 - TUTTI - TUTTI"},
        {"oggi", "31/12/2024", "0 - TUTTI - TUTTI"}, {"01/01/2024", "31/12/2024", "1 OR 1=1 - x - y"}};
    for (const auto& c : cases) {
        try {
            StatCostiRicavi::SqlCalcola(QString::fromLatin1(c.dal), QString::fromLatin1(c.al), QString::fromLatin1(c.stato));
            // A non-fatal failure lets the remaining cases run, and the texts identify the one
            // that was accepted.
            ADD_FAILURE() << c.dal << " " << c.al << " " << c.stato;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComError::TypeMismatch);
        }
    }
}

TEST_P(StatisticheDiProva, StateItemsFollowTheStatesById)
{
    // A state without a description must still give an item, with its ID and short text intact and
    // nothing after the second separator.
    db().execute(QStringLiteral("Update TStatoRip Set StatoRiparazione = Null Where ID = 4"));
    const QStringList voci = StatCostiRicavi::VociStatoRip(db());
    // Six items are the TUTTI entry plus five states. As TUTTI takes index 0, states 3 and 4 are
    // found at indexes 3 and 4.
    ASSERT_EQ(voci.size(), 6);
    EXPECT_EQ(voci[0], QStringLiteral("0 - TUTTI - TUTTI"));
    EXPECT_EQ(voci[3], QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro"));
    EXPECT_EQ(voci[4], QStringLiteral("4 - RICONS. - "));
}

TEST_P(StatisticheDiProva, SumsPerDeviceTypeOverTheRepairDates)
{
    StatCostiRicavi s;
    EXPECT_TRUE(s.Righe().empty());
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    // Cellulare adds two cards, 100 + 50 charged and 30 + 20 cost; the one dated 2025-12-31 counts
    // because the end day is included. Its cards of 2023-12-31, 2026-01-01 and without a date stay
    // out, otherwise 999 would show in the sum. The unmatched type sorts first, as its name is
    // Null.
    const std::vector<RigaStatistica> attese = {
        {QString(), euro(40), euro(10), euro(30)}, // a type code that matches no type
        {QStringLiteral("Cellulare"), euro(150), euro(50), euro(100)},
        {QStringLiteral("Orologio d'epoca"), euro(0), euro(0), euro(0)}, // no amounts at all
        {QStringLiteral("Tablet"), euro(80.25), euro(0), euro(80.25)}, // revenue without cost
        {TipoLungo, euro(10), euro(5), euro(5)},
    };
    EXPECT_EQ(s.Righe(), attese);
}

TEST_P(StatisticheDiProva, OneStateOnly)
{
    StatCostiRicavi s;
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"),
        QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro"));
    // Only cards in state 3 remain: Cellulare loses its card in state 4 (50 charged, 20 cost),
    // leaving 100 and 30. Types without a card in that state give no row at all, rather than a row
    // of zeros.
    const std::vector<RigaStatistica> attese = {
        {QStringLiteral("Cellulare"), euro(100), euro(30), euro(70)},
        {QStringLiteral("Tablet"), euro(80.25), euro(0), euro(80.25)},
    };
    EXPECT_EQ(s.Righe(), attese);
    // A range without repairs gives no rows.
    s.Calcola(db(), QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"), StatCostiRicavi::VoceTutti);
    // The same object held two rows before this call, so an empty result must also replace the
    // earlier one.
    EXPECT_TRUE(s.Righe().empty());
}

TEST_P(StatisticheDiProva, PrintShowsTheFiguresTotalsAndParameters)
{
    StatCostiRicavi s;
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    const report::Document doc
        = s.ComponiStampa(database().connectionString(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"));
    EXPECT_EQ(doc.caption, QStringLiteral("Statistiche Costi e Ricavi"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("utili.pdf"));
    report::writePdf(doc, pdf);
    const QStringList p = report::test::pdfPages(pdf);
    ASSERT_EQ(p.size(), 1);
    const QString& t = p[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Statistiche Costi e Ricavi")));
    EXPECT_TRUE(t.contains(QStringLiteral("Parametri di stampa: Dal 01/01/2024 al 31/12/2025"))) << t.toStdString();
    for (const char* caption : {"Tipo di apparecchio", "Ricavi", "Costi", "Utile"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(caption))) << caption;
    EXPECT_TRUE(t.contains(QStringLiteral("Stampato: ")));
    // Lines of the layout text: each row's name and figures, in the order of the names.
    const QString layout = report::test::pdfText(pdf, true);
    // Finds a name followed by its amounts with only white space between them, and returns the
    // position in the layout text. A missing row gives -1, so the comparisons below check both
    // presence and order.
    auto riga = [&](const QString& nome, const QStringList& importi) {
        QString re = QRegularExpression::escape(nome);
        for (const QString& i : importi) re += QStringLiteral("\\s+") + QRegularExpression::escape(i);
        return QRegularExpression(re).match(layout).capturedStart();
    };
    const qsizetype cellulare
        = riga(QStringLiteral("Cellulare"), {QStringLiteral("150,00"), QStringLiteral("50,00"), QStringLiteral("100,00")});
    // The name is looked up with a backquote because the print reads the temporary table, where
    // the apostrophe has been replaced.
    const qsizetype orologio
        = riga(QStringLiteral("Orologio d`epoca"), {QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")});
    const qsizetype tablet
        = riga(QStringLiteral("Tablet"), {QStringLiteral("80,25"), QStringLiteral("0,00"), QStringLiteral("80,25")});
    // The totals line is searched by its amounts alone. Revenue is 40 + 150 + 0 + 80.25 + 10 =
    // 280.25, cost is 10 + 50 + 0 + 0 + 5 = 65, and the difference is 215.25.
    const qsizetype totali = riga(QString(), {QStringLiteral("280,25"), QStringLiteral("65,00"), QStringLiteral("215,25")});
    EXPECT_GE(cellulare, 0) << layout.toStdString();
    EXPECT_GT(orologio, cellulare);
    EXPECT_GT(tablet, orologio);
    EXPECT_GT(totali, tablet);
    // The long name is printed whole, over as many lines as it needs.
    EXPECT_TRUE(QString(t).remove(u'\n').remove(u' ').contains(QString(TipoLungo).remove(u' ')));
}

// A device type of the longest name whose amounts stand at their columns' full size: every
// figure and total prints whole.
TEST_P(StatisticheDiProva, AtFullSizeThePrintCutsNoText)
{
    const auto valori = test::valoriAlLimite(QStringLiteral("TApparecchi"));
    // Type 4 has a single card, so its sums equal the full-size amounts, and its name already has
    // the full 50 characters. One printed row thus carries the widest name and the widest figures
    // together.
    db().execute(QStringLiteral("Update TApparecchi Set CostoAddebitato = ?, CostoSubito = ? Where Cod_TipoApparecchio = 4"),
        {test::valoreDi(valori, QStringLiteral("CostoAddebitato")).pieno,
            test::valoreDi(valori, QStringLiteral("CostoSubito")).pieno});
    StatCostiRicavi s;
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(
        s.ComponiStampa(database().connectionString(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025")),
        dir.filePath(QStringLiteral("utili.pdf")));
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

TEST_P(StatisticheDiProva, FirstThirdAndFifthRowsAreShaded)
{
    StatCostiRicavi s;
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    // Empty date texts are enough here, since they only go into the parameters label and do not
    // select any rows.
    const report::Document doc = s.ComponiStampa(database().connectionString(), QString(), QString());
    // Only the first page is scanned below, so all the rows have to be on it.
    ASSERT_EQ(doc.pageCount(), 1);
    // Tops of the grey fills below the page header (500 + 1710 twips): the detail rows'.
    std::vector<double> grigie;
    for (const report::PageItem& i : doc.pages[0].items)
        if (i.kind == report::PageItem::Kind::Fill && i.fill == QColor(224, 224, 224) && i.rect.top() >= 2210)
            grigie.push_back(i.rect.top());
    // Five rows shaded alternately give three fills. Neighbouring fills lie two rows of 255 twips
    // apart, that is 510; a larger step would mean a row had grown or a fill was missing.
    ASSERT_EQ(grigie.size(), 3u);
    EXPECT_DOUBLE_EQ(grigie[1] - grigie[0], 2 * 255);
    EXPECT_DOUBLE_EQ(grigie[2] - grigie[1], 2 * 255);
}

TEST_P(StatisticheDiProva, PrintTableIsPrivateAndKeepsFiftyCharacters)
{
    StatCostiRicavi s;
    s.Calcola(db(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"), StatCostiRicavi::VoceTutti);
    // The table is created directly on the fixture's connection, where its column size and
    // contents can be read back.
    StatCostiRicavi::CreaTabellaStampa(db(), s.Righe());
    EXPECT_EQ(db().catalog().columnSize(QStringLiteral("tmp_StampaStatCostRic"), QStringLiteral("TipoApparecchio")), 50);
    auto rs = db().openRecordset(QStringLiteral("Select * From tmp_StampaStatCostRic Order By TipoApparecchio"));
    std::vector<RigaStatistica> copiate;
    for (; !rs->eof(); rs->moveNext())
        copiate.push_back(
            {rs->value(QStringLiteral("TipoApparecchio")).toString(), rs->value(QStringLiteral("Ricavi")).toCurrency(),
                rs->value(QStringLiteral("Costi")).toCurrency(), rs->value(QStringLiteral("Utili")).toCurrency()});
    // The quote filter's backquote in place of the apostrophe.
    std::vector<RigaStatistica> attese = s.Righe();
    for (RigaStatistica& r : attese) r.TipoApparecchio.replace(u'\'', u'`');
    // Comparing whole rows shows that the amounts pass through the SQL text unchanged and that the
    // name order survives the copy.
    EXPECT_EQ(copiate, attese);

    // Another workstation printing now has its own table: ours is untouched.
    StatCostiRicavi altra;
    // This object has computed nothing, so its own table stays empty. If it shared the table
    // filled above, "Cellulare" would be printed here, or the five rows counted below would have
    // been dropped.
    const QString testi = altra.ComponiStampa(database().connectionString(), QString(), QString()).texts().join(u'|');
    EXPECT_FALSE(testi.contains(QStringLiteral("Cellulare")));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From tmp_StampaStatCostRic")).toInt(), 5);
    // A further connection to the same database must not find the table at all, so the query fails
    // instead of returning no rows.
    EXPECT_THROW(database().openAnother()->openRecordset(QStringLiteral("Select * From tmp_StampaStatCostRic")), db::DbError);
}

TEST_P(StatisticheDiProva, PrintBeforeAnyComputationIsEmpty)
{
    StatCostiRicavi s;
    const report::Document doc
        = s.ComponiStampa(database().connectionString(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2025"));
    ASSERT_EQ(doc.pageCount(), 1);
    const QString testi = doc.texts().join(u'|');
    EXPECT_TRUE(testi.contains(QStringLiteral("Parametri di stampa: Dal 01/01/2024 al 31/12/2025")));
    // With no rows, not even a totals line of zeros may appear, though the page and its parameters
    // are still produced.
    EXPECT_FALSE(testi.contains(QStringLiteral("0,00")));
}

// Runs each TEST_P case above once per database engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, StatisticheDiProva, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
