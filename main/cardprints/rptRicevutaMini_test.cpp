/*
 * Prints test cards on the small receipt and checks the resulting page, once per database engine.
 * Each test writes a card, hands its id to stampa and reads the document back in one of two ways:
 * the texts through pagine, the ticked boxes through spunte. ultimoPdf is read after pagine has
 * been given the document.
 */
#include "main/cardprints/StampeDiProva.h"
#include "main/cardprints/rptRicevutaMini.h"

using namespace fx;
using namespace fx::joblist;

namespace {

class SmallReceipt : public test::StampeDiProva {
protected:
    report::Document stampa(long long id, int copie = 2)
    {
        rptRicevutaMini r(db());
        r.setScheda(id, copie);
        return r.run();
    }
    // The check marks drawn in the page: two crossing lines per ticked box.
    static int spunte(const report::Page& p)
    {
        // A tick counts as two lines of width 20, so the matches are halved: four such lines are
        // two ticks. Any other line drawn at that width would upset the count.
        return int(std::count_if(p.items.begin(), p.items.end(), [](const report::PageItem& i) {
            return i.kind == report::PageItem::Kind::Line && i.lineWidth == 20;
        })) / 2;
    }
};

TEST_P(SmallReceipt, TwoCopiesOnOneLandscapePage)
{
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2'");
    const long long id = schedaCompleta(QStringLiteral("isInGaranzia, RipaPagamento"), QStringLiteral("True, False"));
    const report::Document doc = stampa(id);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(spunte(doc.pages[0]), 2); // the warranty box of each copy
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(report::test::pdfPageSize(ultimoPdf()), "842 x 595 pts");
    // Two copies share the page, so each text has to occur exactly twice; a text missing from one
    // copy gives 1 and fails.
    for (const char* atteso : {"Riparazioni Po - Via Po 2", "Scheda N. 42", "Cliente/Committente", "Mario Rossi", "Via Roma 1",
             "Torino", "3331234567", "Apparecchio consegnato", "Data ingresso:", "05/03/2024", "Smartphone", "Nokia Lumia 800",
             "SN123", "Non si accende", "Riparazione in garanzia", "Riparazione a pagamento"})
        EXPECT_EQ(p[0].count(QString::fromUtf8(atteso)), 2) << atteso;
    // The landline, costs and signatures are not on the small receipt.
    for (const char* assente : {"011555666", "1.250,50", "Firma", "fld"})
        EXPECT_FALSE(p[0].contains(QString::fromUtf8(assente))) << assente;
}

TEST_P(SmallReceipt, RepairKindBoxesAreSetIndependently)
{
    // Null has to leave a box as empty as False does, and neither box may affect the other.
    const struct {
        const char* valori;
        int spunte;
    } casi[] = {{"True, True", 2}, {"False, False", 0}, {"Null, True", 1}, {"True, Null", 1}};
    for (const auto& c : casi) {
        const long long id = schedaCompleta(QStringLiteral("isInGaranzia, RipaPagamento"), QString::fromLatin1(c.valori));
        EXPECT_EQ(spunte(stampa(id, 1).pages[0]), c.spunte) << c.valori;
    }
}

TEST_P(SmallReceipt, CardWithoutCustomerBrandOrTypePrintsEmptyFields)
{
    // This test adds no rows for customer 12345 or brand 99, and the card gives no type, so the
    // receipt has to cope with codes that lead nowhere.
    const long long id = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, ID_Cliente, Cod_Marca) "
                                                         "Values (8, 'X1', 12345, 99)"));
    const QString t = pagine(stampa(id, 1))[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Scheda N. 8")));
    EXPECT_TRUE(t.contains(QStringLiteral("Marca e modello:")));
    EXPECT_TRUE(t.contains(QStringLiteral("X1")));
    for (const char* segnaposto : {"fld", "lblIndirizzoTel", "Scheda N.\n"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(segnaposto))) << segnaposto;
}

INSTANTIATE_TEST_SUITE_P(Engines, SmallReceipt, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
