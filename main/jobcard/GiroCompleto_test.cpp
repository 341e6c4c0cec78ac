// The job card's round trip on both engines: a card whose every column stands at the full
// size the schema description gives it, opened in the main program's job card, saved by
// "Salva" unchanged and compared; then one value past its column, refused with nothing
// written. And the card's own parts grid, whose quantity is a Long.
#include "main/jobcard/FinestraSchedaDiProva.h"
#include "main/jobcard/SchedaAlLimiteDiProva.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/ui/Grid.h"
#include "testsupport/ValoriAlLimite.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class JobCardRoundTrip : public prova::JobCardWindow { };

TEST_P(JobCardRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    const auto [id, valori] = prova::schedaAlLimite(db());
    auto f = apri(id);
    dialoghi_.clear();
    f->SegnaModificato();
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi_.messages().empty())
        << (dialoghi_.messages().empty() ? std::string() : dialoghi_.messages().front().toStdString());
    const QString d = test::differenze(db(), QStringLiteral("TApparecchi"), id, valori);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// One text past its column, typed into the card's own box: "Salva" refuses it and writes
// nothing.
TEST_P(JobCardRoundTrip, OneTextPastItsColumnIsRefusedAndNothingIsWritten)
{
    const auto [id, valori] = prova::schedaAlLimite(db());
    auto f = apri(id);
    dialoghi_.clear();
    prova::testiOltreRifiutati(*f, db(), valori, InsiemeColonne::Completa, dialoghi_);
}

// An amount stored with four decimals is shown with them and saved back unchanged.
TEST_P(JobCardRoundTrip, AnAmountWithFourDecimalsIsSavedBackUnchanged)
{
    const long long id = prova::schedaAlLimite(db()).first;
    db().execute(QStringLiteral("Update TApparecchi Set CostoSubito = 1234.5678, CostoAddebitato = 0.0001, "
                                "AccontoRiparazione = 99999999999.9999, CostoPreventivo = -12.3456 Where ID = ?"),
        {Value(id)});
    auto f = apri(id);
    EXPECT_EQ(prova::controllo<QLineEdit>(*f, QStringLiteral("txtCostoSubito"))->text(), QStringLiteral("1.234,5678"));
    EXPECT_EQ(
        prova::controllo<QLineEdit>(*f, QStringLiteral("txtAccontoRiparazione"))->text(), QStringLiteral("99.999.999.999,9999"));
    dialoghi_.clear();
    f->SegnaModificato();
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi_.messages().empty())
        << (dialoghi_.messages().empty() ? std::string() : dialoghi_.messages().front().toStdString());
    const auto rs = db().openRecordset(
        QStringLiteral("Select CostoSubito, CostoAddebitato, AccontoRiparazione, CostoPreventivo From TApparecchi Where ID = ?"),
        db::CursorType::ForwardOnly, {Value(id)});
    ASSERT_FALSE(rs->eof());
    const char* const attesi[] = {"1234.5678", "0.0001", "99999999999.9999", "-12.3456"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rs->value(i).toCurrency(), *Currency::parse(QString::fromLatin1(attesi[i]))) << attesi[i];
}

// The parts grid's quantity is a Long: a number past it is refused at once, the cell keeps
// what it held and the save writes nothing of it.
TEST_P(JobCardRoundTrip, APartsQuantityPastALongIsRefusedAndTheCellKeepsItsValue)
{
    db().execute(QStringLiteral(
        "Insert Into TPezziSchedario (Codice, Descrizione, PrzList1, AliqIvaVendita) Values ('DSP01', 'Display', 10, 22)"));
    auto f = apri(0);
    auto* g = prova::controllo<ui::Grid>(*f, QStringLiteral("FG"));
    g->setTextMatrix(1, ColCodice, QStringLiteral("DSP01"));
    emit g->afterEdit(1, ColCodice);
    g->setTextMatrix(1, ColQta, QStringLiteral("7"));
    emit g->afterEdit(1, ColQta);
    ASSERT_EQ(g->textMatrix(1, ColQta), QStringLiteral("7"));
    for (const char* qta : {"1e10", "1e19", "1e300", "-1e30", "3000000000"}) {
        dialoghi_.clear();
        g->setTextMatrix(1, ColQta, QString::fromLatin1(qta));
        emit g->afterEdit(1, ColQta);
        ASSERT_EQ(dialoghi_.messages().size(), 1u) << qta;
        EXPECT_TRUE(dialoghi_.messages()[0].contains(QString::fromLatin1(qta))) << dialoghi_.messages()[0].toStdString();
        EXPECT_TRUE(dialoghi_.messages()[0].contains(QStringLiteral("2.147.483.647"))) << dialoghi_.messages()[0].toStdString();
        EXPECT_EQ(g->textMatrix(1, ColQta), QStringLiteral("7")) << qta;
    }
    dialoghi_.clear();
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi_.messages().empty())
        << (dialoghi_.messages().empty() ? std::string() : dialoghi_.messages().front().toStdString());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sum(Qta) From TRicambiMovim Where CodiceArticolo = 'DSP01'")).toInt(), 7);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobCardRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
