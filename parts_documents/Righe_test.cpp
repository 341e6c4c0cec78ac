// The editor's lines without the window: each cell's rule after an edit, the totals, the
// free row, the removal and what the save receives.
#include "parts_documents/DocumentiDiProva.h"
#include "parts_documents/Righe.h"
#include "platform/types/ComError.h"

using namespace fx;
using namespace fx::documenti;

namespace {

class RigheMovimento : public test::DocumentiDiProva {
protected:
    // Types the text into the cell and leaves it.
    void digita(RigheDocumento& g, int riga, int col, const char* testo, bool acquisto = true)
    {
        g.setTesto(riga, col, QString::fromUtf8(testo));
        g.dopoModifica(db(), riga, col, acquisto);
    }
};

TEST_P(RigheMovimento, TheExampleLinesGiveTheirNetVatAndTotal)
{
    RigheDocumento g(*util);
    digita(g, 1, ColCodice, "dsp01");
    digita(g, 1, ColQta, "2");
    digita(g, 1, ColPrezzo, "10");
    digita(g, 2, ColCodice, "BAT02");
    digita(g, 2, ColPrezzo, "2.25");
    EXPECT_EQ(g.testo(1, ColTotale), "20,00");
    EXPECT_EQ(g.testo(2, ColTotale), "2,25");
    EXPECT_EQ(importo(g.totali().imponibile), "22,25");
    EXPECT_EQ(importo(g.totali().iva), "4,63"); // 4,40 + 0,225 rounded up
    EXPECT_EQ(importo(g.totali().totale), "26,88");
    const auto righe = g.daSalvare();
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].codice, "DSP01");
    EXPECT_EQ(righe[0].qta, 2);
    EXPECT_EQ(righe[0].prezzo, euro("10"));
    EXPECT_EQ(righe[0].aliquota, 22);
    EXPECT_EQ(righe[1].prezzo, euro("2,25"));
    EXPECT_EQ(righe[1].aliquota, 10);

    // A quantity changed to 0 drops out of the totals; its cell keeps the old amount.
    digita(g, 1, ColQta, "0");
    EXPECT_EQ(g.testo(1, ColTotale), "20,00");
    EXPECT_EQ(importo(g.totali().totale), "2,48");
}

TEST_P(RigheMovimento, ACodeCellIsLookedUpByCodeOrBarcodeInUpperCase)
{
    struct Caso {
        const char* digitato;
        bool acquisto;
        const char* codice;
        const char* descrizione;
        const char* qta;
        const char* prezzo;
        const char* iva;
        int colonnaDopo;
    };
    const Caso casi[] = {
        {"8001234567890", true, "DSP01", "Display", "1", "10,00", "22", ColQta}, // the barcode gives way to the code
        {"dsp01", false, "DSP01", "Display", "1", "15,00", "22", ColQta}, // list price 1 when selling
        {"bat02", false, "BAT02", "Batteria", "1", "7", "10", ColQta}, // a price of 0 leaves the cell as it was
        {"nessuno", true, "", "INESISTENTE", "7", "0", "", ColCodice},
        {"dsp 01", true, "DSP 01", "", "7", "7", "", ColCodice}, // refused: left as typed, not looked up
    };
    for (const Caso& c : casi) {
        RigheDocumento g(*util);
        g.setTesto(3, ColQta, QStringLiteral("7"));
        g.setTesto(3, ColPrezzo, QStringLiteral("7"));
        digita(g, 3, ColCodice, c.digitato, c.acquisto);
        EXPECT_EQ(g.testo(3, ColCodice), QString::fromUtf8(c.codice)) << c.digitato;
        EXPECT_EQ(g.testo(3, ColDescrizione), QString::fromUtf8(c.descrizione)) << c.digitato;
        EXPECT_EQ(g.testo(3, ColQta), QString::fromUtf8(c.qta)) << c.digitato;
        EXPECT_EQ(g.testo(3, ColPrezzo), QString::fromUtf8(c.prezzo)) << c.digitato;
        EXPECT_EQ(g.testo(3, ColIva), QString::fromUtf8(c.iva)) << c.digitato;
        EXPECT_EQ(g.colCorrente(), c.colonnaDopo) << c.digitato;
    }
}

TEST_P(RigheMovimento, ARefusedCodeIsNeitherCountedNorSaved)
{
    RigheDocumento g(*util);
    digita(g, 1, ColCodice, "DSP01");
    digita(g, 2, ColCodice, "X/Y");
    g.setTesto(2, ColQta, QStringLiteral("5"));
    g.setTesto(2, ColPrezzo, QStringLiteral("100"));
    g.calcolaTotali();
    EXPECT_EQ(g.testo(2, ColCodice), "X/Y");
    EXPECT_EQ(importo(g.totali().imponibile), "10,00");
    ASSERT_EQ(g.daSalvare().size(), 1u);
    EXPECT_EQ(g.daSalvare()[0].codice, "DSP01");
}

TEST_P(RigheMovimento, QuantityAndPriceCellsTakeNumbersOnly)
{
    struct Caso {
        int col;
        const char* digitato;
        const char* atteso;
        int rigaDopo;
        int colonnaDopo;
    };
    const Caso casi[] = {
        {ColQta, "3", "3", 1, ColPrezzo}, {ColQta, "2,5", "2", 1, ColPrezzo}, // halves to the even number
        {ColQta, "abc", "0", 1, ColQta}, // not a number: the cursor stays
        {ColQta, "", "0", 1, ColQta}, {ColPrezzo, "12.5", "12,50", 2, ColCodice}, {ColPrezzo, "3,456", "3,46", 2, ColCodice},
        {ColPrezzo, "dieci", "0", 1, ColPrezzo}, {ColIva, "10", "10", 1, ColIva}, // the rate is taken as typed, the cursor stays
    };
    for (const Caso& c : casi) {
        RigheDocumento g(*util);
        digita(g, 1, c.col, c.digitato);
        EXPECT_EQ(g.testo(1, c.col), QString::fromUtf8(c.atteso)) << c.digitato;
        EXPECT_EQ(g.rigaCorrente(), c.rigaDopo) << c.digitato;
        EXPECT_EQ(g.colCorrente(), c.colonnaDopo) << c.digitato;
    }
}

// A quantity past TRicambiMovim.Qta that reaches the save (the window refuses it before) stops
// it with the message of the cell's refusal, naming its row.
TEST_P(RigheMovimento, AQuantityPastALongStopsTheSaveNamingItsRow)
{
    RigheDocumento g(*util);
    digita(g, 1, ColCodice, "DSP01");
    digita(g, 2, ColCodice, "BAT02");
    digita(g, 2, ColQta, "1e10");
    EXPECT_EQ(g.testo(2, ColQta), "1e10");
    try {
        g.daSalvare();
        ADD_FAILURE() << "saved";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::Overflow);
        EXPECT_EQ(e.description(),
            QStringLiteral("La quantità della riga 2 (1e10) è fuori dai limiti: al massimo 2.147.483.647, al minimo "
                           "-2.147.483.648. Il documento non è stato salvato."));
    }
}

TEST_P(RigheMovimento, TheGridGrowsTheSearchTakesTheFreeRowAndARemovalRecomputes)
{
    RigheDocumento g(*util);
    EXPECT_EQ(g.righe(), RigheIniziali);
    EXPECT_EQ(g.testo(0, ColCodice), "Cod. Art.");
    EXPECT_EQ(g.PrimaRigaLibera(), 1);
    digita(g, 4, ColCodice, "DSP01");
    EXPECT_EQ(g.PrimaRigaLibera(), 5);
    // The article found lands after the last coded row, even with empty rows above it.
    ASSERT_TRUE(g.aggiungiArticolo(db(), bat_, true));
    EXPECT_EQ(g.testo(5, ColCodice), "BAT02");
    EXPECT_EQ(g.rigaCorrente(), 5);
    EXPECT_EQ(g.colCorrente(), ColQta);
    EXPECT_FALSE(g.aggiungiArticolo(db(), bat_ + 100, true));
    EXPECT_EQ(importo(g.totali().totale), "14,68"); // 12,20 + 2,48
    // An edit three rows before the end adds three rows.
    digita(g, RigheIniziali - 3, ColQta, "1");
    EXPECT_EQ(g.righe(), RigheIniziali + 3);
    g.eliminaRiga(4);
    EXPECT_EQ(g.testo(4, ColCodice), "BAT02");
    EXPECT_EQ(importo(g.totali().totale), "2,48");
    g.eliminaRiga(0);
    EXPECT_EQ(g.testo(0, ColCodice), "Cod. Art.");
    // The last row holding a line: the search still finds a row.
    RigheDocumento piena(*util, 3);
    digita(piena, 2, ColCodice, "DSP01");
    ASSERT_TRUE(piena.aggiungiArticolo(db(), bat_, true));
    EXPECT_EQ(piena.testo(piena.PrimaRigaLibera() - 1, ColCodice), "BAT02");
}

TEST_P(RigheMovimento, StoredLinesLoadInTheirOrderWithTheirTotals)
{
    RigheDocumento g(*util);
    std::vector<RigaCaricata> righe;
    for (int i = 0; i < 25; ++i) righe.push_back({QStringLiteral("DSP01"), QStringLiteral("Display"), 1, euro("10"), 22});
    righe.push_back({QStringLiteral("VECCHIO"), QString(), 2, euro("1,5"), 10});
    g.carica(righe);
    EXPECT_GE(g.righe() - 3, 26);
    EXPECT_EQ(g.testo(26, ColCodice), "VECCHIO");
    EXPECT_EQ(g.testo(26, ColDescrizione), "");
    EXPECT_EQ(g.testo(26, ColPrezzo), "1,50");
    EXPECT_EQ(g.testo(26, ColIva), "10");
    EXPECT_EQ(importo(g.totali().totale), "308,30"); // 25 x 12,20 + 3,30
}

INSTANTIATE_TEST_SUITE_P(Motori, RigheMovimento, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
