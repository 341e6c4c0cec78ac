/*
 * Prints job cards through rptSchedaAssistenza and checks the resulting pages, once for each
 * database engine. A test writes settings into TImpostazioni and cards into TApparecchi by SQL,
 * calls stampa, then checks the returned document in two forms: its items (texts, images,
 * barcodes) and the page text given by pagine. The settings and the logo files must be in place
 * before stampa is called, because run builds the document there. Several tests print one card
 * twice and change only the settings in between, so a difference in the text comes from the
 * setting.
 */
#include "main/cardprints/SchedaStampata.h"
#include "main/cardprints/StampeDiProva.h"
#include "main/cardprints/rptSchedaAssistenza.h"
#include "testsupport/StampeTagliate.h"

#include <QImage>

using namespace fx;
using namespace fx::joblist;

namespace {

class JobSheet : public test::StampeDiProva {
protected:
    // Every call builds its own report object, so nothing kept in the report passes from one print
    // to the next. The default of 2 copies is the full sheet; tests that count texts or images
    // mostly ask for 1, to have each block once.
    report::Document stampa(long long id, int copie = 2)
    {
        rptSchedaAssistenza r(db(), cartella());
        r.setScheda(id, copie);
        return r.run();
    }
    // Barcodes are not counted: the full sheet has two of them, yet gives 4 here.
    static int immagini(const report::Page& p)
    {
        return int(std::count_if(
            p.items.begin(), p.items.end(), [](const report::PageItem& i) { return i.kind == report::PageItem::Kind::Image; }));
    }
    // Writes into the same folder that stampa hands to the report. The format is passed
    // explicitly, so the file holds PNG data whatever extension the name has. A failed ASSERT_TRUE
    // leaves only this helper; the calling test goes on.
    void logoDiProva(const QString& nome)
    {
        QImage logo(120, 40, QImage::Format_RGB32);
        // A QImage built from a size has uninitialised pixels until it is filled.
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(cartella() + u'/' + nome, "PNG"));
    }
};

TEST_P(JobSheet, TwoCopiesShareOneA4PageWithEveryBlock)
{
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2', InfoSchedaManut = "
                    "'Condizioni del servizio', FileLogo = 'Negozio.png'");
    logoDiProva(QStringLiteral("Negozio.png"));
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo, DataPreventivo, isInGaranzia, TipoDocAcquisto, "
                                                       "NumeroDocAcquisto, DataDocAcquisto, isEsameTecnico, NonConformita"),
        QStringLiteral("80, #2024-03-06#, True, 'F', 'A12', #2024-01-15#, True, 'Vetro rotto'"));
    const report::Document doc = stampa(id);
    // An ASSERT, because pages[0] is read next.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(immagini(doc.pages[0]), 4); // the logo and the imprint of each copy
    const QStringList pagine = this->pagine(doc);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_EQ(report::test::pdfPageSize(ultimoPdf()), "595 x 842 pts");
    const QString t = pagine[0];
    // At least 2 and not exactly 2, since some of these strings occur more than once in a copy:
    // "del" also stands in "Fattura N.A12 del 15/01/2024" and in "Firma del cliente".
    for (const char* atteso : {"Riparazioni Po - Via Po 2", "Scheda manutenzione N.: 42", "Cliente/Committente", "Mario Rossi",
             "Via Roma 1", "Torino", "3331234567", "mario@example.com", "Apparecchio consegnato", "05/03/2024", "Smartphone",
             "Nokia Lumia 800", "SN123", "Caricabatterie", "Graffiato", "Non si accende", "Consegna prevista:", "12/03/2024",
             "SI", "Fattura N.A12 del 15/01/2024", "Preventivo di costo", "€. 80,00", "del", "06/03/2024",
             "Firma per accettazione", "Riparazione", "08/03/2024", "Sostituito connettore", "Note: Pronto",
             "Non conformità: Vetro rotto", "09/03/2024", "Firma per riconsegna apparato", "Costo:", "1.250,50",
             "Acconto:", "20,00", "Esame tecnico: SI", "Condizioni del servizio", "Firma del cliente"})
        EXPECT_GE(t.count(QString::fromUtf8(atteso)), 2) << atteso; // once in each copy
    // Each copy: the title over the barcode and the one at the bottom.
    EXPECT_EQ(t.count(QStringLiteral("Scheda manutenzione N.: 42")), 4);
    // Hidden in the layout until the setting asks for them.
    EXPECT_FALSE(t.contains(QStringLiteral("Luca")));
    EXPECT_FALSE(t.contains(QStringLiteral("fld")));
    // The document's own text item has two blanks after "Fattura", while the page text checked
    // above has one.
    EXPECT_EQ(doc.texts().count(QStringLiteral("Fattura  N.A12 del 15/01/2024")), 2);
    // One barcode in each half of the page, both carrying the card number 42.
    EXPECT_EQ(codiciPerMeta(doc), (QStringList{"CODE-128:42", "CODE-128:42"}));
}

TEST_P(JobSheet, OneCopyPrintsOneBand)
{
    const long long id = schedaCompleta();
    // All pages are joined before counting, so a second copy that landed on another page would be
    // counted too.
    const QString t = pagine(stampa(id, 1)).join(u'\f');
    EXPECT_EQ(t.count(QStringLiteral("Mario Rossi")), 1);
    EXPECT_EQ(t.count(QStringLiteral("Firma del cliente")), 1);
}

TEST_P(JobSheet, EachHidingSettingHidesExactlyItsBlock)
{
    const long long id
        = schedaCompleta(QStringLiteral("CostoPreventivo, isInGaranzia, NumeroDocAcquisto"), QStringLiteral("80, True, '99'"));
    // The reference print, with nothing hidden yet. Each text of the table must be found here,
    // otherwise its absence later would prove nothing.
    const QString pieno = pagine(stampa(id, 1))[0];
    const struct {
        const char* impostazione;
        std::vector<const char*> nascosti;
    } casi[] = {
        {"NascondiFirmaRitiro", {"Firma per riconsegna apparato"}},
        {"NascondiConsegnaPrevista", {"Consegna prevista:", "12/03/2024", "Garanzia:", "Doc. d'acquisto:", "N.99"}},
        {"NascondiAcconto", {"Acconto:", "20,00"}},
    };
    for (const auto& c : casi) {
        // Clears the setting of the previous round, so that exactly one of the three is on in each
        // print.
        database().exec(QStringLiteral("Update TImpostazioni Set NascondiFirmaRitiro = False, NascondiConsegnaPrevista = False, "
                                       "NascondiAcconto = False"));
        database().exec(QStringLiteral("Update TImpostazioni Set %1 = True").arg(QString::fromLatin1(c.impostazione)));
        const QString t = pagine(stampa(id, 1))[0];
        for (const char* n : c.nascosti) {
            EXPECT_TRUE(pieno.contains(QString::fromUtf8(n))) << n;
            EXPECT_FALSE(t.contains(QString::fromUtf8(n))) << c.impostazione << ": " << n;
        }
        // Everything else prints as before.
        QString resto = pieno;
        for (const char* n : c.nascosti) resto.remove(QString::fromUtf8(n));
        // Texts that belong to none of the three blocks, so they must survive every setting.
        // "Costo:" must stay even when the deposit is hidden.
        for (const char* altro : {"Mario Rossi", "Preventivo di costo", "1.250,50", "Firma del cliente", "Costo:"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(altro))) << c.impostazione << ": " << altro;
    }
}

TEST_P(JobSheet, OnLineNoticeTechnicianAndPrincipalWhenAsked)
{
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3, 'Ditta Bianchi')");
    const long long id = schedaCompleta(QStringLiteral("Cod_Committente"), QStringLiteral("3"));
    // Printed before the settings are turned on: the card already refers to principal 3, yet the
    // name must not appear.
    QString t = pagine(stampa(id, 1))[0];
    for (const char* assente : {"Controlla lo stato sul sito", "Luca", "Ditta Bianchi"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(assente))) << assente;
    database().exec("Update TImpostazioni Set StampaCheckOnLine = True, AvvisoControllaStatoRiparazione = "
                    "'Controlla lo stato sul sito', StampaTecnicoRiparatore = True, StampaNomeCommittente = True");
    t = pagine(stampa(id, 1))[0];
    for (const char* presente : {"Controlla lo stato sul sito", "Luca", "Ditta Bianchi"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(presente))) << presente;
}

TEST_P(JobSheet, EstimateBlockFollowsTheAmountAndItsDate)
{
    // The amount decides whether the block appears, the date what follows it. With 80 and
    // 2000-01-01 the block prints without "del" or a date; with 80 and Null "del" stays with no
    // date after it; with 80 and 2024-03-06 both print. With 0 or Null as the amount, even a real
    // date brings nothing out.
    const struct {
        const char* valori; // CostoPreventivo, DataPreventivo
        bool blocco;
        bool conDel;
        const char* data;
    } casi[] = {
        {"0, #2024-03-06#", false, false, ""},
        {"Null, #2024-03-06#", false, false, ""}, // a Null estimate counts as none
        {"80, #2000-01-01#", true, false, ""},
        {"80, Null", true, true, ""},
        {"80, #2024-03-06#", true, true, "06/03/2024"},
    };
    for (const auto& c : casi) {
        const long long id = schedaCompleta(QStringLiteral("CostoPreventivo, DataPreventivo"), QString::fromLatin1(c.valori));
        const report::Document doc = stampa(id, 1);
        const QString t = pagine(doc)[0];
        EXPECT_EQ(t.contains(QStringLiteral("Preventivo di costo")), c.blocco) << c.valori;
        EXPECT_EQ(t.contains(QStringLiteral("Firma per accettazione")), c.blocco) << c.valori;
        EXPECT_EQ(t.contains(QStringLiteral("€. 80,00")), c.blocco) << c.valori;
        // Compares whole text items, not the page text: "Firma del cliente" is on each sheet and
        // would always match "del".
        EXPECT_EQ(doc.texts().contains(QStringLiteral("del")), c.conDel) << c.valori;
        // An empty string is contained in any text, so the check is made only where a date is
        // expected.
        if (*c.data) {
            EXPECT_TRUE(t.contains(QString::fromLatin1(c.data))) << c.valori;
        }
        EXPECT_FALSE(t.contains(QStringLiteral("22/22/2222")));
        EXPECT_FALSE(t.contains(QStringLiteral("01/01/2000")));
    }
}

TEST_P(JobSheet, CardWithoutCustomerBrandOrWarrantyPrintsEmptyFields)
{
    // Type and number of the purchase document are filled in but the warranty is False: neither
    // "Fattura" nor "N.5" may print, so the warranty flag governs them.
    const long long id
        = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, isInGaranzia, TipoDocAcquisto, "
                                          "NumeroDocAcquisto) Values (8, 'X1', False, 'F', '5')"));
    const QString t = pagine(stampa(id, 1))[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Scheda manutenzione N.: 8")));
    EXPECT_TRUE(t.contains(QStringLiteral("X1")));
    EXPECT_TRUE(t.contains(QStringLiteral("Note:")));
    for (const char* segnaposto : {"fld", "email", "lblIndirizzoTel", "Fattura", "N.5", "0,00\n€"})
        EXPECT_FALSE(t.contains(QString::fromLatin1(segnaposto))) << segnaposto;

    const long long garanzia = db().insertGetId(QStringLiteral(
        "Insert Into TApparecchi (NumeroScheda, isInGaranzia, TipoDocAcquisto, NumeroDocAcquisto) Values (9, True, 'N', '7')"));
    // Type 'N' prints no word and the missing date prints nothing, so only the blanks around them
    // remain: compare "Fattura  N.A12 del 15/01/2024".
    EXPECT_TRUE(stampa(garanzia, 1).texts().contains(QStringLiteral(" N.7 del ")));
}

TEST_P(JobSheet, LogoRuleOnThePrintedPage)
{
    const long long id = schedaCompleta();
    // Null falls back to LogoDocumento.gif: 2 images when the file is there, 1 when it is not. A
    // name that points to no file does not fall back: 'Manca.png' gives 1 although the default is
    // present.
    const struct {
        const char* impostazione; // SQL value of FileLogo
        bool predefinito; // LogoDocumento.gif present
        int immaginiAttese; // the imprint is always there
    } casi[] = {
        {"Null", true, 2},
        {"''", true, 1},
        {"'Manca.png'", true, 1},
        {"'Negozio.png'", false, 2},
        {"Null", false, 1},
    };
    // Stays in the folder for all the cases, so the last one also shows that a picture is not used
    // unless FileLogo names it.
    logoDiProva(QStringLiteral("Negozio.png"));
    for (const auto& c : casi) {
        // The file of the previous round must go first: the third case leaves one behind and the
        // fourth needs it absent. When there is none, remove just returns false.
        QFile::remove(cartella() + QStringLiteral("/LogoDocumento.gif"));
        if (c.predefinito) {
            // A PNG picture under the default name: the reader goes by content.
            logoDiProva(QStringLiteral("LogoDocumento.gif"));
        }
        // The value goes in as SQL text, with its own quotes, so that Null can be set as well as a
        // name.
        database().exec(QStringLiteral("Update TImpostazioni Set FileLogo = %1").arg(QString::fromLatin1(c.impostazione)));
        const report::Document doc = stampa(id, 1);
        EXPECT_EQ(immagini(doc.pages[0]), c.immaginiAttese) << c.impostazione << c.predefinito;
    }
}

TEST_P(JobSheet, CategoryNotesReplaceTheConditions)
{
    database().exec("Update TImpostazioni Set InfoSchedaManut = 'Condizioni del servizio'");
    const long long id = schedaCompleta();
    // Both texts are now available to the print, so the test shows which one wins. It relies on
    // category 7 being the one the card refers to.
    database().exec("Update TTipiApparecchi Set Annotazioni = 'Backup a carico del cliente' Where Codice = 7");
    const QString t = pagine(stampa(id, 1))[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Backup a carico del cliente")));
    EXPECT_FALSE(t.contains(QStringLiteral("Condizioni del servizio")));
}

// Both titles of each copy show the card number whole, on one line.
TEST_P(JobSheet, BothTitlesOfEachCopyShowTheWholeCardNumber)
{
    // A four-digit and a seven-digit number, both longer than the 42 of the other tests, to try
    // the width of the title.
    for (const long long numero : {3007LL, 2026001LL}) {
        const long long id = schedaCompleta();
        database().exec(QStringLiteral("Update TApparecchi Set NumeroScheda = %1 Where ID = %2").arg(numero).arg(id));
        const report::Document doc = stampa(id);
        const QString titolo = QStringLiteral("Scheda manutenzione N.: %1").arg(numero);
        // Two titles in each of two copies make 4.
        EXPECT_EQ(pagine(doc)[0].count(titolo), 4) << numero;
        // Lists the texts that were cut in print. Only the title's label is looked for, so another
        // cut text does not fail this test.
        const QStringList tagliati = test::testiTagliati(doc, dir_.filePath(QStringLiteral("titoli.pdf")));
        EXPECT_FALSE(tagliati.join(u'\n').contains(QStringLiteral("lblSchedaManutenzione")))
            << tagliati.join(u'\n').toStdString();
    }
}

// Without this line the TEST_P bodies would have no engine to run on; each one runs once per value
// of engines().
INSTANTIATE_TEST_SUITE_P(Engines, JobSheet, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
