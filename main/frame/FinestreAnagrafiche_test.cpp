/*
 * Drives the customer, code table and repair state windows through their own widgets, against a
 * test database, and checks the boxes shown, the grid and the stored rows. Answers to message
 * boxes are queued in DialogScript before the click that raises them. A window opened by a click
 * is handled by a function given to QuandoSiApre beforehand, because the click returns after that
 * window has closed. Row 0 of a grid is its heading, so a list of n records has n + 1 rows.
 */
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Clienti.h"
#include "main/frame/Finestre.h"
#include "main/frame/FinestreAnagrafiche.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioneEdit.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmStatiRiparazione.h"
#include "platform/db/ConnectionString.h"
#include "testsupport/ValoriVecchi.h"

#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace fx::frame;
using fx::test::QuandoSiApre;
using fx::ui::DialogScript;
using fx::ui::MsgBoxResult;

namespace {

class FinestreAnagraficheTest : public fx::test::AnagraficheDiProva {
protected:
    // Saves with ID 0, which makes a new customer, and returns the ID it got. The name is stored
    // in capitals: "Verdi Giuseppe" is later found as "VERDI GIUSEPPE".
    int cliente(const QString& nome, const QString& cellulare)
    {
        DatiCliente d;
        d.NomeCognome = nome;
        d.NumeroTelefono = cellulare;
        return SalvaCliente(*cn, 0, d);
    }
    // The table name is joined into the statement, so it must be a literal of the tests.
    long long conta(const QString& tabella) { return valore(QStringLiteral("Select Count(*) From ") + tabella).toInt(); }
    // The grid row whose column holds the text; 0 when none.
    static int rigaCon(const fx::ui::Grid* g, int col, const QString& testo)
    {
        // Starting below the heading keeps 0 free to mean "not found"; the tests check for it
        // before they select the row.
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, col) == testo)
                return r;
        return 0;
    }
};
// Runs each test of this fixture once for each engine the test database offers.
INSTANTIATE_TEST_SUITE_P(
    Motori, FinestreAnagraficheTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// Looks the widget up by object name and type, so the test also fixes the names that the window
// gives its children; a missing one is reported by that name.
template <class T> T* figlio(QWidget* w, const char* nome)
{
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

} // namespace

TEST_P(FinestreAnagraficheTest, DuplicateMobileNumberRefusesTheSave)
{
    DialogScript script;
    // The existing customer holds the number that the new one, with a different name, will try to
    // take.
    cliente(QStringLiteral("Verdi Giuseppe"), QStringLiteral("3401234567"));
    frmCliente dlg(contesto, 0);
    dlg.show();
    figlio<QLineEdit>(&dlg, "txtCliente_NomeCognome")->setText(QStringLiteral("Neri Anna"));
    figlio<QLineEdit>(&dlg, "txtCliente_NumeroTelefono")->setText(QStringLiteral("3401234567"));
    figlio<QPushButton>(&dlg, "cmdSalva")->click();
    ASSERT_EQ(script.requests().size(), 1u); // the name question is not asked then
    EXPECT_EQ(script.last().prompt, "Esiste già il cliente VERDI GIUSEPPE con il numero di cellulare specificato");
    EXPECT_EQ(script.last().title, "Attenzione");
    // The refusal leaves the window open and ID_Cliente at 0, so the user can correct the number,
    // and the table still holds just the first customer.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ID_Cliente, 0);
    EXPECT_EQ(conta(QStringLiteral("TClienti")), 1);
}

TEST_P(FinestreAnagraficheTest, SimilarNameAsksShowingTheExistingPhoneAndHandsTheIdBack)
{
    DialogScript script;
    cliente(QStringLiteral("Verdi Giuseppe"), QStringLiteral("3401234567"));
    frmCliente dlg(contesto, 0);
    dlg.show();
    // Part of the name in small letters is enough to raise the question: "verdi" is found in
    // "VERDI GIUSEPPE".
    dlg.txtCliente_NomeCognome->setText(QStringLiteral("verdi"));
    dlg.txtCliente_Citta->setText(QStringLiteral("Reggio nell'Emilia"));
    // The blanks around the number are there to be dropped: it is stored as "333".
    dlg.txtCliente_NumeroTelefono->setText(QStringLiteral(" 333 "));
    // The notes take 250 characters as typed: a text set whole stands, typing stops at the bound.
    dlg.txtAnnotazioni->setPlainText(QString(249, u'n'));
    dlg.txtAnnotazioni->moveCursor(QTextCursor::End);
    // With 249 characters already in the box, one of the five typed fits and the other four are
    // dropped.
    QTest::keyClicks(dlg.txtAnnotazioni, QStringLiteral("nnnnn"));
    EXPECT_EQ(dlg.txtAnnotazioni->toPlainText().size(), 250);
    // The answer must be queued before the click, since the question is put while the click is
    // still running.
    script.answer(MsgBoxResult::No);
    dlg.cmdSalva->click();
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.last().prompt,
        "Esiste già un cliente con il nome e cognome specificato, il numero di telefono "
        "esistente è 3401234567. Procedo ugualmente?");
    EXPECT_EQ(script.last().title, "Attenzione, Confermare la scelta");
    // The mask keeps the bits that choose the buttons and drops the rest of the style, such as the
    // icon.
    EXPECT_EQ(script.last().style & 7, fx::ui::YesNo);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(conta(QStringLiteral("TClienti")), 1);
    EXPECT_EQ(dlg.txtCliente_Citta->text(), "Reggio nell`Emilia"); // the box shows what is stored

    // The No left the window open with its texts, so the same save is tried again and this time
    // goes through.
    script.answer(MsgBoxResult::Yes);
    dlg.cmdSalva->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The new key comes back to the opener in ID_Cliente, which was 0 until the save succeeded.
    ASSERT_GT(dlg.ID_Cliente, 0);
    const auto salvato = CaricaDatiCliente(*cn, dlg.ID_Cliente);
    ASSERT_TRUE(salvato);
    EXPECT_EQ(salvato->NomeCognome, "VERDI");
    EXPECT_EQ(salvato->NumeroTelefono, "333");
    EXPECT_EQ(salvato->Citta, "Reggio nell`Emilia");
    EXPECT_EQ(salvato->Annotazioni.size(), 250);

    // Reopened on that customer: the boxes show it; Chiudi leaves ID_Cliente as set.
    frmCliente di_nuovo(contesto, dlg.ID_Cliente);
    // A window made with an existing ID loads that customer, here with the capitals and the
    // trimmed number as they were stored.
    di_nuovo.show();
    EXPECT_EQ(di_nuovo.txtCliente_NomeCognome->text(), "VERDI");
    EXPECT_EQ(di_nuovo.txtCliente_NumeroTelefono->text(), "333");
    di_nuovo.cmdChiudi->click();
    EXPECT_EQ(di_nuovo.ID_Cliente, dlg.ID_Cliente);
    // Closing with Chiudi gives Rejected, which is how an opener tells it from a save even though
    // ID_Cliente is set in both cases.
    EXPECT_EQ(di_nuovo.result(), QDialog::Rejected);
}

// The notes' stored line breaks, which the text area shows as its own, survive a save of another
// field; a field typed is written.
TEST_P(FinestreAnagraficheTest, ASaveOfAnotherFieldKeepsTheNotesAsStored)
{
    DialogScript script;
    const int id = cliente(QStringLiteral("ROSSI MARIO"), QStringLiteral("3471112223"));
    cn->execute(QStringLiteral("Update TClienti Set Annotazioni = ? Where ID = ?"),
        {QStringLiteral("Paga alla consegna.\r\nChiamare la sera"), id});
    frmCliente dlg(contesto, id);
    dlg.show();
    // The box gives back "\n" where the table holds "\r\n". A save that wrote the box's text
    // without looking whether it was edited would lose the "\r".
    EXPECT_EQ(dlg.txtAnnotazioni->toPlainText(), QStringLiteral("Paga alla consegna.\nChiamare la sera"));
    dlg.txtCliente_Citta->setText(QStringLiteral("Parma"));
    dlg.cmdSalva->click();
    // The streamed text is evaluated when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(script.requests().empty()) << script.messages().front().toStdString();
    EXPECT_FALSE(dlg.isVisible());
    const auto salvato = CaricaDatiCliente(*cn, id);
    ASSERT_TRUE(salvato);
    // The field that was typed has reached the table, so the notes checked next were kept by a
    // save that really wrote.
    EXPECT_EQ(salvato->Citta, "Parma");
    EXPECT_EQ(salvato->Annotazioni, QStringLiteral("Paga alla consegna.\r\nChiamare la sera"));
}

TEST_P(FinestreAnagraficheTest, NewCustomerAppearsAtTheTopYellowAndBoldWhateverTheFilter)
{
    DialogScript script;
    cliente(QStringLiteral("Zeta Uno"), QStringLiteral("1"));
    cliente(QStringLiteral("Zeta Due"), QStringLiteral("2"));
    cliente(QStringLiteral("Back\\slash"), QStringLiteral("3"));
    frmClientiElenco elenco(contesto);
    elenco.show();
    // Three customers and the heading; the first customer is selected as soon as the list opens.
    EXPECT_EQ(elenco.FG->rows(), 4);
    EXPECT_EQ(elenco.FG->row(), 1);
    // The C++ literal stands for k\s, which must match inside "BACK\SLASH": case is ignored and
    // the backslash is looked for as a plain character.
    elenco.txtTesto->setText(QStringLiteral("k\\s"));
    elenco.cmdCerca->click();
    ASSERT_EQ(elenco.FG->rows(), 2); // a backslash in the filter finds the name
    EXPECT_EQ(elenco.FG->textMatrix(1, 2), "BACK\\SLASH");
    elenco.txtTesto->setText(QStringLiteral("zeta"));
    elenco.cmdCerca->click();
    // The filter "zeta" leaves two customers, which is the state in which the new one is inserted.
    ASSERT_EQ(elenco.FG->rows(), 3);

    // Must be set before cmdInserisci is clicked, because it fills in and saves the window while
    // that click is waiting.
    QuandoSiApre<frmCliente>([](frmCliente* d) {
        EXPECT_EQ(d->ID_Cliente, 0);
        d->txtCliente_NomeCognome->setText(QStringLiteral("Alfa Beta"));
        d->txtCliente_Indirizzo->setText(QStringLiteral("Via Po 2"));
        d->cmdSalva->click();
    });
    elenco.cmdInserisci->click();
    // The two filtered rows, the new one and the heading. "ALFA BETA" does not match "zeta" and is
    // shown all the same.
    ASSERT_EQ(elenco.FG->rows(), 4);
    EXPECT_EQ(elenco.FG->textMatrix(1, 2), "ALFA BETA");
    EXPECT_EQ(elenco.FG->textMatrix(1, 3), "Via Po 2");
    // The key is read from the table by name, so the check of column 1 does not depend on what the
    // window itself reports.
    const int id = int(valore(QStringLiteral("Select ID From TClienti Where NomeCognome = 'ALFA BETA'")).toInt());
    EXPECT_EQ(elenco.FG->textMatrix(1, 1), QString::number(id));
    // The mark covers columns 1 to 5 of the new row, and the row below it stays plain.
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(elenco.FG->cellBackColor(1, c), fx::ui::rgb(255, 255, 0)) << c;
        EXPECT_TRUE(elenco.FG->cellFontBold(1, c)) << c;
    }
    EXPECT_FALSE(elenco.FG->cellFontBold(2, 2));
    EXPECT_EQ(elenco.FG->row(), 1);

    // Modify closed with Chiudi still re-reads the row in place and marks it.
    cn->execute(QStringLiteral("Update TClienti Set NumeroTelefono = '999' Where NomeCognome = 'ZETA UNO'"));
    // The number was changed directly in the table, so "999" can appear in the grid only if the
    // row is read again. The row index is kept to show that a modified customer stays in its place
    // and is not moved to the top.
    const int riga = rigaCon(elenco.FG, 2, QStringLiteral("ZETA UNO"));
    ASSERT_GT(riga, 0);
    elenco.FG->select(riga, 1);
    // Leaves the window without saving, so the new number in the grid cannot come from a save.
    QuandoSiApre<frmCliente>([](frmCliente* d) { d->cmdChiudi->click(); });
    elenco.cmdModifica->click();
    EXPECT_EQ(rigaCon(elenco.FG, 2, QStringLiteral("ZETA UNO")), riga);
    EXPECT_EQ(elenco.FG->textMatrix(riga, 5), "999");
    EXPECT_TRUE(elenco.FG->cellFontBold(riga, 2));
    EXPECT_EQ(elenco.FG->rows(), 4);

    // A new fill drops the marks; Reset empties both filters.
    elenco.cmdReset->click();
    EXPECT_TRUE(elenco.txtTesto->text().isEmpty());
    // All four customers and the heading, now that no filter applies.
    EXPECT_EQ(elenco.FG->rows(), 5);
    for (int r = 1; r < elenco.FG->rows(); ++r) EXPECT_FALSE(elenco.FG->cellFontBold(r, 2)) << r;
}

TEST_P(FinestreAnagraficheTest, CustomerWithJobCardsCannotBeDeleted)
{
    DialogScript script;
    const int conSchede = cliente(QStringLiteral("Aldo"), QStringLiteral("1"));
    cliente(QStringLiteral("Bruno"), QStringLiteral("2"));
    cliente(QStringLiteral("Carlo"), QStringLiteral("3"));
    // One job card refers to Aldo, which is what blocks his deletion; Bruno and Carlo have none.
    scheda(QStringLiteral("ID_Cliente"), conSchede);
    frmClientiElenco elenco(contesto);
    elenco.show();
    ASSERT_EQ(elenco.FG->rows(), 4);
    elenco.FG->select(1, 1);
    elenco.cmdElimina->click();
    // The check for linked cards comes before any question: the refusal is the one message shown.
    EXPECT_EQ(script.messages(), std::vector<QString>{"Impossibile cancellare il cliente in quanto esistono schede collegate."});
    EXPECT_EQ(elenco.FG->rows(), 4);
    EXPECT_EQ(conta(QStringLiteral("TClienti")), 3);

    script.clear();
    // A No must leave the customer in the table, and the row selected for the next attempt.
    script.answer(MsgBoxResult::No);
    elenco.FG->select(2, 1);
    elenco.cmdElimina->click();
    EXPECT_EQ(script.messages(), std::vector<QString>{"Eliminare il cliente selezionato?"});
    EXPECT_EQ(conta(QStringLiteral("TClienti")), 3);

    script.answer(MsgBoxResult::Yes);
    // Nothing is selected again in between: the click acts on row 2, still Bruno.
    elenco.cmdElimina->click();
    EXPECT_EQ(conta(QStringLiteral("TClienti")), 2);
    ASSERT_EQ(elenco.FG->rows(), 3);
    // Carlo was in row 3 and moves up to row 2 once Bruno's row is gone.
    EXPECT_EQ(elenco.FG->textMatrix(2, 2), "CARLO");

    // A delete the database refuses leaves the row in the list.
    cn->catalog().dropTable(QStringLiteral("TClienti"));
    script.clear();
    script.answer(MsgBoxResult::Yes);
    // Carlo is still in the grid although the table has been dropped, so his deletion is confirmed
    // and then fails in the database.
    elenco.FG->select(2, 1);
    elenco.cmdElimina->click();
    EXPECT_EQ(script.requests().size(), 2u); // the question, then the error
    EXPECT_EQ(script.last().style & fx::ui::Critical, fx::ui::Critical);
    // The row must leave the grid after the database has accepted the deletion, not before;
    // otherwise Carlo would vanish from the list here.
    EXPECT_EQ(elenco.FG->rows(), 3);
    EXPECT_EQ(elenco.FG->textMatrix(2, 2), "CARLO");
}

// The key column shows nothing of itself, and the rows are still walked and opened by it.
TEST_P(FinestreAnagraficheTest, TheCustomerKeyIsHiddenAndStillLeadsToTheCustomer)
{
    DialogScript script;
    cliente(QStringLiteral("Aldo"), QStringLiteral("1"));
    const int bruno = cliente(QStringLiteral("Bruno"), QStringLiteral("2"));
    frmClientiElenco elenco(contesto);
    elenco.show();
    // Two customers and the heading, so the Down key has a second row to go to.
    ASSERT_EQ(elenco.FG->rows(), 3);
    EXPECT_TRUE(elenco.FG->isColumnHidden(0));
    EXPECT_FALSE(elenco.FG->isColumnHidden(1));
    // Resizing the window must not bring the hidden column back when the grid's layout changes.
    elenco.resize(elenco.width() + 40, elenco.height());
    EXPECT_TRUE(elenco.FG->isColumnHidden(0));
    elenco.FG->setFocus();
    // The selection starts on row 1, so one step down reaches Bruno in row 2.
    QTest::keyClick(elenco.FG, Qt::Key_Down);
    EXPECT_EQ(elenco.FG->row(), 2);
    EXPECT_EQ(elenco.FG->textMatrix(2, 1), QString::number(bruno));
    // Filled by the handler while cmdModifica is being clicked; the variable is still alive then,
    // which is why it can be captured by reference.
    int aperto = 0;
    QuandoSiApre<frmCliente>([&](frmCliente* d) {
        aperto = d->ID_Cliente;
        EXPECT_EQ(d->txtCliente_NomeCognome->text(), "BRUNO");
        d->cmdChiudi->click();
    });
    elenco.cmdModifica->click();
    // Compared outside the handler too: had no window opened, aperto would still be 0.
    EXPECT_EQ(aperto, bruno);
}

TEST_P(FinestreAnagraficheTest, ModifyAndDeleteWithNoRowDoNothing)
{
    DialogScript script;
    frmClientiElenco elenco(contesto);
    elenco.show();
    // The customer table is empty, so the grid has its heading and no row to act on.
    ASSERT_EQ(elenco.FG->rows(), 1);
    frmStatiRiparazione stati(contesto);
    stati.show();
    // The repair states are never empty at the start, so the lack of a selection is made by moving
    // to the heading row.
    stati.FG->setRow(0);
    elenco.cmdModifica->click();
    elenco.cmdElimina->click();
    stati.cmdModifica->click();
    stati.cmdElimina->click();
    EXPECT_TRUE(script.requests().empty());
    // The five states the test database starts with are all still there.
    EXPECT_EQ(conta(QStringLiteral("TStatoRip")), 5);
}

TEST_P(FinestreAnagraficheTest, InsertAppendsHighestCodePlusOneWithX)
{
    DialogScript script;
    // The higher code goes in first, so the next code must come from the highest one, 12 + 1 = 13,
    // and not from the last row inserted, which would give 4.
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (12, 'Nokia')"));
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Apple')"));
    frmGestioneDescrizioni elenco(contesto,
        {QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
            QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")});
    elenco.show();
    EXPECT_EQ(elenco.windowTitle(), "Gestione Marchi degli apparecchi");
    EXPECT_EQ(elenco.FrameElenco->title(), "Elenco dei marchi inseriti");
    ASSERT_EQ(elenco.FG->rows(), 3);
    // "Apple", with code 3, comes first although it was inserted second.
    EXPECT_EQ(elenco.FG->textMatrix(1, 3), "Apple");
    EXPECT_EQ(elenco.FG->colWidth(1), 10);

    // The row with its "X" exists before this window opens: the window edits a record already
    // stored.
    QuandoSiApre<frmGestioneDescrizioneEdit>([](frmGestioneDescrizioneEdit* d) {
        EXPECT_EQ(d->windowTitle(), "Inserisci/Modifica valore");
        EXPECT_EQ(d->txtCodice->text(), "13");
        // Tag starts out equal to the code in the box.
        EXPECT_EQ(d->Tag(), "13");
        EXPECT_EQ(d->txtDescrizione->text(), "X");
        EXPECT_EQ(fx::ui::maxLength(d->txtCodice), 4);
        EXPECT_EQ(fx::ui::maxLength(d->txtDescrizione), 50);
        // Closes without saving, to show that the insertion is not undone.
        d->cmdChiudi->click();
    });
    elenco.cmdInserisci->click();
    // Closed without saving: the row stays with its "X".
    ASSERT_EQ(elenco.FG->rows(), 4);
    // The text "X" is what identifies the row left behind, since its description was never
    // changed.
    const int riga = rigaCon(elenco.FG, 3, QStringLiteral("X"));
    ASSERT_GT(riga, 0);
    EXPECT_EQ(elenco.FG->textMatrix(riga, 2), "13");

    // The row left with code 13 counts as well: the next code is 14, not 13 again.
    QuandoSiApre<frmGestioneDescrizioneEdit>([](frmGestioneDescrizioneEdit* d) {
        EXPECT_EQ(d->txtCodice->text(), "14");
        d->txtDescrizione->setText(QStringLiteral("Samsung"));
        d->cmdSalva->click();
    });
    elenco.cmdInserisci->click();
    EXPECT_EQ(valore(QStringLiteral("Select Codice From TMarche Where Marca = 'Samsung'")).toInt(), 14);
    EXPECT_GT(rigaCon(elenco.FG, 3, QStringLiteral("Samsung")), 0);
}

TEST_P(FinestreAnagraficheTest, CodeChangedToOneInUseIsRefusedAndRestored)
{
    DialogScript script;
    cn->execute(QStringLiteral("Insert Into TUbicazioni (Codice, Ubicazione) Values (12, 'Scaffale A')"));
    // The record under test has code 5; code 12 belongs to the other one and is the value that
    // must be refused.
    const int id = int(cn->insertGetId(QStringLiteral("Insert Into TUbicazioni (Codice, Ubicazione) Values (5, 'Banco')")));
    frmGestioneDescrizioneEdit d(
        contesto, {QStringLiteral("TUbicazioni"), QStringLiteral("Codice"), QStringLiteral("Ubicazione")}, id);
    d.show();
    EXPECT_EQ(d.txtCodice->text(), "5");
    // This Yes is for the question about changing the code; the box that follows it is the
    // refusal.
    script.answer(MsgBoxResult::Yes);
    d.txtCodice->setText(QStringLiteral("12"));
    // setText does not move the focus, so the handler is called by hand in place of a user leaving
    // the box.
    d.txtCodice_LostFocus();
    ASSERT_EQ(script.requests().size(), 2u);
    EXPECT_EQ(script.requests()[0].prompt, "Sicuro di voler cambiare il codice?");
    EXPECT_EQ(script.requests()[0].title, "Conferma");
    EXPECT_EQ(script.last().prompt, "Esiste già un record con il codice inserito");
    EXPECT_EQ(script.last().title, "Errore");
    // After the refusal the box shows the stored code again, so a later save does not carry 12
    // along.
    EXPECT_EQ(d.txtCodice->text(), "5");

    // Saved with the changed code still in the box (a button's shortcut leaves the focus
    // there): the check runs first and refuses it.
    script.clear();
    script.answer(MsgBoxResult::Yes);
    d.txtCodice->setText(QStringLiteral("12"));
    d.cmdSalva->click();
    EXPECT_EQ(script.last().prompt, "Esiste già un record con il codice inserito");
    // Read from the table, because the box alone would not show whether the refused code had been
    // written.
    EXPECT_EQ(valore(QStringLiteral("Select Codice From TUbicazioni Where ID = ?"), {id}).toInt(), 5);

    // No to the question, or an empty box, brings the previous code back.
    script.clear();
    // Code 40 is free, so here it is the No, not a duplicate, that brings 5 back.
    script.answer(MsgBoxResult::No);
    d.txtCodice->setText(QStringLiteral("40"));
    d.txtCodice_LostFocus();
    EXPECT_EQ(d.txtCodice->text(), "5");
    d.txtCodice->clear();
    d.txtCodice_LostFocus();
    EXPECT_EQ(d.txtCodice->text(), "5");

    script.clear();
    script.answer(MsgBoxResult::Yes);
    d.txtCodice->setText(QStringLiteral("40"));
    d.txtCodice_LostFocus();
    // Once the change is confirmed Tag follows the box, from 5 to 40.
    EXPECT_EQ(d.Tag(), "40");
    d.txtDescrizione->setText(QStringLiteral("Banco 2"));
    d.cmdSalva->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The record is looked up by ID, which stays the same while its code goes from 5 to 40.
    EXPECT_EQ(valore(QStringLiteral("Select Codice From TUbicazioni Where ID = ?"), {id}).toInt(), 40);
    EXPECT_EQ(valore(QStringLiteral("Select Ubicazione From TUbicazioni Where ID = ?"), {id}).toString(), "Banco 2");
}

TEST_P(FinestreAnagraficheTest, CodeTableRowInUseCannotBeDeleted)
{
    DialogScript script;
    cn->execute(QStringLiteral("Insert Into TLavorazioni (Codice, Lavorazione) Values (1, 'Cambio display')"));
    cn->execute(QStringLiteral("Insert Into TLavorazioni (Codice, Lavorazione) Values (2, 'Cambio batteria')"));
    // The card's Comunicazioni column holds 1, which puts "Cambio display" in use and leaves
    // "Cambio batteria" free.
    scheda(QStringLiteral("Comunicazioni"), "1");
    // No title texts are given, so the window falls back on its own, checked just below.
    frmGestioneDescrizioni elenco(contesto,
        {QString(), QString(), QStringLiteral("Codice"), QStringLiteral("Lavorazione"), QStringLiteral("TLavorazioni")});
    elenco.show();
    EXPECT_EQ(elenco.windowTitle(), "Gestione descrizioni");
    EXPECT_EQ(elenco.FrameElenco->title(), "Elenco records");
    script.answer(MsgBoxResult::Yes);
    elenco.FG->select(rigaCon(elenco.FG, 3, QStringLiteral("Cambio display")), 1);
    elenco.cmdElimina->click();
    // Here the question comes first and the check for linked cards after the Yes, the reverse of
    // the customer list.
    EXPECT_EQ(script.messages(),
        (std::vector<QString>{"Confermi la cancellazione della riga selezionata?",
            "Impossibile eliminare il record in quanto esistono schede di riferimento"}));
    EXPECT_EQ(elenco.FG->rows(), 3);
    script.clear();
    script.answer(MsgBoxResult::Yes);
    elenco.FG->select(rigaCon(elenco.FG, 3, QStringLiteral("Cambio batteria")), 1);
    elenco.cmdElimina->click();
    // The question alone: with no card linked, the deletion follows without a second box.
    EXPECT_EQ(script.messages().size(), 1u);
    ASSERT_EQ(elenco.FG->rows(), 2);
    EXPECT_EQ(elenco.FG->textMatrix(1, 3), "Cambio display");
    EXPECT_EQ(conta(QStringLiteral("TLavorazioni")), 1);
}

TEST_P(FinestreAnagraficheTest, RepairStateTextsAreCutAndDuplicatesRefused)
{
    DialogScript script;
    frmStatiRiparazione stati(contesto);
    stati.show();
    // Five states and the heading, so the state inserted next goes to row 6.
    ASSERT_EQ(stati.FG->rows(), 6);
    EXPECT_EQ(stati.FG->textMatrix(3, 2), "RIPARATO");
    // An empty answer asks again; the texts are cut to 8 and 50 characters.
    script.answerText(QString()).answerText(QStringLiteral("ATTESA RICAMBI")).answerText(QString(60, u'r'));
    stati.cmdInserisci->click();
    // The abbreviation is asked twice, because of the empty answer, and then the description once:
    // three prompts.
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_EQ(script.requests()[0].prompt, "Abreviazione:");
    EXPECT_EQ(script.requests()[0].title, "Abreviazione");
    EXPECT_EQ(script.requests()[2].prompt, "Descrizione Stato di Riparazione");
    EXPECT_EQ(script.requests()[2].title, "Stato di Riparazione");
    ASSERT_EQ(stati.FG->rows(), 7);
    // "ATTESA RICAMBI" cut to 8 characters, the blank included, leaves "ATTESA R".
    EXPECT_EQ(stati.FG->textMatrix(6, 2), "ATTESA R");
    EXPECT_EQ(stati.FG->textMatrix(6, 3), QString(50, u'r'));

    script.clear();
    // Cut to 8 characters, "RIPARATO BENE" becomes "RIPARATO", which exists already. The check for
    // duplicates therefore works on the cut text, not on what was typed.
    script.answerText(QStringLiteral("RIPARATO BENE")).answerText(QStringLiteral("Altro"));
    stati.cmdInserisci->click();
    // messages() holds the warning box alone, while requests() counts the text prompts too.
    EXPECT_EQ(script.messages(), std::vector<QString>{"La descrizione inserita già esiste."});
    EXPECT_EQ(script.last().title, "Attenzione");
    // The five original states and "ATTESA R": the refused one was not added.
    EXPECT_EQ(conta(QStringLiteral("TStatoRip")), 6);

    // Change: the prompts offer the row's texts; changing only the description is not
    // refused by the state's own row. A duplicate abbreviation is.
    script.clear();
    stati.FG->select(3, 1);
    // The abbreviation is confirmed unchanged and the description replaced; a check that did not
    // leave out the row being edited would refuse it.
    script.answerText(QStringLiteral("RIPARATO")).answerText(QStringLiteral("Pronto per il ritiro"));
    stati.cmdModifica->click();
    // The prompts start from the texts in the grid, so accepting a default keeps the value.
    EXPECT_EQ(script.requests()[0].defaultText, "RIPARATO");
    EXPECT_EQ(script.requests()[1].defaultText, "Riparato, pronto per il ritiro");
    EXPECT_EQ(stati.FG->textMatrix(3, 3), "Pronto per il ritiro");
    EXPECT_EQ(valore(QStringLiteral("Select StatoRiparazione From TStatoRip Where DescrBreve = 'RIPARATO'")).toString(),
        "Pronto per il ritiro");
    script.clear();
    // "INGRESSO" belongs to another state, so this change is refused and row 3 keeps its
    // abbreviation.
    script.answerText(QStringLiteral("INGRESSO")).answerText(QStringLiteral("X"));
    stati.cmdModifica->click();
    EXPECT_EQ(script.messages(), std::vector<QString>{"La descrizione inserita già esiste."});
    EXPECT_EQ(stati.FG->textMatrix(3, 2), "RIPARATO");
}

TEST_P(FinestreAnagraficheTest, RepairStatePromptsCanBeCancelled)
{
    DialogScript script;
    frmStatiRiparazione stati(contesto);
    stati.show();
    // Cancelling the first prompt ends the insertion at once, unlike an empty answer, which
    // repeats the prompt.
    script.cancel();
    stati.cmdInserisci->click();
    EXPECT_EQ(script.requests().size(), 1u);
    script.clear();
    // Cancelling at the second prompt drops the abbreviation already given; nothing is written
    // until both texts are there, so the count stays at 5.
    script.answerText(QStringLiteral("NUOVO")).cancel();
    stati.cmdInserisci->click();
    EXPECT_EQ(script.requests().size(), 2u);
    EXPECT_EQ(conta(QStringLiteral("TStatoRip")), 5);
    script.clear();
    stati.FG->select(1, 1);
    // The same holds for a change: neither the grid nor the table takes the new abbreviation when
    // the description is cancelled.
    script.answerText(QStringLiteral("CAMBIATO")).cancel();
    stati.cmdModifica->click();
    EXPECT_EQ(stati.FG->textMatrix(1, 2), "INGRESSO");
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TStatoRip Where DescrBreve = 'INGRESSO'")).toInt(), 1);
}

TEST_P(FinestreAnagraficheTest, RepairStateInUseCannotBeDeleted)
{
    DialogScript script;
    // One job card uses the state with ID 2, shown in row 2.
    scheda(QStringLiteral("ID_StatoRip"), 2);
    frmStatiRiparazione stati(contesto);
    stati.show();
    stati.FG->select(2, 1);
    stati.cmdElimina->click();
    EXPECT_EQ(
        script.messages(), std::vector<QString>{"Impossibile eliminare lo stato in quanto risulta utilizzato nelle schede."});
    EXPECT_EQ(script.last().style & fx::ui::Critical, fx::ui::Critical);
    EXPECT_EQ(stati.FG->rows(), 6);
    script.clear();
    // Row 5 holds "NON RIP.", which no card uses, so it can be deleted.
    stati.FG->select(5, 1);
    stati.cmdElimina->click(); // no question
    EXPECT_TRUE(script.requests().empty());
    ASSERT_EQ(stati.FG->rows(), 5);
    // Five states less the one deleted; the state in use is among the four left.
    EXPECT_EQ(conta(QStringLiteral("TStatoRip")), 4);
    EXPECT_EQ(valore(QStringLiteral("Select Count(*) From TStatoRip Where DescrBreve = 'NON RIP.'")).toInt(), 0);
}

TEST_P(FinestreAnagraficheTest, MainWindowCommandsOpenTheWindows)
{
    DialogScript script;
    // The registrations are shared by the whole test program. Clearing them first makes sure the
    // windows seen here come from RegistraFinestreAnagrafiche, and clearing them at the end leaves
    // none to later tests.
    Finestre::azzera();
    RegistraFinestreAnagrafiche();
    int viste = 0;
    // The handler has to be set before mostra and must close the window itself, since mostra does
    // not return while a modal window is open.
    QuandoSiApre<frmClientiElenco>([&](frmClientiElenco* w) {
        ++viste;
        EXPECT_EQ(w->windowTitle(), "Elenco Clienti");
        w->cmdChiudi->click();
    });
    // True says that a window was registered, not that it was seen; the count viste is there for
    // that.
    EXPECT_TRUE(Finestre::mostra(Finestra::ClientiElenco));
    QuandoSiApre<frmStatiRiparazione>([&](frmStatiRiparazione* w) {
        ++viste;
        EXPECT_EQ(w->FG->rows(), 6);
        w->cmdChiudi->click();
    });
    EXPECT_TRUE(Finestre::mostra(Finestra::StatiRiparazione));
    QuandoSiApre<frmGestioneDescrizioni>([&](frmGestioneDescrizioni* w) {
        ++viste;
        EXPECT_EQ(w->windowTitle(), "Gestione Ubicazioni");
        EXPECT_EQ(w->FrameElenco->title(), "Elenco Ubicazioni delle Apparecchiature");
        EXPECT_EQ(w->parametri().pblNomeTabella, "TUbicazioni");
        w->cmdChiudi->click();
    });
    // These texts go straight to the window, which is built from the parameters passed and not
    // looked up in TabelleDescrizioni().
    EXPECT_TRUE(Finestre::mostraDescrizioni(
        {QStringLiteral("Gestione Ubicazioni"), QStringLiteral("Elenco Ubicazioni delle Apparecchiature"),
            QStringLiteral("Codice"), QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")}));
    // The expectations inside the handlers are not run if a window fails to open, so the count
    // proves that all three did.
    EXPECT_EQ(viste, 3);
    EXPECT_TRUE(script.requests().empty());
    Finestre::azzera();
}

namespace {

// On SQLite, where another program can leave in a column what its kind does not hold.
class FinestreAnagraficheSqlite : public FinestreAnagraficheTest { };
// Deriving the fixture brings its helpers but not its tests: those written for
// FinestreAnagraficheTest do not run a second time under this name.
INSTANTIATE_TEST_SUITE_P(
    Motori, FinestreAnagraficheSqlite, ::testing::Values(fx::db::Engine::SQLite), fx::test::EngineParamName());

} // namespace

// An older release's text in a code column, shown as it is, is written back as it was by a save
// of the description; a code typed in its place is written.
TEST_P(FinestreAnagraficheSqlite, AnOlderTextInTheCodeSurvivesASaveOfTheDescription)
{
    DialogScript script;
    // The record starts with the ordinary code 5, which is then overwritten from outside the
    // program's own connection.
    const int id = int(cn->insertGetId(QStringLiteral("Insert Into TUbicazioni (Codice, Ubicazione) Values (5, 'Banco')")));
    {
        const auto [codice, uscita] = fx::test::scriviComeVersioneVecchia(
            database().connectionString(), QStringLiteral("UPDATE TUbicazioni SET Codice = 'abc' WHERE ID = %1;").arg(id));
        // Stops here if the text could not be written, since the rest would otherwise run on code
        // 5 and prove nothing.
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    const QString file = fx::db::ConnectionString::parse(database().connectionString()).dataSource;
    const auto salvato = [&] {
        // quote() shows how the value is stored: a text comes out in quotes, as 'abc', and a
        // number bare, as 7. The tool puts a "|" between the two columns.
        return fx::test::sqlite3Tool(
            file, QStringLiteral("SELECT quote(Codice), Ubicazione FROM TUbicazioni WHERE ID = %1;").arg(id))
            .second.toStdString();
    };
    const TabellaDescrizioni ubicazioni{QStringLiteral("TUbicazioni"), QStringLiteral("Codice"), QStringLiteral("Ubicazione")};
    {
        // The braces end this first window before the second one opens on the same record.
        frmGestioneDescrizioneEdit d(contesto, ubicazioni, id);
        d.show();
        EXPECT_EQ(d.txtCodice->text(), "abc");
        d.txtDescrizione->setText(QStringLiteral("Banco 2"));
        d.cmdSalva->click();
        // The code was not touched, so the save neither asks about it nor complains that it is not
        // a number.
        EXPECT_TRUE(script.requests().empty()) << script.messages().front().toStdString();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(salvato(), "'abc'|Banco 2");
    }
    // The second window starts from the record as the first save left it, with 'abc' still in the
    // code.
    frmGestioneDescrizioneEdit d(contesto, ubicazioni, id);
    d.show();
    // Answers the question about changing the code, which the save raises because the box no
    // longer holds the stored text.
    script.answer(MsgBoxResult::Yes);
    d.txtCodice->setText(QStringLiteral("7"));
    d.cmdSalva->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The bare 7 shows that the typed code is stored as a number, while the description stays as
    // the first save wrote it.
    EXPECT_EQ(salvato(), "7|Banco 2");
}
