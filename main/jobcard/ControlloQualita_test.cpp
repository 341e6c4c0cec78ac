/*
 * Checks which of the two sources fills the checklist, and that results are found and removed by
 * card number. The fixture fills the test table for each engine, and every test then stores the
 * results it needs through risultato. Reading the descriptions back in order shows at once which
 * rows came and from where.
 */
#include "main/jobcard/ControlloQualita.h"

#include "platform/schema/Schema.h"
#include "testsupport/SchemaTest.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class QualityChecklist : public test::SchemaTest {
protected:
    void SetUp() override
    {
        // The base prepares the database that the inserts below use. A fatal failure there only
        // leaves the base's own SetUp, hence the check that follows.
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        // Type 901: two active tests and one switched off; type 902: one test; type 903: none.
        for (const auto& [tipo, descrizione, attivo] : {std::tuple{901, "Tastiera", true}, std::tuple{901, "Audio", true},
                 std::tuple{901, "Vecchio", false}, std::tuple{902, "Schermo", true}})
            test_[descrizione]
                = db().insertGetId(QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) "
                                                  "Values (%1, '%2', %3)")
                                       .arg(tipo)
                                       .arg(descrizione)
                                       .arg(attivo ? "True" : "False"));
    }
    // Stores one result under a card number, with the test named by its description. An unknown
    // description makes at() throw instead of storing a wrong ID.
    void risultato(long long numero, const char* test, bool esito)
    {
        db().execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (%1, %2, %3)")
                         .arg(numero)
                         .arg(test_.at(test))
                         .arg(esito ? "True" : "False"));
    }
    static std::vector<QString> descrizioni(const std::vector<RigaCQ>& righe)
    {
        std::vector<QString> d;
        for (const RigaCQ& r : righe) d.push_back(r.descrizione);
        return d;
    }

    // Description to the ID the database gave it, so no test relies on fixed IDs.
    std::map<std::string, long long> test_;
};

TEST_P(QualityChecklist, WithoutResultsEveryActiveTestOfTheTypeUnticked)
{
    // The card counts as saved but number 5 has no results, so the rows come from type 901.
    // "Vecchio" is switched off and stays out.
    const auto righe = CaricaTestCQ(db(), true, 5, 901);
    EXPECT_EQ(descrizioni(righe), (std::vector<QString>{"Tastiera", "Audio"}));
    for (const RigaCQ& r : righe) EXPECT_FALSE(r.esito);
    EXPECT_EQ(righe[0].idTest, test_.at("Tastiera"));
    EXPECT_TRUE(CaricaTestCQ(db(), true, 5, 903).empty());
    EXPECT_TRUE(CaricaTestCQ(db(), true, 5, std::nullopt).empty());
}

TEST_P(QualityChecklist, StoredResultsShowExactlyThemselves)
{
    // Neither result would come from the list of type 901: "Vecchio" is switched off and "Schermo"
    // belongs to type 902. The one under number 8 must not appear for card 7.
    risultato(7, "Vecchio", true);
    risultato(7, "Schermo", false);
    risultato(8, "Tastiera", true);
    // The card is of type 901 now: its stored tests still show, the switched-off one too.
    const auto righe = CaricaTestCQ(db(), true, 7, 901);
    EXPECT_EQ(descrizioni(righe), (std::vector<QString>{"Vecchio", "Schermo"}));
    EXPECT_TRUE(righe[0].esito);
    EXPECT_FALSE(righe[1].esito);
    // A result whose test was deleted keeps its ID, with no description.
    db().execute(QStringLiteral("Delete From TTestCQ Where ID = %1").arg(test_.at("Vecchio")));
    // The size is asserted first, because the lines after it index into the rows.
    const auto dopo = CaricaTestCQ(db(), true, 7, 901);
    ASSERT_EQ(dopo.size(), 2u);
    EXPECT_EQ(dopo[0].idTest, test_.at("Vecchio"));
    EXPECT_EQ(dopo[0].descrizione, "");
}

TEST_P(QualityChecklist, ANewCardNeverReadsResultsUnderItsProposedNumber)
{
    // Results left under number 9 by a card that is gone.
    risultato(9, "Schermo", true);
    // Only the false flag keeps the result under 9 out. With true the single row "Schermo" would
    // come back.
    const auto righe = CaricaTestCQ(db(), false, 9, 901);
    EXPECT_EQ(descrizioni(righe), (std::vector<QString>{"Tastiera", "Audio"}));
    EXPECT_FALSE(righe[0].esito);
}

TEST_P(QualityChecklist, ResultsOfANumberAreFoundAndRemoved)
{
    risultato(4, "Tastiera", true);
    // A second number with a result shows that the removal stops at the number it is given.
    risultato(6, "Audio", true);
    EXPECT_TRUE(haRisultatiCQ(db(), 4));
    EXPECT_FALSE(haRisultatiCQ(db(), 5));
    cancellaRisultatiCQ(db(), 4);
    EXPECT_FALSE(haRisultatiCQ(db(), 4));
    EXPECT_TRUE(haRisultatiCQ(db(), 6));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, QualityChecklist, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
