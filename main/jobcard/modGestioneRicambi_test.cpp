/*
 * Exercises the spare-parts grid of a job card, from typed cells to stored stock movements,
 * against a test database. The plain grid tests need no database, while the fixture tests run once
 * per database engine. Most of them type into a grid through the after-edit rules, with scripted
 * answers standing in for the operator, then save a card and read the tables back with SQL or load
 * them into a second grid. The grid's modified flag links typing and saving: edits set it, a
 * successful save clears it, and a failed save must leave it set so that the lines are written
 * next time. The last tests cover the numbering of unload documents, under concurrent saves and
 * through its index.
 */
#include "main/jobcard/modGestioneRicambi.h"

#include "main/jobcard/SchedaCore.h"

#include "platform/schema/Schema.h"
#include "platform/types/ComError.h"
#include "shared/LogComandi.h"
#include "testsupport/SchemaTest.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::jobcard;

namespace {

// A fixed day, so that the dates written by a save can be compared without depending on the clock.
const QDate Oggi(2026, 3, 10);

// The operator's answers, recorded.
struct Operatore {
    std::vector<bool> si; // answers to the quick-insert question, in turn
    std::vector<QString> codici; // answers to the input box, in turn
    int domande = 0;
    std::vector<QString> predefiniti; // the input box's default texts
    int dateErrate = 0;

    // The three callbacks capture this object's address, so it must outlive the call that receives
    // them. Resetting it with op = {} between edits is fine, because the address stays the same.
    modGestioneRicambi::Domande domandeDi()
    {
        // Answers are used up in order. Once they run out the reply is no and domande stops
        // counting, so a test that expects two questions must script two answers.
        return {[this] { return domande < int(si.size()) && si[std::size_t(domande++)]; },
            [this](const QString& predefinito) {
                // The default text is recorded before the answer is looked up, so the size after
                // the push gives the index of the current answer. With no answer left, the box
                // returns an empty text.
                predefiniti.push_back(predefinito);
                return predefiniti.size() <= codici.size() ? codici[predefiniti.size() - 1] : QString();
            },
            [this] { ++dateErrate; }};
    }
};

// Holds one grid, one scripted operator and a database seeded with two articles. The helpers type
// cells, save the grid as part of a card and query the stock.
class SpareParts : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before db() is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(log_.isValid());
        shared::impostaCartellaProgramma(log_.path());
        // The two articles overlap on purpose: DSP01X is the barcode of BAT02 and begins with the
        // code of the other article. Prices are net, so every price the grid shows has the 22%
        // added.
        db().execute("Insert Into TPezziSchedario (Codice, CodBarre, Descrizione, PrzList1, PrzList2, AliqIvaVendita) "
                     "Values ('DSP01', '8001234', 'Display iPhone', 10, 20, 22)");
        db().execute("Insert Into TPezziSchedario (Codice, CodBarre, Descrizione, PrzList1, AliqIvaVendita) "
                     "Values ('BAT02', 'DSP01X', 'Batteria', 8.21, 22)");
    }

    // Types a text into a cell and runs the after-edit rules.
    void digita(int riga, int col, const QString& testo)
    {
        // setTesto only stores the text. Normalising, lookup, totals and cursor moves come from
        // ValidaCellaRicambi, so tests that call setTesto alone skip all of them.
        m.setTesto(riga, col, testo);
        m.ValidaCellaRicambi(db(), riga, col, op.domandeDi());
    }
    // A line: the code, then the quantity and the price as the operator types them.
    void riga(int r, const QString& codice, const QString& qta = {}, const QString& prezzo = {})
    {
        // The code must go first: its lookup fills in quantity 1 and the list price, which would
        // overwrite values typed earlier.
        digita(r, ColCodice, codice);
        if (!qta.isEmpty())
            digita(r, ColQta, qta);
        if (!prezzo.isEmpty())
            digita(r, ColPrezzo, prezzo);
    }
    DatiScheda nuova() { return nuovaScheda(db(), leggiImpostazioni(db()), QStringLiteral("Mario"), Oggi); }
    // Copies the grid's lines into the card and saves it, with an optional hook that is called at
    // the steps of the save. The card is passed by reference and carries its idScheda afterwards,
    // so saving the same d again updates that card instead of creating another.
    EsitoSalvataggio salva(DatiScheda& d, std::function<void(Passo)> passo = {})
    {
        d.ricambi = m.daSalvare();
        SalvataggioScheda s(db(), {}, QStringLiteral("Mario"));
        s.setPasso(std::move(passo));
        const EsitoSalvataggio e = s.salva(d, false, Oggi);
        // The flag is cleared only on success. After a failure the lines still count as modified,
        // and the next save writes them.
        if (e.riuscito)
            m.blnRicambiModificati = false;
        return e;
    }
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }
    long long giacenza(const QString& codice)
    {
        // EU is the sign of a movement, 1 for a load and -1 for an unload, so the sum of Qta * EU
        // is the stock on hand. A load of 10 and unloads of 3 and 1 give 6.
        return db().scalar("Select Sum(Qta * EU) From TRicambiMovim Where CodiceArticolo = '" + codice + "'").toInt();
    }

    modGestioneRicambi m;
    Operatore op;
    QTemporaryDir log_;
};

TEST(SparePartsGrid, LayoutAndEditLimits)
{
    modGestioneRicambi m;
    // The count includes row 0, which holds the headings, so lines can go in rows 1 to 49.
    EXPECT_EQ(m.righe(), 50);
    EXPECT_EQ(m.testo(0, ColCodice), "Cod. Art.");
    EXPECT_EQ(m.testo(0, ColQta), "Q.tà");
    EXPECT_EQ(m.testo(0, ColIva), "");
    EXPECT_EQ(m.testo(0, ColRifData), "Rif. Data");
    // "0" is the text before any total has been worked out; a calculated total of zero reads
    // "0,00".
    EXPECT_EQ(m.totale(), "0");
    EXPECT_EQ(m.listino(), 1);
    EXPECT_DOUBLE_EQ(layoutRicambi()[ColDescrizione].quota, 0.39);

    struct Caso {
        int col;
        bool annullato;
        int lunghezza;
    };
    for (const Caso& c :
        {Caso{ColCodice, false, 20}, Caso{ColDescrizione, true, 0}, Caso{ColQta, false, 7}, Caso{ColPrezzo, false, 7},
            Caso{ColIva, false, 0}, Caso{ColTotale, true, 0}, Caso{ColRifDoc, false, 20}, Caso{ColRifData, false, 10}}) {
        bool annulla = false;
        int lunghezza = 0;
        modGestioneRicambi::ControllaEditCella(1, c.col, annulla, lunghezza);
        EXPECT_EQ(annulla, c.annullato) << c.col;
        EXPECT_EQ(lunghezza, c.lunghezza) << c.col;
    }
}

TEST(SparePartsGrid, PriceListFromItsBox)
{
    modGestioneRicambi m;
    // Surrounding spaces are ignored and whole numbers from 1 to 5 are accepted. The order
    // matters: " 5 " comes just before "0", which shows that a refused text goes back to list 1
    // and does not keep the previous choice.
    for (const auto& [testo, listino] : {std::pair{"3", 3}, std::pair{" 5 ", 5}, std::pair{"0", 1}, std::pair{"6", 1},
             std::pair{"due", 1}, std::pair{"2,5", 1}}) {
        m.ImpostaListino(QString::fromUtf8(testo));
        EXPECT_EQ(m.listino(), listino) << testo;
    }
}

TEST(SparePartsGrid, NetAndGrossPricesToFourDecimals)
{
    // The worked example: 12,20 at 22% is 10 net.
    EXPECT_EQ(prezzoNetto(Currency::fromRaw(122000), 22), Currency::fromUnits(10));
    // Four decimals are needed for the gross price to come back to the cent. 10,01 at 22% is
    // 8,2049 net, and 8,2049 x 1,22 = 10,009978, shown as 10,01. With a net of 8,20 the way back
    // would give 10,004, a cent less.
    for (const char* lordo : {"10.01", "12.2", "0.01", "99.99", "1234.57", "3.33"})
        for (double aliquota : {22.0, 10.0, 4.0, 0.0}) {
            const Currency g = *Currency::parse(QString::fromLatin1(lordo));
            EXPECT_EQ(prezzoIvato(prezzoNetto(g, aliquota), aliquota), g) << lordo << " " << aliquota;
        }
    EXPECT_EQ(prezzoNetto(*Currency::parse("10.01"), 22), *Currency::parse("8.2049"));
}

TEST_P(SpareParts, TypedCodeOrBarcodeFillsTheRow)
{
    // Typed in lower case to show that the code is put in capitals. The net list price of 10
    // becomes 12,20 with the 22% added.
    digita(1, ColCodice, "dsp01");
    EXPECT_EQ(m.testo(1, ColCodice), "DSP01");
    EXPECT_EQ(m.testo(1, ColDescrizione), "Display iPhone");
    EXPECT_EQ(m.testo(1, ColIva), "22,0");
    EXPECT_EQ(m.testo(1, ColPrezzo), "12,20");
    EXPECT_EQ(m.testo(1, ColQta), "1");
    EXPECT_EQ(m.testo(1, ColTotale), "12,20");
    EXPECT_EQ(m.totale(), "12,20");
    EXPECT_EQ(m.rigaCorrente(), 1);
    EXPECT_EQ(m.colCorrente(), ColQta);
    EXPECT_TRUE(m.blnRicambiModificati);

    // A scanned barcode becomes the article's code; a code that is one article's Codice and
    // another's CodBarre takes the first article.
    digita(2, ColCodice, "8001234");
    EXPECT_EQ(m.testo(2, ColCodice), "DSP01");
    // Though it starts with DSP01, this text finds BAT02 through its barcode, so the lookup
    // compares the whole text and not a prefix.
    digita(3, ColCodice, "DSP01X");
    EXPECT_EQ(m.testo(3, ColCodice), "BAT02");
    EXPECT_EQ(m.testo(3, ColPrezzo), "10,02"); // 8,21 + 1,8062 rounded to 1,81

    // Rows filled from here on take the second list: 20 net is 24,40 gross.
    m.ImpostaListino("2");
    digita(4, ColCodice, "DSP01");
    EXPECT_EQ(m.testo(4, ColPrezzo), "24,40");
    EXPECT_EQ(op.domande, 0);
}

TEST_P(SpareParts, UnknownCodeOffersTheQuickInsert)
{
    op.si = {true};
    op.codici = {"NUOVO1"};
    digita(1, ColCodice, "nuovo1");
    // The box proposes the code already in capitals, and the accepted answer serves as both the
    // code and the description of the new article.
    EXPECT_EQ(op.predefiniti, std::vector<QString>{"NUOVO1"});
    EXPECT_EQ(m.testo(1, ColCodice), "NUOVO1");
    EXPECT_EQ(m.testo(1, ColDescrizione), "NUOVO1");
    EXPECT_EQ(m.testo(1, ColQta), "1");
    EXPECT_EQ(conta("Select Count(*) From TPezziSchedario Where Codice = 'NUOVO1' and Descrizione = 'NUOVO1'"), 1);

    // Another code in the answer: that one is inserted and the question comes back for the cell's code.
    op = {};
    op.si = {true, false};
    op.codici = {"ALTRO"};
    digita(2, ColCodice, "ABC");
    // The first yes inserts ALTRO, but ABC is still unknown, so the question is asked again and
    // the second answer, no, ends the loop. The row then loses its code and is marked INESISTENTE
    // with zero quantity and price.
    EXPECT_EQ(op.domande, 2);
    EXPECT_EQ(conta("Select Count(*) From TPezziSchedario Where Codice = 'ALTRO'"), 1);
    EXPECT_EQ(m.testo(2, ColCodice), "");
    EXPECT_EQ(m.testo(2, ColDescrizione), "INESISTENTE");
    EXPECT_EQ(m.testo(2, ColQta), "0");
    EXPECT_EQ(m.testo(2, ColPrezzo), "0");

    // No, an empty answer or a refused answer: nothing is inserted.
    for (const auto& [si, codice] : {std::pair{false, ""}, std::pair{true, ""}, std::pair{true, "A'B"}}) {
        op = {};
        op.si = {si};
        op.codici = {QString::fromLatin1(codice)};
        digita(3, ColCodice, "XYZ");
        EXPECT_EQ(m.testo(3, ColDescrizione), "INESISTENTE");
        EXPECT_EQ(m.testo(3, ColCodice), "");
    }
    // The two seeded articles plus NUOVO1 and ALTRO; the three refusals above added none.
    EXPECT_EQ(conta("Select Count(*) From TPezziSchedario"), 4);
}

TEST_P(SpareParts, RefusedCodeStaysWithoutQuestion)
{
    // A code containing an apostrophe is refused before any lookup. Unlike an unknown code, it
    // stays in the cell, in capitals, and the description is left empty.
    digita(1, ColCodice, "ab'c");
    EXPECT_EQ(m.testo(1, ColCodice), "AB'C");
    EXPECT_EQ(m.testo(1, ColDescrizione), "");
    EXPECT_EQ(op.domande, 0);
    EXPECT_EQ(m.totale(), "0");
}

TEST_P(SpareParts, QuantityPriceAndDateCells)
{
    riga(1, "DSP01");
    struct Caso {
        int col;
        const char* digitato;
        const char* atteso;
    };
    // Quantities round to whole numbers with halves going to the even neighbour: 2,5 gives 2 and
    // 3,5 gives 4. Text that is not a number, or is too large like 1e300, becomes 0. Prices accept
    // a decimal point and are rewritten with a comma. Dates are read day first, a two-digit 11
    // means 2011, and the ISO form is accepted too.
    for (const Caso& c : {Caso{ColQta, "2,6", "3"}, Caso{ColQta, "2,5", "2"}, Caso{ColQta, "3,5", "4"}, Caso{ColQta, "abc", "0"},
             Caso{ColQta, "-2", "-2"}, Caso{ColQta, "1e300", "0"}, Caso{ColPrezzo, "12.5", "12,50"}, Caso{ColPrezzo, "7", "7,00"},
             Caso{ColPrezzo, "x", "0"}, Caso{ColPrezzo, "", "0"}, Caso{ColRifData, "3/2/11", "03/02/2011"},
             Caso{ColRifData, "2011-02-03", "03/02/2011"}}) {
        digita(1, c.col, QString::fromLatin1(c.digitato));
        EXPECT_EQ(m.testo(1, c.col), c.atteso) << c.digitato;
    }
    EXPECT_EQ(op.dateErrate, 0);
    // February has no 31st: the operator is warned once and the text stays as typed, ready to be
    // corrected.
    digita(1, ColRifData, "31/02/2026");
    EXPECT_EQ(op.dateErrate, 1);
    EXPECT_EQ(m.testo(1, ColRifData), "31/02/2026");
}

TEST_P(SpareParts, CursorWalksQuantityPriceAndNextCode)
{
    digita(1, ColCodice, "DSP01");
    EXPECT_EQ(std::pair(m.rigaCorrente(), m.colCorrente()), std::pair(1, int(ColQta)));
    digita(1, ColQta, "2");
    EXPECT_EQ(std::pair(m.rigaCorrente(), m.colCorrente()), std::pair(1, int(ColPrezzo)));
    digita(1, ColPrezzo, "15");
    EXPECT_EQ(std::pair(m.rigaCorrente(), m.colCorrente()), std::pair(2, int(ColCodice)));
}

TEST_P(SpareParts, TotalsFollowEveryChange)
{
    // The expected document total is 24,40 + 5,50 = 29,90.
    riga(1, "DSP01", "2"); // 2 x 12,20
    riga(2, "DSP01", "1", "5,5"); // 5,50
    EXPECT_EQ(m.testo(1, ColTotale), "24,40");
    EXPECT_EQ(m.totale(), "29,90");
    // A quantity set to 0 drops the row's total, in the row too.
    digita(1, ColQta, "0");
    EXPECT_EQ(m.testo(1, ColTotale), "0,00");
    EXPECT_EQ(m.totale(), "5,50");
    // A negative quantity stays out of the document total.
    digita(1, ColQta, "-3");
    EXPECT_EQ(m.testo(1, ColTotale), "-36,60");
    EXPECT_EQ(m.totale(), "5,50");
    // Rows without a code do not count.
    m.setTesto(5, ColQta, "9");
    m.setTesto(5, ColPrezzo, "9");
    m.CalcolaTotaleRicambi();
    EXPECT_EQ(m.totale(), "5,50");
}

TEST_P(SpareParts, GridGrowsPastItsEndAndDeletesShrinkIt)
{
    // The grid keeps spare rows below the one being edited. Row 46 still has enough of them in a
    // grid of 50, while an edit in row 47 adds three and makes 53.
    digita(46, ColRifDoc, "x");
    EXPECT_EQ(m.righe(), 50);
    digita(47, ColRifDoc, "x");
    EXPECT_EQ(m.righe(), 53);
    // A line in the very last row: the next free row is past the end, and the lookup grows the grid.
    m.setTesto(52, ColCodice, "BAT02");
    // Rows 1 to 51 have no code, yet the answer is 53: the free row is the one after the last row
    // with a code, not the first gap.
    EXPECT_EQ(m.PrimaRigaLibera(), 53);
    const long long id = db().scalar("Select ID From TPezziSchedario Where Codice = 'DSP01'").toInt();
    EXPECT_EQ(m.CercaArticolo(db(), id, op.domandeDi()), "Display iPhone");
    EXPECT_EQ(m.testo(53, ColCodice), "DSP01");
    EXPECT_EQ(m.testo(53, ColPrezzo), "12,20");
    EXPECT_GE(m.righe(), 56);

    const int prima = m.righe();
    // Cleared first, so that the check below proves the deletion itself marks the grid as
    // modified.
    m.blnRicambiModificati = false;
    m.EliminaRigaRicambi(53);
    EXPECT_EQ(m.righe(), prima - 1);
    EXPECT_TRUE(m.blnRicambiModificati);
    EXPECT_EQ(m.testo(53, ColCodice), "");
    EXPECT_EQ(m.totale(), "0,00");
    // Deleting every row leaves a free row to type into.
    while (m.righe() > 1 && m.PrimaRigaLibera() > 1) m.EliminaRigaRicambi(m.PrimaRigaLibera() - 1);
    // Goes on deleting row 1 of an already empty grid. The grid must never shrink to its heading
    // row alone, or there would be nowhere to type.
    for (int i = 0; i < 60; ++i) m.EliminaRigaRicambi(1);
    EXPECT_GT(m.righe(), 1);
    EXPECT_EQ(m.PrimaRigaLibera(), 1);
    EXPECT_EQ(m.totale(), "0,00");
}

TEST_P(SpareParts, LookupPutsTheArticleOnTheFirstFreeRow)
{
    riga(1, "BAT02");
    const long long id = db().scalar("Select ID From TPezziSchedario Where Codice = 'DSP01'").toInt();
    EXPECT_EQ(m.CercaArticolo(db(), id, op.domandeDi()), "Display iPhone");
    EXPECT_EQ(m.testo(2, ColCodice), "DSP01");
    EXPECT_EQ(m.testo(2, ColQta), "1");
    // 10,02 for BAT02 plus 12,20 for DSP01.
    EXPECT_EQ(m.totale(), "22,22");
    // An ID that matches no article returns an empty text and leaves the next free row untouched.
    EXPECT_EQ(m.CercaArticolo(db(), 999, op.domandeDi()), "");
    EXPECT_EQ(m.testo(3, ColCodice), "");
}

TEST_P(SpareParts, SavedLinesMakeOneUnloadDocumentThatReopensTheSame)
{
    // Unloads have TipoMov -1. The highest one is 7, so the new document must be number 8; the
    // load numbered 50 is there to show that loads are not counted.
    db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('7', -1)");
    db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('50', 1)");
    riga(1, "DSP01", "2", "10,01");
    digita(1, ColRifDoc, "F'123");
    digita(1, ColRifData, "03/02/2011");
    riga(2, "BAT02", "1");
    DatiScheda d = nuova();
    // The repair description becomes the document's annotation on a single line: \r\n turns into
    // one space, as does \n, and the apostrophe becomes a backtick.
    d.testi["txtDescrizioneRiparazione"] = "Cambio\r\ndisplay e l'antenna\nfine";
    const auto esito = salva(d);
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();

    const auto doc
        = database().rows("Select ID, NumDoc, TipoMov, ID_Scheda, Annotazione, TotaleDoc, DataMovim From TPezziCarichi "
                          "Where ID_Scheda <> 0");
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0][1].toString(), "8");
    EXPECT_EQ(doc[0][2].toInt(), -1);
    EXPECT_EQ(doc[0][3].toInt(), d.idScheda);
    EXPECT_EQ(doc[0][4].toString(), "Cambio display e l`antenna fine");
    // The document total is gross: 2 x 10,01 + 10,02 = 30,04. The lines below hold net prices.
    EXPECT_NEAR(doc[0][5].toDouble(), 30.04, 0.001);
    EXPECT_EQ(doc[0][6].toDateTime().date(), Oggi);
    const auto righe
        = database().rows("Select CodiceArticolo, Qta, Prezzo, AliqIva, EU, RifDocNum, RifDocData From TRicambiMovim "
                          "Where ID_PezziCarichi = "
            + QString::number(doc[0][0].toInt()) + " Order By ID");
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][0].toString(), "DSP01");
    EXPECT_EQ(righe[0][1].toInt(), 2);
    EXPECT_EQ(righe[0][2].toCurrency(), *Currency::parse("8.2049"));
    EXPECT_EQ(righe[0][4].toInt(), -1);
    EXPECT_EQ(righe[0][5].toString(), "F`123");
    EXPECT_EQ(righe[0][6].toDateTime().date(), QDate(2011, 2, 3));
    // A line without a reference date is stored with 1 January 2000, and that date shows up in the
    // cell when the card is opened again.
    EXPECT_EQ(righe[1][6].toDateTime().date(), QDate(2000, 1, 1));

    modGestioneRicambi letto;
    letto.CaricaRicambi(db(), d.idScheda);
    EXPECT_FALSE(letto.blnRicambiModificati);
    // The VAT and reference date columns are left out because they do not read back the same: the
    // lookup shows "22,0" and a reload "22,00", and an empty date returns as 01/01/2000.
    // Apostrophes are compared as backticks, the form in which they are stored.
    for (int r = 1; r <= 2; ++r)
        for (int c : {ColCodice, ColDescrizione, ColQta, ColPrezzo, ColTotale, ColRifDoc})
            EXPECT_EQ(letto.testo(r, c), m.testo(r, c).replace('\'', '`')) << r << "," << c;
    EXPECT_EQ(letto.testo(1, ColPrezzo), "10,01");
    EXPECT_EQ(letto.testo(1, ColIva), "22,00");
    EXPECT_EQ(letto.testo(1, ColRifData), "03/02/2011");
    EXPECT_EQ(letto.testo(2, ColRifData), "01/01/2000");
    EXPECT_EQ(letto.testo(3, ColCodice), "");
    EXPECT_EQ(letto.totale(), "30,04");
}

TEST_P(SpareParts, StockDropsByTheQuantitiesUsed)
{
    db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('1', 1)");
    const long long carico = db().scalar("Select Max(ID) From TPezziCarichi").toInt();
    db().execute("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, EU) Values (" + QString::number(carico)
        + ", 'DSP01', 10, 1)");
    riga(1, "DSP01", "3");
    riga(2, "DSP01", "1");
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(giacenza("DSP01"), 6);
    // The second save replaces the lines of the first. Stock is 10 - 3 - 4 = 3; if the old lines
    // had stayed it would be 10 - 4 - 7 = -1.
    digita(2, ColQta, "4");
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(giacenza("DSP01"), 3);
}

TEST_P(SpareParts, LaterSavesKeepTheNumberAndAnEmptyGridDropsTheDocument)
{
    // An existing card without lines gets its first lines: a new document with the next number.
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 0);
    db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('41', -1)");
    riga(1, "DSP01");
    ASSERT_TRUE(salva(d).riuscito);
    const QString scheda = QString::number(d.idScheda);
    EXPECT_EQ(db().scalar("Select NumDoc From TPezziCarichi Where ID_Scheda = " + scheda).toString(), "42");
    // Another unload takes 43 in the meantime, but the card's document already has a number and
    // must keep 42.
    db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('43', -1)");
    riga(2, "BAT02");
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(db().scalar("Select NumDoc From TPezziCarichi Where ID_Scheda = " + scheda).toString(), "42");
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 2);

    // Unchanged lines are not written again.
    const long long primaRiga = conta("Select Min(ID) From TRicambiMovim");
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Min(ID) From TRicambiMovim"), primaRiga);

    // Row 1 is deleted twice because the second line moves up into its place.
    m.EliminaRigaRicambi(1);
    m.EliminaRigaRicambi(1);
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi Where ID_Scheda = " + scheda), 0);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 0);
    // The documents numbered 41 and 43 do not belong to this card and must survive.
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 2);
}

TEST_P(SpareParts, NewCardWithoutLinesWritesNoDocument)
{
    DatiScheda d = nuova();
    // Deleting a blank row is enough to mark the grid as modified, so the save does reach the
    // writing of the lines, with none to write.
    m.EliminaRigaRicambi(3);
    ASSERT_TRUE(m.blnRicambiModificati);
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 0);
}

TEST_P(SpareParts, SixtyLinesSurviveASave)
{
    // Sixty lines go past the initial 50 rows, so the grid has to grow while typing and again when
    // the card is loaded. Odd rows hold DSP01 and even rows BAT02.
    for (int r = 1; r <= 60; ++r) riga(r, r % 2 ? "DSP01" : "BAT02", QString::number(r));
    ASSERT_GE(m.righe(), 63);
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 60);
    modGestioneRicambi letto;
    letto.CaricaRicambi(db(), d.idScheda);
    EXPECT_EQ(letto.PrimaRigaLibera(), 61);
    EXPECT_GE(letto.righe(), 64);
    EXPECT_EQ(letto.testo(60, ColQta), "60");
    EXPECT_EQ(letto.totale(), m.totale());
}

TEST_P(SpareParts, EveryDocumentOfTheCardIsShownAndSavedIntoTheFirst)
{
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    const QString scheda = QString::number(d.idScheda);
    // Builds by hand a card with two unload documents of one line each; the grid's own save writes
    // a single document for a card.
    for (const char* codice : {"DSP01", "BAT02"}) {
        const long long doc
            = db().insertGetId("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values ('1', -1, " + scheda + ")");
        db().execute("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU) Values ("
            + QString::number(doc) + ", '" + codice + "', 1, 10, 22, -1)");
    }
    db().insertGetId("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values ('2', -1, " + scheda + ")"); // no lines
    m.CaricaRicambi(db(), d.idScheda);
    EXPECT_EQ(m.PrimaRigaLibera(), 3);
    // Loading leaves the flag clear, and a save with a clear flag does not touch the lines, so it
    // is set here to force the rewrite.
    m.blnRicambiModificati = true;
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi Where ID_Scheda = " + scheda), 1);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 2);
    // One piece, as before the save: merging the documents neither doubles nor loses the movement.
    EXPECT_EQ(giacenza("DSP01"), -1);
}

TEST_P(SpareParts, FailureAnywhereInTheSaveLeavesTheLinesAsTheyWere)
{
    riga(1, "DSP01", "2");
    // Each round throws from the hook at a different step, up to the commit, on a new card. The
    // error must come back as a failed result, not as an exception, with the document and its
    // lines rolled back.
    for (Passo guasto : {Passo::Ricambi, Passo::Aggiornamento, Passo::Commit}) {
        DatiScheda d = nuova();
        const auto esito = salva(d, [&](Passo p) {
            if (p == guasto)
                throw db::DbError(3022, "guasto");
        });
        EXPECT_FALSE(esito.riuscito);
        EXPECT_TRUE(m.blnRicambiModificati);
        EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 0);
        EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 0);
    }
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    riga(2, "BAT02");
    // This time the card already has a saved line. The failure must bring back that line with its
    // stock of -2, and not leave the card empty or with both lines.
    const auto esito = salva(d, [](Passo p) {
        if (p == Passo::ControlloQualita)
            throw db::DbError(3260, "occupato");
    });
    EXPECT_FALSE(esito.riuscito);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 1);
    EXPECT_EQ(giacenza("DSP01"), -2);
    // The same data saves on the next try because the failed attempt left the modified flag set.
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 2);
}

TEST_P(SpareParts, ACardWithoutDatesCannotBeSavedWithLines)
{
    riga(1, "DSP01");
    RicambiScheda r = m.daSalvare();
    const long long id = db().insertGetId("Insert Into TApparecchi (NumeroScheda) Values (1)");
    // The texts are the dates offered for the document. Neither an empty text nor "x" is a date,
    // so the save throws and the transaction leaves no document behind.
    EXPECT_THROW(db().writeTransaction([&] { SalvaRicambi(db(), id, r, {"", "x", ""}); }), ComError);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 0);
    // The repair date comes first, then the intake date.
    db().writeTransaction([&] { SalvaRicambi(db(), id, r, {"05/03/2026", "01/03/2026", ""}); });
    EXPECT_EQ(db().scalar("Select DataMovim From TPezziCarichi").toDateTime().date(), QDate(2026, 3, 5));
}

// Two workstations saving cards with lines at the same moment never share a document number.
TEST_P(SpareParts, ConcurrentSavesTakeDistinctNumbers)
{
    riga(1, "DSP01");
    const RicambiScheda r = m.daSalvare();
    std::vector<std::thread> postazioni;
    std::atomic<int> errori{0};
    for (int p = 0; p < 2; ++p)
        postazioni.emplace_back([&] {
            try {
                // Each thread opens its own connection, as two workstations would. The lines in r
                // are shared, but they are const.
                auto conn = db::Connection::open(database().connectionString());
                for (int i = 0; i < 40; ++i)
                    conn->writeTransaction([&] {
                        const long long id = conn->insertGetId("Insert Into TApparecchi (NumeroScheda) Values (0)");
                        SalvaRicambi(*conn, id, r, {"", "01/03/2026", ""});
                    });
            } catch (...) {
                ++errori;
            }
        });
    for (auto& t : postazioni) t.join();
    EXPECT_EQ(errori.load(), 0);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi"), 80);
    // Two threads of 40 saves make 80 documents. With 80 distinct numbers and a highest of 80, the
    // numbers run from 1 to 80 with no repeats and no gaps.
    EXPECT_EQ(conta("Select Count(*) From (Select Distinct NumDoc From TPezziCarichi) t"), 80);
    // NumDoc is text, so the maximum needs Val: compared as text, "9" would come after "80".
    EXPECT_EQ(conta("Select Max(Val(NumDoc)) From TPezziCarichi"), 80);
}

// The next unload number as the statement before the index gave it, for numbers of every shape,
// after a delete too; loads never count.
TEST_P(SpareParts, TheNextUnloadNumberIsTheOldStatementsThroughItsIndex)
{
    // The reference: the statement both programs ran before.
    const auto ieri = [this] {
        const Value massimo = db().scalar("Select Max(Val(NumDoc)) as MaxNumDoc From TPezziCarichi Where TipoMov = -1");
        // With no number to read, numbering starts at 1. Otherwise the decimals are cut before
        // adding one, so a highest value of 2.5 gives 3.
        return massimo.isMissing() ? 1 : static_cast<long long>(massimo.toDouble()) + 1;
    };
    const auto prossimo = [this] {
        long long n = 0;
        // numeraScarico runs inside a write transaction, as it does during a save. It works the
        // number out from the rows present and reserves nothing: after a deletion the same call
        // can give a lower one.
        db().writeTransaction([&] { n = numeraScarico(db()); });
        return n;
    };
    const std::vector<std::vector<const char*>> casi = {
        {},
        {"7"},
        {"7", "12", "12bis"},
        {"3", "ABC", ""},
        {" 4 1", "-9", "+5"},
        {"2.5", "2,5", "1e3", "1E2x", ".5"},
        {"abc", "x12"},
        {"0009", "10"},
        {"123456789012", "99"},
    };
    for (const auto& numeri : casi) {
        db().execute("Delete From TPezziCarichi");
        // If loads counted, this row would push every result to 100000.
        db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('99999', 1)");
        db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values (Null, -1)");
        for (const char* n : numeri)
            db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values (?, -1)", {QString::fromLatin1(n)});
        EXPECT_EQ(prossimo(), ieri()) << (numeri.empty() ? "" : numeri.back());
        // The highest goes: the next number is the old statement's again.
        db().execute("Delete From TPezziCarichi Where TipoMov = -1 and ID = (Select Max(ID) From TPezziCarichi)");
        EXPECT_EQ(prossimo(), ieri()) << (numeri.empty() ? "" : numeri.back());
    }
    db().execute("Delete From TPezziCarichi");
    for (int i = 1; i <= 5; ++i) {
        const long long n = prossimo();
        EXPECT_EQ(n, i);
        db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values (?, -1)", {QString::number(n)});
    }
}

TEST_P(SpareParts, TheNextUnloadNumberIsReadFromItsIndex)
{
    const bool pg = GetParam() == db::Engine::PostgreSQL;
    db().writeTransaction([this] {
        for (int i = 1; i <= 3000; ++i)
            db().execute("Insert Into TPezziCarichi (NumDoc, TipoMov) Values (?, ?)", {QString::number(i), i % 3 ? -1 : 1});
    });
    QString piano;
    if (pg) {
        db().execute("ANALYZE");
        // Makes the PostgreSQL planner avoid a sequential scan whenever another path exists, so a
        // plan that still shows one would mean the index cannot serve this query.
        db().execute("SET enable_seqscan = off");
        for (const auto& r : database().rows("EXPLAIN Select Max(fx_valdoc(NumDoc)) From TPezziCarichi Where TipoMov = -1"))
            piano += r[0].toString() + u'\n';
        // PostgreSQL folds unquoted names to lower case, hence the different spelling from the
        // SQLite check below.
        EXPECT_TRUE(piano.contains("tpezzicarichi_numeroscarico")) << piano.toStdString();
        EXPECT_FALSE(piano.contains("Seq Scan")) << piano.toStdString();
    } else {
        // SQLite uses an index on an expression only when the query contains that same expression,
        // so its text comes from the schema helper and is not written out again here. The plan's
        // description is the last column of each row.
        for (const auto& r :
            database().rows(QStringLiteral("EXPLAIN QUERY PLAN Select Max(%1) From TPezziCarichi Where TipoMov = -1")
                                .arg(schema::ValIndicizzabileSqlite(QStringLiteral("NumDoc")))))
            piano += r.back().toString() + u'\n';
        EXPECT_TRUE(piano.contains("TPezziCarichi_NumeroScarico")) << piano.toStdString();
        EXPECT_FALSE(piano.contains("SCAN TPezziCarichi")) << piano.toStdString();
    }
    EXPECT_EQ(prossimoNumeroScarico(db()), 3000);
    // The index's copy of Val gives the session's Val for every shape of number.
    const QString copia = pg ? QStringLiteral("fx_valdoc(?)") : schema::ValIndicizzabileSqlite(QStringLiteral("?"));
    // The index would give wrong numbers if its copy of Val differed from the session's on any
    // text, so the list covers signs, inner blanks and control characters, E and D exponents,
    // unfinished exponents, prefixes and very long digits. The comparison is exact.
    for (const char* n : {"12", " 4 1", "-9", "2.5", "1e3", "1E2x", ".5", "abc", "", "0009", "+5", "3-", "1d2", "2 D-1", "1e",
             "1e+", "7dd", "- 5", "\t8\r\n9", "\f5", "5\v3", "--5", "0x1A", "&H10", "1.5.3", "1e5e3", "12345678901234567890",
             "d5", ".e5", "1.", "-", "3,5", "Doc 12"})
        EXPECT_EQ(db().scalar(QStringLiteral("Select ") + copia, {QString::fromLatin1(n)}).toDouble(),
            db().scalar("Select Val(?)", {QString::fromLatin1(n)}).toDouble())
            << n;
}

// Runs each TEST_P above once for every engine the test database offers, with the engine's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(
    Engines, SpareParts, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
