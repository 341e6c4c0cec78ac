// The printed cards with every column at its full size by the schema description (texts at
// their columns' length, a card number of nine digits, amounts at their edge), printed to PDF
// and read back: a text is cut only where its box is fixed by the layout and the paper gives it
// no more room.
#include "main/cardprints/SchedaStampata.h"
#include "main/cardprints/StampeDiProva.h"
#include "main/cardprints/rptEtichetta.h"
#include "main/cardprints/rptRicevutaMini.h"
#include "main/cardprints/rptSchedaAssistenza.h"
#include "testsupport/StampeTagliate.h"

#include <QFontMetricsF>
#include <set>

using namespace fx;
using namespace fx::joblist;

namespace {

class StampeIntere : public test::StampeDiProva {
protected:
    QStringList tagliati(const report::Document& doc)
    {
        return test::testiTagliati(doc, dir_.filePath(QStringLiteral("intera%1.pdf").arg(++stampe_)));
    }
    int stampe_ = 0;
};

// An ordinary card (an estimate in the thousands among its values) prints every text whole.
TEST_P(StampeIntere, AnOrdinaryCardPrintsEveryTextWhole)
{
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2', InfoSchedaManut = "
                    "'Condizioni del servizio', StampaCheckOnLine = True, AvvisoControllaStatoRiparazione = "
                    "'Controlla lo stato della riparazione sul nostro sito'");
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo, DataPreventivo, isInGaranzia, TipoDocAcquisto, "
                                                       "NumeroDocAcquisto, DataDocAcquisto, isEsameTecnico, NonConformita"),
        QStringLiteral("1250.5, #2024-03-06#, True, 'F', 'A12', #2024-01-15#, True, 'Vetro rotto'"));
    for (const VarianteScheda v : {VarianteScheda::Principale, VarianteScheda::Vista}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 2);
        const QStringList t = tagliati(r.run());
        EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
    }
    rptRicevutaMini m(db());
    m.setScheda(id, 2);
    const QStringList t = tagliati(m.run());
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

// The largest amounts a shop types in the card's four amount fields print at the sheet's
// small body, each drawn clear of the caption after it («Acconto:», «del»).
TEST_P(StampeIntere, AmountsOfMillionsPrintClearOfTheNextCaption)
{
    const long long id = schedaCompleta(
        QStringLiteral("CostoSubito, CostoPreventivo, DataPreventivo"), QStringLiteral("9999999.99, 9999999.99, #2024-03-06#"));
    database().exec(QStringLiteral("Update TApparecchi Set CostoAddebitato = 9999999.99, AccontoRiparazione = 9999999.99 "
                                   "Where ID = %1")
                        .arg(id));
    for (const VarianteScheda v : {VarianteScheda::Principale, VarianteScheda::Vista}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 1);
        const report::Document doc = r.run();
        const QStringList t = tagliati(doc);
        EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
        ASSERT_EQ(doc.pageCount(), 1);
        std::set<std::string> importi;
        for (const report::PageItem& item : doc.pages[0].items)
            if (item.text.endsWith(QStringLiteral("9.999.999,99"))) {
                importi.insert(item.control.toStdString());
                EXPECT_EQ(item.font.size, 7) << item.control.toStdString();
            }
        EXPECT_EQ(importi, (std::set<std::string>{"fldAccontoRiparazione", "fldCostoAddebitato", "fldCostoPreventivo"}));
    }
}

// At its full size a card is cut only in the boxes the half-A4 band fixes: one line for a
// name, two or three for a description. An amount of eleven digits takes a smaller body and
// prints whole; the card number's titles, the dates and the flags show whole; no text is
// drawn over another.
TEST_P(StampeIntere, AFullSizeCardIsCutOnlyInTheBoxesTheLayoutFixes)
{
    const long long id = schedaPiena();
    const std::set<std::string> fissi{"fldAccessoriConsegnati", "fldCitta", "fldClienteCommittente", "fldDescrizioneRiparazione",
        "fldDocAcquisto", "fldEmail", "fldIndirizzo", "fldMarcaModello", "fldNomeCognome", "fldNonConformita", "fldNoteStampa",
        "fldNumeroSeriale", "fldStatoGenerale", "fldTecnicoRiparatore", "fldTelefono", "fldTipoApparecchio", "lblIndirizzoTel",
        // The notice: the main program's setting, the opener's sentence with the site's address.
        "lblControllaStatoRiparazioneSito"};
    for (const VarianteScheda v : {VarianteScheda::Principale, VarianteScheda::Vista}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 2);
        const report::Document doc = r.run();
        const QStringList t = tagliati(doc);
        EXPECT_EQ(test::controlliTagliati(t), fissi) << t.join(u'\n').toStdString();
        // The eleven-digit amounts in a smaller body, on the baseline of their row's caption.
        ASSERT_FALSE(doc.pages.empty());
        const auto voce = [&](const char* nome) -> const report::PageItem* {
            for (const report::PageItem& i : doc.pages[0].items)
                if (i.control == QLatin1String(nome))
                    return &i;
            return nullptr;
        };
        const auto base
            = [](const report::PageItem& i) { return i.rect.top() + QFontMetricsF(report::makeFont(i.font)).ascent(); };
        for (const auto& [importo, didascalia] :
            {std::pair{"fldCostoAddebitato", "Label23"}, std::pair{"fldCostoPreventivo", "Label25"}}) {
            const report::PageItem* a = voce(importo);
            const report::PageItem* d = voce(didascalia);
            ASSERT_TRUE(a && d) << importo;
            EXPECT_LT(a->font.size, d->font.size) << importo;
            EXPECT_NEAR(base(*a), base(*d), 1.0) << importo;
        }
    }
}

// The small receipt at its full size: its "Scheda N." title keeps a nine-digit card number on
// both copies; a defect, a brand and model and the shop's address are cut in its fixed boxes,
// as on the job sheet.
TEST_P(StampeIntere, TheSmallReceiptShowsANineDigitCardNumberWhole)
{
    const long long id = schedaPiena();
    rptRicevutaMini m(db());
    m.setScheda(id, 2);
    const report::Document doc = m.run();
    const QStringList t = tagliati(doc);
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"fldDifettoSegnalato", "fldMarcaModello", "lblIndirizzoTel"}))
        << t.join(u'\n').toStdString();
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 1);
    // The text read back puts the title's first word on a line of its own beside the
    // heading: the number is whole on each copy.
    EXPECT_EQ(p[0].count(QStringLiteral("N. 999999999")), 2) << p[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StampeIntere, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
