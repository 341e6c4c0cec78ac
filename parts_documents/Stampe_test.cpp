// The printed document and the two movement prints on both engines, read back from their
// PDFs, and the work table of the prints gone on every path.
#include "parts_documents/DocumentiDiProva.h"

#include "parts_documents/StampaMovimenti.h"
#include "parts_documents/rptDocumento.h"
#include "platform/db/DbError.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "shared/AvvisiDiProva.h"
#include "testsupport/StampeTagliate.h"
#include "testsupport/ValoriAlLimite.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace fx;
using namespace fx::documenti;

namespace {

// Adds to the document fixture the means to read a print back as text, to look for leftover work
// tables and to build a selection. The PDFs go into a temporary folder that is removed with the
// fixture.
class StampeMovimenti : public test::DocumentiDiProva {
protected:
    // The PDF's text with the blanks of each line collapsed.
    QString testo(const report::Document& d)
    {
        // The name is the same at each call, so a print overwrites the one before; the text is
        // read out at once.
        const QString pdf = dir_.filePath(QStringLiteral("stampa.pdf"));
        report::writePdf(d, pdf);
        QString t = report::test::pdfText(pdf, true);
        // Line breaks are kept, so an expected text can span the columns of one printed line and a
        // test can still check where a line ends.
        t.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
        return t;
    }
    // The work tables the connection still sees (each print draws one of Temp1 ... Temp2000).
    QStringList tabelleDiLavoro()
    {
        QStringList rimaste;
        for (int i = 1; i <= 2000; ++i) {
            const QString nome = QStringLiteral("Temp") + QString::number(i);
            // The table's existence is tested by reading it: the query throws when the name is
            // unknown, and that counts as gone.
            try {
                db().scalar(QStringLiteral("Select Count(*) From ") + nome);
                rimaste << nome;
            } catch (const db::DbError&) {
            }
        }
        return rimaste;
    }
    SelezioneStampa selezione(const QString& codice = QString())
    {
        // The article goes both into the conditions and into the selection's own field, as the two
        // must agree. The title is a fixed text, not derived from the filters.
        FiltriDocumenti f;
        f.codArt = codice;
        return {condizioniDocumenti(f), QStringLiteral("Dal 01/09/2026 al 31/12/2026 - Movimenti: Tutti"), codice};
    }
    QTemporaryDir dir_;
    test::AvvisiDiProva avvisi_;
};

TEST_P(StampeMovimenti, ThePrintedDocumentShowsItsHeaderLinesAndUnroundedVatTotals)
{
    // Two equal lines of 2,25 at 10% carry 0,225 of VAT each. Added unrounded they give 0,45;
    // rounded line by line to 0,23 they would give 0,46. The total is then 4,50 + 0,45 = 4,95.
    const long long id = documento("F-77", Carico, "03/12/2026",
        {{QStringLiteral("BAT02"), 1, euro("2,25"), 10}, {QStringLiteral("BAT02"), 1, euro("2,25"), 10}}, 0, fornitore_,
        "Consegna parziale");
    const report::Document d = componiDocumento(db(), id);
    EXPECT_EQ(d.pageCount(), 1);
    const QString t = testo(d);
    for (const char* atteso : {"Documento di Movimentazione Magazzino", "Data 03/12/2026", "Numero Doc. F-77",
             "Tipo Documento CARICO", "Fornitore Ricambi Srl", "Annotazione Consegna parziale", "BAT02 Batteria 1 2,25 2,25 10",
             "Totale Netto 4,50", "Totale Iva 0,45", "Totale Ivato 4,95", "Stampato il "})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // Identical lines must print separately, not merged into one.
    EXPECT_EQ(t.count(QStringLiteral("BAT02 Batteria")), 2);
    // The time of printing changes at each run, so its shape alone is checked. The blanks around
    // the slash are optional in the extracted text.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Pag\\. 1 ?/ ?1 Stampato il \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))))
        << t.toStdString();

    // A job card's unload without supplier.
    const long long scarico = documento("12", Scarico, "04/12/2026", {{QStringLiteral("DSP01"), 2, euro("10"), 22}}, scheda_);
    const QString s = testo(componiDocumento(db(), scarico));
    EXPECT_TRUE(s.contains(QStringLiteral("Tipo Documento SCARICO"))) << s.toStdString();
    // The caption is followed directly by the line break: it prints with no name after it.
    EXPECT_TRUE(s.contains(QStringLiteral("Fornitore\n"))) << s.toStdString();
    // 2 x 10,00 is 20,00 net, and 22% adds 4,40.
    EXPECT_TRUE(s.contains(QStringLiteral("Totale Ivato 24,40"))) << s.toStdString();
}

TEST_P(StampeMovimenti, TheMovementsListEveryLineOrOneArticleWithItsResultingQuantity)
{
    // The load holds two articles and the unload one of them, so the article filter has to drop a
    // line of a document whose other line stays.
    documento("A1", Carico, "01/10/2026",
        {{QStringLiteral("DSP01"), 5, euro("10"), 22}, {QStringLiteral("BAT02"), 4, euro("2"), 10}}, 0, fornitore_,
        "Ordine del mese");
    documento("U1", Scarico, "15/10/2026", {{QStringLiteral("DSP01"), 2, euro("15"), 22}}, 0, 0, "-");

    const QString solo = testo(componiMovimentazioni(db(), avvisi_, selezione(QStringLiteral("DSP01"))));
    EXPECT_TRUE(solo.contains(QStringLiteral("Movimentazioni Magazzino Ricambi"))) << solo.toStdString();
    EXPECT_TRUE(solo.contains(QStringLiteral("Dal 01/09/2026 al 31/12/2026 - Movimenti: Tutti")));
    // indexOf gives -1 for a missing text, hence the check against 0 first; the second comparison
    // then proves the order by date.
    const qsizetype carico = solo.indexOf(QStringLiteral("01/10/2026 A1 E DSP01 Display 5 10,00 22"));
    const qsizetype scarico = solo.indexOf(QStringLiteral("15/10/2026 U1 U DSP01 Display 2 15,00 22"));
    EXPECT_GE(carico, 0) << solo.toStdString();
    EXPECT_GT(scarico, carico) << solo.toStdString();
    EXPECT_FALSE(solo.contains(QStringLiteral("BAT02")));
    // The load brings 5 and the unload takes 2, which leaves 3.
    EXPECT_TRUE(solo.contains(QStringLiteral("Totale Q.t\u00e0: 3"))) << solo.toStdString();
    // Notes of more than one character print on a second line.
    EXPECT_TRUE(solo.contains(QStringLiteral("Ordine del mese")));

    // The next print starts afresh: every line, no quantity line.
    const QString tutti = testo(componiMovimentazioni(db(), avvisi_, selezione()));
    EXPECT_TRUE(tutti.contains(QStringLiteral("A1 E BAT02 Batteria 4 2,00 10"))) << tutti.toStdString();
    EXPECT_FALSE(tutti.contains(QStringLiteral("Totale Q.t\u00e0")));
    // The prints ran on this same connection, so a table they had left behind would still be
    // visible to it.
    EXPECT_TRUE(tabelleDiLavoro().isEmpty());
    EXPECT_TRUE(avvisi_.messaggi.empty());
}

TEST_P(StampeMovimenti, TheSummaryAddsTheStoredTotalsOfLoadsAndUnloads)
{
    // The documents have no lines and get their totals by a direct update, so the printed sum can
    // come from the stored column alone. It is 10 + 20 + 30 = 60,00; subtracting the unload would
    // give 20,00.
    for (const auto& [numero, totale, tipo] :
        {std::tuple{"D1", 10, Carico}, std::tuple{"D2", 20, Scarico}, std::tuple{"D3", 30, Carico}}) {
        const long long id = documento(numero, tipo, "05/11/2026");
        db().execute(QStringLiteral("Update TPezziCarichi Set TotaleDoc = ? Where ID = ?"), {Value(totale), Value(id)});
    }
    // The second round shows that the first left nothing behind that changes the result, such as a
    // total carried over.
    for (int volta = 0; volta < 2; ++volta) {
        const QString t = testo(componiRiepilogo(db(), avvisi_, selezione()));
        EXPECT_TRUE(t.contains(QStringLiteral("Riepilogo Movimentazioni Magazzino Ricambi"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("05/11/2026 D2 U 20,00"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("60,00"))) << t.toStdString();
    }
    EXPECT_TRUE(tabelleDiLavoro().isEmpty());
}

TEST_P(StampeMovimenti, AFailingPrintLeavesNoWorkTable)
{
    SelezioneStampa s = selezione();
    // The work table is created and gets its column before the unknown column makes the Insert
    // fail, so there is a table to drop when the exception leaves.
    s.condizioni.sql = QStringLiteral(" and t1.ColonnaInesistente = 1");
    EXPECT_THROW(componiMovimentazioni(db(), avvisi_, s), std::exception);
    EXPECT_THROW(componiRiepilogo(db(), avvisi_, s), std::exception);
    EXPECT_TRUE(tabelleDiLavoro().isEmpty());
}

// A document with every column the prints read at its full size, texts in words, and two
// lines of an article at its full size.
class StampeIntere : public StampeMovimenti {
protected:
    void SetUp() override
    {
        StampeMovimenti::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone; without this check the
        // code below would go on with an unprepared fixture.
        if (HasFatalFailure())
            return;
        // Overwrites an existing row with values at the columns' limits. An exception names a
        // column, the reason it cannot take such a value, and the value it gets instead.
        const auto pieni = [&](const char* tabella, long long id, const std::vector<test::Eccezione>& eccezioni) {
            test::scriviValori(db(), QString::fromLatin1(tabella), id,
                test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole));
        };
        // 3 letters and 27 digits make the 30 characters of a full-size code.
        const QString codice = QStringLiteral("ART") + QString(27, u'7');
        pieni("TFornitori", fornitore_, {});
        pieni("TPezziSchedario", dsp_,
            {{QStringLiteral("Codice"), QStringLiteral("an article code: upper case, no blanks"), Value(codice)},
                {QStringLiteral("CodBarre"), QStringLiteral("a barcode: digits"), Value(QString(20, u'8'))}});
        id_ = documento("1", Carico, "01/12/2026");
        // The supplier's key stays a real one, so that the join finds the full-size name written
        // above.
        pieni("TPezziCarichi", id_,
            {{QStringLiteral("TipoMov"), QStringLiteral("1 load or -1 unload"), Value(Carico)},
                {QStringLiteral("ID_Fornitore"), QStringLiteral("the supplier chosen"), Value(fornitore_)},
                {QStringLiteral("ID_Scheda"), QStringLiteral("no job card"), Value(0)}});
        for (int i = 0; i < 2; ++i) {
            // The line starts with its document's key alone and is filled afterwards. Its article
            // code must equal the registry's, or the description would be missing from the print.
            const long long riga
                = db().insertGetId(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi) Values (?)"), {Value(id_)});
            pieni("TRicambiMovim", riga,
                {{QStringLiteral("ID_PezziCarichi"), QStringLiteral("the document's key"), Value(id_)},
                    {QStringLiteral("CodiceArticolo"), QStringLiteral("the article's code"), Value(codice)},
                    {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(Carico)},
                    {QStringLiteral("Prezzo"), QStringLiteral("the line's amount must fit an amount"), Value(1.0)}});
        }
        codice_ = codice;
    }
    QStringList tagliati(const report::Document& d)
    {
        // The counter gives each print a file of its own, intera1.pdf, then intera2.pdf, as one
        // test may compose two.
        return test::testiTagliati(d, dir_.filePath(QStringLiteral("intera%1.pdf").arg(++stampe_)));
    }
    long long id_ = 0;
    QString codice_;
    int stampe_ = 0;
};

// The document prints its supplier's name and its note whole, however long: the header takes
// their lines; a line's description takes lines too, its numbers have their room. Only a
// 30-character article code is more than its column holds.
TEST_P(StampeIntere, AFullSizeDocumentPrintsItsHeaderAndLinesWhole)
{
    const QStringList t = tagliati(componiDocumento(db(), id_));
    // The sets are compared for equality: the test fails when a further field is cut, and also
    // when this one no longer is.
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldCodArt"})) << t.join(u'\n').toStdString();
}

// The movement lists keep a line a movement: their text columns and the amounts and quantities
// past a few digits cut what they cannot hold, the headings and the totals show whole.
TEST_P(StampeIntere, TheMovementListsCutOnlyTheirOneLineColumns)
{
    // Filtering by the article also brings in the line with the resulting quantity, so that total
    // is checked at full size too.
    const QStringList m = tagliati(componiMovimentazioni(db(), avvisi_, selezione(codice_)));
    EXPECT_EQ(test::controlliTagliati(m),
        (std::set<std::string>{
            "fldAliqIva", "fldAnnotazioni", "fldCodArt", "fldNomeArticolo", "fldNomeFornitore", "fldNumDoc", "fldQta"}))
        << m.join(u'\n').toStdString();
    const QStringList r = tagliati(componiRiepilogo(db(), avvisi_, selezione()));
    // The summary has no article or quantity columns, hence the shorter set. The document's total
    // is not in it, so it must fit even at full size.
    EXPECT_EQ(test::controlliTagliati(r), (std::set<std::string>{"fldAnnotazioni", "fldNomeFornitore", "fldNumDoc"}))
        << r.join(u'\n').toStdString();
}

// GoogleTest instantiates by fixture name, so the derived fixture needs its own line beside the
// base's.
INSTANTIATE_TEST_SUITE_P(Motori, StampeIntere, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

INSTANTIATE_TEST_SUITE_P(Motori, StampeMovimenti, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
