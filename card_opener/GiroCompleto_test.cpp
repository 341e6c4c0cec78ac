// The opener's round trip on both engines: a card whose every column stands at the full size
// the schema description gives it, opened from the opener's command line, saved by "Salva"
// unchanged and compared; then one text past its column, refused with nothing written.
#include "card_opener/VistaDiProva.h"
#include "main/jobcard/SchedaAlLimiteDiProva.h"
#include "main/jobcard/frmScheda.h"

#include <QPushButton>

using namespace fx;

namespace {

class OpenerRoundTrip : public vista::prova::Vista { };

TEST_P(OpenerRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    const auto [id, valori] = jobcard::prova::schedaAlLimite(db());
    auto f = apri(id);
    ASSERT_TRUE(f);
    f->SegnaModificato();
    c<QPushButton>(*f, "cmdSalva")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialoghi_.messages().empty())
        << (dialoghi_.messages().empty() ? std::string() : dialoghi_.messages().front().toStdString());
    const QString d = test::differenze(db(), QStringLiteral("TApparecchi"), id, valori);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// One text past its column, typed into the opener's card: "Salva" refuses it and writes
// nothing.
TEST_P(OpenerRoundTrip, OneTextPastItsColumnIsRefusedAndNothingIsWritten)
{
    const auto [id, valori] = jobcard::prova::schedaAlLimite(db());
    auto f = apri(id);
    ASSERT_TRUE(f);
    jobcard::prova::testiOltreRifiutati(*f, db(), valori, jobcard::InsiemeColonne::Vista, dialoghi_);
}

INSTANTIATE_TEST_SUITE_P(Engines, OpenerRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
