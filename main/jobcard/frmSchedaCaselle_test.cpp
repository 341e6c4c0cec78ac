// The job card window's boxes and spare-part grid as a user works them: pastes past a box's
// size, a quantity past its column, a code typed in lower case up to its size.
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::jobcard;

namespace {

class CaselleScheda : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        shared::impostaCartellaProgramma(database().install().root());
        db().execute(
            "Insert Into TPezziSchedario (Codice, Descrizione, PrzList1, AliqIvaVendita) Values ('DSP01', 'Display', 10, 22)");
    }

    std::unique_ptr<frmScheda> apri(long long id)
    {
        frame::ContestoProgramma().StrConnessioneCorrente = database().connectionString();
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id});
        f->Form_Load();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        QApplication::setActiveWindow(f.get());
        return f;
    }
    static ui::Grid* fg(const frmScheda& f) { return prova::controllo<ui::Grid>(f, "FG"); }
    static void digita(frmScheda& f, int riga, int col, const QString& testo)
    {
        prova::digitaNellaCella(fg(f), riga, col, testo);
    }
    QString scheda(const char* colonna, long long id)
    {
        return db()
            .scalar(QStringLiteral("Select %1 From TApparecchi Where ID = ?").arg(QLatin1String(colonna)), {Value(id)})
            .toString();
    }

    ui::DialogScript dialoghi_;
};

// A paste past a box's size keeps what fits, the clipboard's start, in a one-line box as in
// a text area; the card is saved with it.
TEST_P(CaselleScheda, APastePastABoxsSizeKeepsWhatFitsAndIsSaved)
{
    QString lungo;
    for (int i = 0; lungo.size() < 300; ++i) lungo += QStringLiteral("Parola%1 ").arg(i);
    lungo.truncate(300);
    auto f = apri(0);
    auto* modello = prova::controllo<QLineEdit>(*f, "txtModello");
    modello->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->setText(lungo.left(67));
    QTest::keyClick(modello, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(modello->text(), lungo.left(50));
    auto* difetto = prova::controllo<QPlainTextEdit>(*f, "txtDifettoSegnalato");
    difetto->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->setText(lungo);
    QTest::keyClick(difetto, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(difetto->toPlainText(), lungo.left(254));
    EXPECT_TRUE(dialoghi_.requests().empty());

    prova::controllo<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.messages().empty()) << dialoghi_.messages().front().toStdString();
    ASSERT_GT(f->IDScheda, 0);
    EXPECT_EQ(scheda("Modello", f->IDScheda), lungo.left(50));
    EXPECT_EQ(scheda("DifettoSegnalato", f->IDScheda), lungo.left(254));
}

// A quantity past TRicambiMovim.Qta is refused as the cell is left, with the message of the
// spare-parts documents: its row, the limits as an Italian writes them; the cell gets back
// what it held, and the save writes that.
TEST_P(CaselleScheda, AQuantityPastItsColumnIsRefusedAsTheCellIsLeft)
{
    auto f = apri(0);
    digita(*f, 1, ColCodice, "DSP01");
    ASSERT_EQ(fg(*f)->textMatrix(1, ColQta), "1");
    for (const char* qta : {"1e10", "-3e9", "1e300", "5e9"}) { // the cell takes seven characters
        dialoghi_.clear();
        digita(*f, 1, ColQta, QString::fromLatin1(qta));
        ASSERT_EQ(dialoghi_.messages().size(), 1u) << qta;
        EXPECT_EQ(dialoghi_.messages()[0],
            QStringLiteral("La quantità della riga 1 (%1) è fuori dai limiti: al massimo 2.147.483.647, al minimo "
                           "-2.147.483.648.")
                .arg(QLatin1String(qta)));
        EXPECT_EQ(dialoghi_.last().title, "Attenzione");
        EXPECT_TRUE(dialoghi_.last().style & ui::Exclamation);
        EXPECT_EQ(fg(*f)->textMatrix(1, ColQta), "1") << qta;
    }
    dialoghi_.clear();
    digita(*f, 1, ColQta, "9999999");
    EXPECT_TRUE(dialoghi_.requests().empty());
    prova::controllo<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.messages().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("Select Qta From TRicambiMovim Where CodiceArticolo = 'DSP01'")).toInt(), 9999999);
}

// A code typed in lower case up to the cell's 20 characters finds the article stored with it
// in upper case: "ß", which has no capital of its own, stays.
TEST_P(CaselleScheda, ACodeTypedUpToItsSizeFindsItsArticleInUpperCase)
{
    const QString codice = QStringLiteral("STRAßE-") + QString(13, u'X');
    ASSERT_EQ(codice.size(), 20);
    db().execute(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione, PrzList1, AliqIvaVendita) Values (?, "
                                "'Vetro', 5, 22)"),
        {Value(codice)});
    auto f = apri(0);
    digita(*f, 1, ColCodice, QStringLiteral("straße-") + QString(13, u'x'));
    EXPECT_TRUE(dialoghi_.requests().empty());
    EXPECT_EQ(fg(*f)->textMatrix(1, ColCodice), codice);
    EXPECT_EQ(fg(*f)->textMatrix(1, ColDescrizione), "Vetro");
}

INSTANTIATE_TEST_SUITE_P(Motori, CaselleScheda, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
