// The job card's round trip on both engines: a card whose every column stands at the full
// size the schema description gives it, opened in the main program's job card, saved by
// "Salva" unchanged and compared; then one value past its column, refused with nothing
// written. And the card's own parts grid, whose quantity is a Long.
#include "main/jobcard/SchedaAlLimiteDiProva.h"
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"
#include "main/jobcard/modGestioneRicambi.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"
#include "testsupport/ValoriAlLimite.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class JobCardRoundTrip : public prova::DatabaseScheda {
protected:
    void SetUp() override
    {
        DatabaseScheda::SetUp();
        if (HasFatalFailure())
            return;
        shared::impostaCartellaProgramma(log_.path());
        frame::Contesto& contesto = frame::ContestoProgramma();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        contesto.CartellaProgramma = log_.path();
        contesto.NomeOperatoreCorrente.clear();
    }
    void TearDown() override
    {
        frame::Finestre::azzera();
        frame::Finestre::impostaAvviatore({});
    }
    std::unique_ptr<frmScheda> apri(long long id)
    {
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id});
        f->Form_Load();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        QApplication::setActiveWindow(f.get());
        QCoreApplication::processEvents();
        return f;
    }
    QTemporaryDir log_;
};

TEST_P(JobCardRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    const auto [id, valori] = prova::schedaAlLimite(db());
    auto f = apri(id);
    ui::DialogScript dialoghi;
    f->SegnaModificato();
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi.messages().empty())
        << (dialoghi.messages().empty() ? std::string() : dialoghi.messages().front().toStdString());
    const QString d = test::differenze(db(), QStringLiteral("TApparecchi"), id, valori);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// One text past its column, typed into the card's own box: "Salva" refuses it and writes
// nothing.
TEST_P(JobCardRoundTrip, OneTextPastItsColumnIsRefusedAndNothingIsWritten)
{
    const auto [id, valori] = prova::schedaAlLimite(db());
    auto f = apri(id);
    ui::DialogScript dialoghi;
    prova::testiOltreRifiutati(*f, db(), valori, InsiemeColonne::Completa, dialoghi);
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
    ui::DialogScript dialoghi;
    f->SegnaModificato();
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi.messages().empty())
        << (dialoghi.messages().empty() ? std::string() : dialoghi.messages().front().toStdString());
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
        ui::DialogScript dialoghi;
        g->setTextMatrix(1, ColQta, QString::fromLatin1(qta));
        emit g->afterEdit(1, ColQta);
        ASSERT_EQ(dialoghi.messages().size(), 1u) << qta;
        EXPECT_TRUE(dialoghi.messages()[0].contains(QString::fromLatin1(qta))) << dialoghi.messages()[0].toStdString();
        EXPECT_TRUE(dialoghi.messages()[0].contains(QStringLiteral("2.147.483.647"))) << dialoghi.messages()[0].toStdString();
        EXPECT_EQ(g->textMatrix(1, ColQta), QStringLiteral("7")) << qta;
    }
    ui::DialogScript dialoghi;
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdSalva"))->click();
    EXPECT_TRUE(dialoghi.messages().empty())
        << (dialoghi.messages().empty() ? std::string() : dialoghi.messages().front().toStdString());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Sum(Qta) From TRicambiMovim Where CodiceArticolo = 'DSP01'")).toInt(), 7);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobCardRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
