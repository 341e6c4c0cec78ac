/*
 * Checks the card window's two print commands, from the click to the pages, previews and messages
 * that come out. Printing the card saves it first and queues its id in TStampaScheda, so a failed
 * save must print nothing; printing the label takes what the boxes show and saves nothing. Hooks
 * set for each test turn the printer into a PDF file and record a preview before closing it. The
 * tests then read that file, the recorded previews, the queue table and the scripted dialogs, once
 * for each database engine.
 */
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "main/cardprints/StampeDiProva.h"
#include "main/frame/Contesto.h"
#include "platform/ui/DialogScript.h"
#include "shared/LogComandi.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

using namespace fx;
using namespace fx::jobcard;

namespace {

// The card window's two print commands.
class CardPrinting : public test::StampeDiProva {
protected:
    // The base fixture goes first, because the settings and hooks below use its database and
    // folder. Preview is switched off and double copy left on, so the card goes straight to the
    // printer with two copies unless a test changes that.
    void SetUp() override
    {
        StampeDiProva::SetUp();
        shared::impostaCartellaProgramma(cartella());
        frame::ContestoProgramma().CartellaProgramma = cartella();
        database().exec("Update TImpostazioni Set MostraAnteprimaStampa = False, NoDoppiaCopia = False, TipoRicevuta = 0");
        // Sends each print to one PDF file in the test's folder. The file's existence is then the
        // proof that something was printed.
        report::setPrinterHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(stampato());
        });
        // Captions add up over the test, while the texts are those of the last preview only.
        // Closing the preview at once keeps the test from waiting for an operator.
        report::setPreviewHook([this](report::Preview& p) {
            anteprime_ << p.document().caption;
            testi_ = p.document().texts();
            p.close();
        });
    }
    void TearDown() override
    {
        // The hooks are global and capture this fixture, so they are removed before it goes away;
        // otherwise a later print would call into a destroyed object.
        report::setPrinterHook({});
        report::setPreviewHook({});
        StampeDiProva::TearDown();
    }
    std::unique_ptr<frmScheda> apri(long long id)
    {
        // The connection string has to be in the program context before the window is built,
        // because the window is given that context. Form_Load is then called by hand, before show.
        frame::ContestoProgramma().StrConnessioneCorrente = database().connectionString();
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id});
        f->Form_Load();
        f->show();
        return f;
    }
    static QLineEdit* box(const frmScheda& f, const char* nome)
    {
        return prova::controllo<QLineEdit>(f, QString::fromLatin1(nome));
    }
    QString stampato() const { return dir_.filePath(QStringLiteral("stampante.pdf")); }
    // The card ids waiting in the print queue, one row for each copy. An empty result means that
    // card printing never got as far as filling it.
    std::vector<long long> coda()
    {
        std::vector<long long> ids;
        for (const auto& r : database().rows("Select IDScheda From TStampaScheda")) ids.push_back(r[0].toInt());
        return ids;
    }

    ui::DialogScript dialoghi_;
    QStringList anteprime_;
    QStringList testi_;
};

TEST_P(CardPrinting, NewCardIsSavedThenPrintedByItsNewId)
{
    auto f = apri(0);
    box(*f, "txtModello")->setText(QStringLiteral("Lumia 800"));
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdStampa"))->click();
    ASSERT_NE(f->IDScheda, 0);
    // Two rows with the same id are the two copies. They must carry the id assigned by the save,
    // not the 0 the card was opened with.
    EXPECT_EQ(coda(), (std::vector<long long>{f->IDScheda, f->IDScheda}));
    const QStringList pagine = report::test::pdfPages(stampato());
    // Both copies share one page, so the model's name is found twice on it.
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_EQ(pagine[0].count(QStringLiteral("Lumia 800")), 2);
    EXPECT_TRUE(dialoghi_.messages().empty());
}

TEST_P(CardPrinting, FailedSavePrintsNothing)
{
    const long long id = schedaCompleta();
    auto f = apri(id);
    // Text set by the program escapes the box's check: the save cannot convert it.
    box(*f, "txtCostoAddebitato")->setText(QStringLiteral("dodici"));
    f->cmdStampa_Click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_TRUE(dialoghi_.messages()[0].startsWith(QStringLiteral("Errore "))) << dialoghi_.messages()[0].toStdString();
    // Queue, file and previews are all checked, since a failed save has to stop the command before
    // any of the three.
    EXPECT_TRUE(coda().empty());
    EXPECT_FALSE(QFile::exists(stampato()));
    EXPECT_TRUE(anteprime_.isEmpty());
}

TEST_P(CardPrinting, ReturnedCardWithAMissingModuleReportsTheErrorAndPrintsNothing)
{
    // Turns on the return receipt and names a module that cannot be found. The receipt is used for
    // a returned card, hence the check box ticked below.
    database().exec("Update TConfig Set ValoreSetting = '1' Where NomeSetting = 'AttivaRicevutaRiconsegna'");
    database().exec("Update TConfig Set ValoreSetting = 'Modulo_Riconsegna1' Where NomeSetting = 'ModuloRicevutaRiconsegna'");
    auto f = apri(schedaCompleta());
    prova::controllo<QCheckBox>(*f, QStringLiteral("chkRiconsegnato"))->setChecked(true);
    f->cmdStampa_Click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_TRUE(dialoghi_.messages()[0].contains(QStringLiteral("Modulo_Riconsegna1"))) << dialoghi_.messages()[0].toStdString();
    EXPECT_FALSE(QFile::exists(stampato()));
    EXPECT_TRUE(anteprime_.isEmpty());
}

TEST_P(CardPrinting, LabelPrintsWhatTheBoxesShowWithoutSaving)
{
    const long long id = schedaCompleta();
    auto f = apri(id);
    prova::controllo<QCheckBox>(*f, QStringLiteral("chkNoAnteprimaEtichetta"))->setChecked(false);
    // Changed on screen only. The label must show this text while TApparecchi still holds "Lumia
    // 800", which proves that the label reads the boxes and does not save them.
    box(*f, "txtModello")->setText(QStringLiteral("Modello non salvato"));
    box(*f, "txtCodBarre")->setText(QStringLiteral("400638133393"));
    box(*f, "txtTestoLiberoSuEtich")->setText(QStringLiteral("Fragile"));
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdStampaEtichetta"))->click();
    EXPECT_EQ(anteprime_, QStringList{"Etichetta"});
    for (const char* atteso : {"N. 42", "Mario Rossi", "Modello non salvato", "sn: SN123", "Fragile"})
        EXPECT_TRUE(testi_.contains(QString::fromLatin1(atteso))) << atteso;
    EXPECT_EQ(
        database().rows(QStringLiteral("Select Modello From TApparecchi Where ID = %1").arg(id))[0][0].toString(), "Lumia 800");
    EXPECT_TRUE(coda().empty());

    // Straight to the label printer.
    prova::controllo<QCheckBox>(*f, QStringLiteral("chkNoAnteprimaEtichetta"))->setChecked(true);
    prova::controllo<QPushButton>(*f, QStringLiteral("cmdStampaEtichetta"))->click();
    // Still one preview, the one from the first click: this time the label went to the printer.
    // Its page of 156 x 88 points is about 55 by 31 mm.
    EXPECT_EQ(anteprime_.size(), 1);
    EXPECT_EQ(report::test::pdfPageSize(stampato()), "156 x 88 pts");
}

// With no printer at all Qt falls back to a PDF writer without a file: the operator reads
// why in words, without an error number, and may look at the preview instead.
TEST_P(CardPrinting, WithoutAPrinterTheMessageSaysSoAndOffersThePreview)
{
    // Replaces the fixture's hook with one that sets the PDF format but no file name, which is the
    // state Qt is in without a printer.
    report::setPrinterHook([](QPrinter& p) { p.setOutputFormat(QPrinter::PdfFormat); });
    database().exec("Update TImpostEtichette Set StampantePredef = 'Etichette'");
    const long long id = schedaCompleta();
    auto f = apri(id);
    struct Caso {
        const char* comando;
        ui::MsgBoxResult risposta;
        const char* messaggio;
        QStringList anteprime;
    };
    // The label message names the printer chosen in its settings, while the card message speaks of
    // the default one. No ends the command without output; Yes opens the matching preview.
    const Caso casi[] = {
        {"cmdStampaEtichetta", ui::MsgBoxResult::No,
            "Nessuna stampante disponibile: la stampante \"Etichette\" non è installata.", {}},
        {"cmdStampaEtichetta", ui::MsgBoxResult::Yes,
            "Nessuna stampante disponibile: la stampante \"Etichette\" non è installata.", {"Etichetta"}},
        {"cmdStampa", ui::MsgBoxResult::Yes, "Nessuna stampante disponibile: non è installata una stampante predefinita.",
            {"Scheda assistenza"}},
    };
    for (const Caso& caso : casi) {
        dialoghi_.clear();
        anteprime_.clear();
        // The answer is queued before the click, because the question is asked while the click is
        // still running. Messages and previews are cleared each round, so the counts belong to one
        // case.
        dialoghi_.answer(caso.risposta);
        prova::controllo<QPushButton>(*f, QString::fromLatin1(caso.comando))->click();
        ASSERT_EQ(dialoghi_.messages().size(), 1u) << caso.comando;
        const QString testo = dialoghi_.messages()[0];
        EXPECT_TRUE(testo.startsWith(QString::fromUtf8(caso.messaggio))) << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(QStringLiteral("Visualizzare l'anteprima di stampa?"))) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("2147467259"))) << testo.toStdString();
        EXPECT_EQ(dialoghi_.last().style, ui::YesNo + ui::Exclamation);
        EXPECT_EQ(anteprime_, caso.anteprime) << caso.comando;
        // Whichever answer is given, no file may appear: Yes leads to the preview only and does
        // not try the printer again.
        EXPECT_FALSE(QFile::exists(stampato()));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CardPrinting, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
