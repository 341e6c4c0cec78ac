// The article record window on both engines: a new article's defaults, prices with and
// without VAT, the typed code, the save and its refusals, the stock and the code lock, the
// code change with F5 and the supplier.
#include "parts_registry/RegistroDiProva.h"

#include "parts_registry/Giacenza.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace fx;
using namespace fx::registry;

namespace {

// Drives a real article window through its boxes and buttons, then checks the texts shown, the
// messages given and the rows left in the database. A test first stores the settings, articles or
// stock lines it needs, then opens the window with apri, because the window reads them as it
// opens. Where a message or input box can appear, a ui::DialogScript is created beforehand to
// record it and supply the answer. The fixture holds the open window in finestra_, which prezzi
// reads, so prezzi is usable only after apri. The whole set runs once for each database engine.
class FinestraArticolo : public test::RegistroDiProva {
protected:
    // Types into a box as a user does: enters it, writes, and leaves it for the next.
    void digita(QLineEdit* casella, const QString& testo, QWidget* dopo)
    {
        // The focus has to enter the box before the text changes and leave it afterwards: setText
        // alone moves no focus, so nothing tied to leaving the box would run. The events are
        // processed after each move so that its effects are complete before the caller checks the
        // box.
        casella->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        casella->setText(testo);
        dopo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // The seven price texts in a fixed order: the two purchase prices, which follow the purchase
    // rate, then the five list prices, which follow the sale rate. The expected lists in the tests
    // rely on this order.
    QStringList prezzi() const
    {
        QStringList p{finestra_->txtPrezzoAcq->text(), finestra_->txtPrezzoUltAcq->text()};
        for (QLineEdit* b : finestra_->txtPrzList) p << b->text();
        return p;
    }
};

// The article and its prices side by side, the prices as wide as an amount, on a small screen.
TEST_P(FinestraArticolo, TheWindowFitsTheScreenWithNarrowPrices)
{
    frmEdit& f = apri(0);
    // The helper returns the layout problems it finds as texts; joined by line breaks they become
    // the failure message, so an empty list is a pass.
    const QStringList p = test::problemiImpaginazione(&f, QStringLiteral("PezziSchedario_frmEdit"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The window is shown and its events processed before anything is measured, since the widths
    // and positions below are final only once the layout has been applied.
    f.show();
    QCoreApplication::processEvents();
    for (QLineEdit* b : f.txtPrzList) {
        EXPECT_EQ(b->width(), f.txtPrezzoAcq->width());
        // Only the horizontal part of the alignment is compared; the vertical flag held in the
        // same value would otherwise make the equality fail.
        EXPECT_EQ(b->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    EXPECT_LT(f.txtPrezzoAcq->width() * 2, f.txtCodice->width());
    // Maps a widget's rectangle to window coordinates. A widget's own position is relative to its
    // parent, so boxes with different parents could not be compared without this.
    const auto in = [&](const QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    EXPECT_GT(in(f.txtPrezzoAcq).left(), in(f.txtDescrizione).right()) << "the prices beside the article";
    EXPECT_GT(in(f.cmdCercaFornitore).left(), in(f.txtDesFornitore).right()) << "the lookup beside the supplier";
    EXPECT_GT(in(f.txtAnnotazioni).top(), in(f.txtID_Fornitore).bottom());
}

// The tab key runs down the article and its prices to "Chiudi", then the VAT switch and the
// supplier; the stock is skipped.
TEST_P(FinestraArticolo, TheTabKeyFollowsTheArticleThenThePricesThenTheSupplier)
{
    frmEdit& f = apri(0);
    QStringList ordine;
    QWidget* w = f.txtCodice;
    do {
        // The focus chain also links widgets that Tab does not stop at, hidden ones and unnamed
        // inner ones; these are left out. The chain is a ring, so the loop ends when it comes back
        // to txtCodice.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&f) && !w->objectName().isEmpty())
            ordine << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.txtCodice);
    // txtID_Fornitore is read-only and still takes the focus, which lets the Delete key reach it
    // to clear the supplier. Adding or moving a box in the window means updating this list.
    EXPECT_EQ(ordine,
        QStringList({"txtCodice", "txtCodBarre", "txtDescrizione", "txtPosizioneMagazzino", "cboTipoApparecchio", "cboMarca",
            "txtScortaMin", "txtAliqIvaAcquisto", "txtAliqIvaVendita", "txtPrezzoAcq", "txtPrezzoUltAcq", "txtPrzList1",
            "txtPrzList2", "txtPrzList3", "txtPrzList4", "txtPrzList5", "txtAnnotazioni", "cmdSalva", "cmdChiudi",
            "chkInserisciPrezziIvati", "txtDesFornitore", "txtID_Fornitore", "cmdCercaFornitore"}));
}

TEST_P(FinestraArticolo, ANewArticleShowsTheDefaults)
{
    // The default rates are set before the window is opened, so that 22 can only come from the
    // settings row and shows as "22,0".
    db().execute(QStringLiteral("Update TImpostazioni Set AliqIvaAcquistoPredef = 22, AliqIvaVenditaPredef = 22"));
    frmEdit& f = apri(0);
    EXPECT_EQ(f.windowTitle(), "Modifica Articolo");
    EXPECT_EQ(f.txtAliqIvaAcquisto->text(), "22,0");
    EXPECT_EQ(f.txtAliqIvaVendita->text(), "22,0");
    EXPECT_EQ(prezzi(), QStringList(7, QStringLiteral("0,00")));
    EXPECT_EQ(f.txtScortaMin->text(), "1");
    EXPECT_EQ(f.txtGiacenza->text(), "0");
    EXPECT_EQ(f.txtID_Fornitore->text(), "0");
    // A new article starts on brand 0, the same entry an article falls back to when its brand no
    // longer exists.
    EXPECT_EQ(f.cboMarca->currentText(), "Non Specificato - 0");
    EXPECT_EQ(f.cboTipoApparecchio->currentText(), "Cellulare");
    EXPECT_FALSE(f.txtCodice->isReadOnly());
    EXPECT_FALSE(f.chkInserisciPrezziIvati->isChecked());
    EXPECT_EQ(f.chkInserisciPrezziIvati->text(), "Inserimento/Visualizzazione Prezzi IVA ESCLUSA");
    EXPECT_TRUE(f.txtGiacenza->isReadOnly());
    EXPECT_TRUE(f.txtID_Fornitore->isReadOnly());
}

// The two rows are chosen so that the order matters: Tablet comes first both by Codice and by
// insertion, Smartwatch only by name. Getting Smartwatch shows that the list is sorted by name and
// that its first entry is the fallback when Cellulare is missing.
TEST_P(FinestraArticolo, WithoutCellulareTheFirstCategoryInOrder)
{
    db().execute(QStringLiteral("Delete From TTipiApparecchi"));
    db().execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (1, 'Tablet')"));
    db().execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (2, 'Smartwatch')"));
    EXPECT_EQ(apri(0).cboTipoApparecchio->currentText(), "Smartwatch");
}

TEST_P(FinestraArticolo, TheVatBoxShowsThePricesWithVatAndBack)
{
    // The two rates differ so that a price converted with the wrong one shows up: the purchase
    // prices take 22, the list prices 10.
    Articolo a = articolo("DSP01", "Display");
    a.prezzoAcq = euro("10");
    a.prezzoUltAcq = euro("100");
    a.przList = {euro("9,99"), euro("1234,56"), euro("100"), euro("0"), euro("12,2")};
    a.aliqIvaAcquisto = 22;
    a.aliqIvaVendita = 10;
    frmEdit& f = apri(nuovo(a));
    EXPECT_EQ(prezzi(), (QStringList{"10,00", "100,00", "9,99", "1.234,56", "100,00", "0,00", "12,20"}));
    EXPECT_EQ(f.txtAliqIvaVendita->text(), "10,0");
    f.chkInserisciPrezziIvati->click();
    EXPECT_EQ(f.chkInserisciPrezziIvati->text(), "Inserimento/Visualizzazione Prezzi IVA INCLUSA");
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LabelMessagioIvaPrezzi"))->text(),
        "Tutti i Prezzi Visualizzati e/o Inseriti vengono considerati IVA INCLUSA");
    // Each price is multiplied by its rate and rounded to cents: 9,99 x 1,10 = 10,989 gives 10,99,
    // and 1234,56 x 1,10 = 1358,016 gives 1358,02. Converted prices carry no thousands separator,
    // unlike the "1.234,56" shown on loading.
    EXPECT_EQ(prezzi(), (QStringList{"12,20", "122,00", "10,99", "1358,02", "110,00", "0,00", "13,42"}));
    // A gross price typed while the box is ticked.
    f.txtPrzList[2]->setText(QStringLiteral("100"));
    // Unticking divides whatever the boxes hold now, not the values loaded: the typed 100 becomes
    // 100 / 1,10 = 90,91. The untouched prices return to their start because rounding absorbs the
    // difference, as with 10,99 / 1,10 = 9,9909, which gives 9,99.
    f.chkInserisciPrezziIvati->click();
    EXPECT_EQ(f.chkInserisciPrezziIvati->text(), "Inserimento/Visualizzazione Prezzi IVA ESCLUSA");
    EXPECT_EQ(prezzi(), (QStringList{"10,00", "100,00", "9,99", "1234,56", "90,91", "0,00", "12,20"}));
}

TEST_P(FinestraArticolo, StoredPricesAreWithoutVat)
{
    ui::DialogScript risposte;
    frmEdit& f = apri(0);
    f.txtCodice->setText(QStringLiteral("VETRO"));
    f.txtAliqIvaAcquisto->setText(QStringLiteral("22"));
    f.txtAliqIvaVendita->setText(QStringLiteral("22"));
    // The box stays ticked through the save, so the amounts typed below are gross and the save
    // itself has to take the VAT off: 12,20 / 1,22 = 10 and 1,22 / 1,22 = 1.
    f.chkInserisciPrezziIvati->click();
    f.txtPrzList[0]->setText(QStringLiteral("12,20"));
    f.txtPrezzoAcq->setText(QStringLiteral("1,22"));
    f.cmdSalva->click();
    // The description was left empty, so this also shows that a missing description does not
    // refuse the save.
    EXPECT_TRUE(risposte.messages().empty());
    ASSERT_GT(f.ID_Record, 0);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const std::optional<Articolo> a = caricaArticolo(db(), f.ID_Record);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->przList[0], euro("10"));
    EXPECT_EQ(a->prezzoAcq, euro("1"));
    EXPECT_EQ(a->scortaMin, 1);
    EXPECT_EQ(a->idMarca, 0);
    EXPECT_EQ(a->idTipoApparecchio, cellulare_);
}

TEST_P(FinestraArticolo, ATypedCodeIsUpperCasedCheckedAndCopiedToTheBarcode)
{
    ui::DialogScript risposte;
    frmEdit& f = apri(0);
    digita(f.txtCodice, QStringLiteral("abc-1"), f.txtDescrizione);
    EXPECT_EQ(f.txtCodice->text(), "ABC-1");
    // A space, an apostrophe and a comma are each refused on leaving the box, which goes back to
    // the last accepted code. The script is cleared on every pass so that the count of one message
    // belongs to that code alone.
    for (const char* rifiutato : {"ab c", "ab'c", "ab,c"}) {
        risposte.clear();
        digita(f.txtCodice, QString::fromLatin1(rifiutato), f.txtDescrizione);
        ASSERT_EQ(risposte.messages().size(), 1u) << rifiutato;
        EXPECT_EQ(risposte.messages()[0], "Il Codice Articolo contiene caratteri speciali e deve essere cambiato");
        EXPECT_EQ(risposte.last().title, "Attenzione");
        EXPECT_EQ(f.txtCodice->text(), "ABC-1");
    }
    // Twelve digits are not copied to the barcode, thirteen are. The second code of thirteen
    // digits leaves the barcode as it was, so a barcode already present is not overwritten.
    digita(f.txtCodice, QStringLiteral("800123456789"), f.txtDescrizione);
    EXPECT_EQ(f.txtCodBarre->text(), "");
    digita(f.txtCodice, QStringLiteral("8001234567890"), f.txtDescrizione);
    EXPECT_EQ(f.txtCodBarre->text(), "8001234567890");
    digita(f.txtCodice, QStringLiteral("8001234567899"), f.txtDescrizione);
    EXPECT_EQ(f.txtCodBarre->text(), "8001234567890");
}

TEST_P(FinestraArticolo, ATakenCodeAndBarcodeGiveBothMessagesAndTheWindowStays)
{
    nuovo(articolo("BATT", "Batteria Nokia", "222"));
    ui::DialogScript risposte;
    frmEdit& f = apri(0);
    f.txtCodice->setText(QStringLiteral("BATT"));
    f.txtCodBarre->setText(QStringLiteral("222"));
    f.txtDescrizione->setText(QStringLiteral("Copia"));
    f.cmdSalva->click();
    // The barcode is checked even after the code has been refused, so the user sees both conflicts
    // in one attempt, the code's first.
    EXPECT_EQ(risposte.messages(),
        (std::vector<QString>{"Il Codice Articolo inserito \u00e8 gi\u00e0 stato assegnato all'Articolo Batteria Nokia",
            "Il Codice a Barre specificato \u00e8 gi\u00e0 stato assegnato all'Articolo Batteria Nokia"}));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.ID_Record, 0);
    EXPECT_EQ(articoli(), 1);

    risposte.clear();
    // A code of spaces counts as empty. The barcode box still holds the taken "222", yet only one
    // message comes: the missing code ends the checks before the duplicates are looked for.
    f.txtCodice->setText(QStringLiteral("  "));
    f.cmdSalva->click();
    EXPECT_EQ(risposte.messages(), std::vector<QString>{"Inserire il codice articolo"});
    EXPECT_TRUE(f.isVisible());

    risposte.clear();
    // The code and barcode conflicts are removed here, so the fractional minimum stock is the only
    // reason left to refuse the save.
    f.txtScortaMin->setText(QStringLiteral("2,5"));
    f.txtCodice->setText(QStringLiteral("NUOVO"));
    f.txtCodBarre->clear();
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], "La Scorta Min. deve essere un numero intero");
    EXPECT_EQ(articoli(), 1);

    // The same window is saved after three refusals: a refusal leaves it usable, and only the
    // successful save sets ID_Record and closes it.
    f.txtScortaMin->setText(QStringLiteral("2"));
    f.cmdSalva->click();
    EXPECT_EQ(articoli(), 2);
    EXPECT_GT(f.ID_Record, 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_P(FinestraArticolo, ClosingANewArticleStoresNothing)
{
    frmEdit& f = apri(0);
    f.txtCodice->setText(QStringLiteral("NUOVO"));
    f.cmdChiudi->click();
    EXPECT_EQ(f.ID_Record, 0);
    EXPECT_EQ(articoli(), 0);
}

TEST_P(FinestraArticolo, TheStockOfTheCodeAndTheLockOfACodeWithLines)
{
    const long long id = nuovo(articolo("ABC-1", "Vetro"));
    // The third argument is the sign of the movement: 5 + 3 - 2 = 6. The line written as "abc-1"
    // counts too, so codes are matched without regard to case.
    riga("ABC-1", 5, 1);
    riga("abc-1", 3, 1);
    riga("ABC-1", 2, -1);
    frmEdit& f = apri(id);
    EXPECT_EQ(f.txtCodice->text(), "ABC-1");
    EXPECT_EQ(f.txtGiacenza->text(), "6");
    EXPECT_TRUE(f.txtCodice->isReadOnly());
    // Resetting finestra_ destroys the window that f refers to, so f must not be used from here
    // on.
    finestra_.reset();

    const long long negativo = nuovo(articolo("NEG", "Negativo"));
    riga("NEG", 1, 1);
    riga("NEG", 4, -1);
    EXPECT_EQ(apri(negativo).txtGiacenza->text(), "-3");
    finestra_.reset();
    const long long libero = nuovo(articolo("LIBERO", "Libero"));
    // An article without lines shows stock 0 and keeps its code editable; the lock depends on the
    // code having lines, not on the article being already stored.
    frmEdit& g = apri(libero);
    EXPECT_EQ(g.txtGiacenza->text(), "0");
    EXPECT_FALSE(g.txtCodice->isReadOnly());
}

TEST_P(FinestraArticolo, F5ChangesTheCodeWithItsLinesAtOnce)
{
    const long long id = nuovo(articolo("VECCHIO", "Vetro"));
    riga("VECCHIO", 5, 1);
    ui::DialogScript risposte;
    frmEdit& f = apri(id);
    f.txtCodice->setFocus();
    // The answer is scripted before the key is pressed, because the input box opens and closes
    // within the key's handling.
    risposte.cancel();
    QTest::keyClick(f.txtCodice, Qt::Key_F5);
    ASSERT_EQ(risposte.requests().size(), 1u);
    EXPECT_EQ(risposte.last().kind, ui::DialogRequest::Kind::Input);
    EXPECT_EQ(risposte.last().prompt, "Inserire il Nuovo Codice Articolo");
    EXPECT_EQ(risposte.last().title, "Cambio Codice");
    EXPECT_EQ(risposte.last().defaultText, "VECCHIO");
    risposte.answerText(QStringLiteral("VECCHIO"));
    QTest::keyClick(f.txtCodice, Qt::Key_F5);
    // Two requests in all, one input box per key press: confirming the unchanged code brings up no
    // message and leaves the stock where it was.
    EXPECT_EQ(risposte.requests().size(), 2u);
    EXPECT_EQ(Giacenza(db(), QStringLiteral("VECCHIO")), 5);

    risposte.answerText(QStringLiteral("nuovo'1"));
    QTest::keyClick(f.txtCodice, Qt::Key_F5);
    EXPECT_EQ(risposte.messages(), std::vector<QString>{"Il codice articolo inserito non \u00e8 valido"});

    risposte.clear();
    risposte.answerText(QStringLiteral("nuovo-1"));
    QTest::keyClick(f.txtCodice, Qt::Key_F5);
    EXPECT_EQ(risposte.messages(), std::vector<QString>{"Il Codice Articolo \u00e8 stato cambiato"});
    EXPECT_EQ(risposte.last().title, "Avviso");
    // The answer typed in lower case is stored in upper case, and the stock of 5 is now found
    // under the new code, so the lines were moved together with the article.
    EXPECT_EQ(f.txtCodice->text(), "NUOVO-1");
    EXPECT_EQ(Giacenza(db(), QStringLiteral("NUOVO-1")), 5);
    EXPECT_EQ(caricaArticolo(db(), id)->codice, "NUOVO-1");
    // Closing without "Salva" keeps the article and its lines in step.
    f.cmdChiudi->click();
    EXPECT_EQ(idDelCodice(db(), QStringLiteral("NUOVO-1")), id);
}

TEST_P(FinestraArticolo, TheLastSupplierIsShownChosenAndCleared)
{
    const long long alfa = db().insertGetId(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Alfa Ricambi')"));
    const long long beta = db().insertGetId(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Beta Parts')"));
    Articolo a = articolo("DSP01", "Display");
    a.idFornitore = alfa;
    a.idMarca = 999; // a brand deleted meanwhile
    const long long id = nuovo(a);
    frmEdit& f = apri(id);
    EXPECT_EQ(f.txtID_Fornitore->text(), QString::number(alfa));
    EXPECT_EQ(f.txtDesFornitore->text(), "Alfa Ricambi");
    EXPECT_EQ(f.cboMarca->currentText(), "Non Specificato - 0");

    // The lookup lists the suppliers by name: Beta is the second row.
    QString titolo;
    // The handler is registered before the click, since the lookup is modal and the click returns
    // only after it has closed.
    test::QuandoSiApre<QDialog>([&](QDialog* w) {
        titolo = w->windowTitle();
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        fg->select(2, 1);
        QTest::keyClick(fg, Qt::Key_Return);
    });
    f.cmdCercaFornitore->click();
    EXPECT_EQ(titolo, "Fornitori");
    EXPECT_EQ(f.txtID_Fornitore->text(), QString::number(beta));
    EXPECT_EQ(f.txtDesFornitore->text(), "Beta Parts");

    // Closed without a choice: nothing changes.
    test::QuandoSiApre<QDialog>(
        [](QDialog* w) { QTest::keyClick(w->findChild<ui::Grid*>(QStringLiteral("FG")), Qt::Key_Escape); });
    f.cmdCercaFornitore->click();
    EXPECT_EQ(f.txtDesFornitore->text(), "Beta Parts");

    // Delete works although the box is read-only: it sets the number to 0 and empties the name,
    // and the save then stores 0 as no supplier.
    QTest::keyClick(f.txtID_Fornitore, Qt::Key_Delete);
    EXPECT_EQ(f.txtID_Fornitore->text(), "0");
    EXPECT_EQ(f.txtDesFornitore->text(), "");
    f.cmdSalva->click();
    EXPECT_EQ(caricaArticolo(db(), id)->idFornitore, 0);

    // A supplier deleted meanwhile: its number and no name.
    Articolo b = articolo("DSP02", "Display 2");
    // An ID ten past the last supplier inserted, so no row of TFornitori matches it.
    b.idFornitore = beta + 10;
    finestra_.reset();
    frmEdit& g = apri(nuovo(b));
    EXPECT_EQ(g.txtID_Fornitore->text(), QString::number(beta + 10));
    EXPECT_EQ(g.txtDesFornitore->text(), "");
}

// Each test above is repeated for every engine the test database lists, with the engine's name in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Motori, FinestraArticolo, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
