// The opener's customer windows: listed by name only, added, edited and deleted from the
// card; the record stored as typed, without duplicate checks; a customer with cards stays.
#include "card_opener/VistaDiProva.h"

#include "main/frame/Contesto.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "testsupport/Modale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fx;
using fx::test::QuandoSiApre;

namespace {

// Runs the customer list and record windows against the test database. Tests queue the answers and
// the typing first, then click, because a click returns when the windows it opened have closed.
class OpenerCustomers : public vista::prova::Vista {
protected:
    void SetUp() override
    {
        Vista::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The tests build their windows straight from frame::ContestoProgramma(), mostly without
        // opening a card, so the context must be in place before they start.
        vista::impostaContesto(riga(QStringLiteral("0")));
    }
    std::unique_ptr<frame::frmClientiElenco> elenco()
    {
        // The window has no parent, so the returned pointer is its sole owner and the list goes
        // away with the test's variable.
        auto e = std::make_unique<frame::frmClientiElenco>(frame::ContestoProgramma(), nullptr, frame::ProfiloClienti::Vista);
        e->show();
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
        return e;
    }
    static QStringList nomi(const frame::frmClientiElenco& e)
    {
        QStringList n;
        // Row 0 is skipped as the heading. In this grid column 1 holds the customer's ID, column 2
        // the name and column 4 the town.
        for (int r = 1; r < e.FG->rows(); ++r) n << e.FG->textMatrix(r, 2);
        return n;
    }
    // The record window, once it opens: the boxes typed in, then saved.
    static void nelCliente(std::map<QString, QString> testi)
    {
        // Call this before the click that opens the window. The map is captured by value because
        // the callback runs after this function has returned. Boxes the map does not name keep
        // what the window loaded.
        QuandoSiApre<frame::frmCliente>([testi](frame::frmCliente* w) {
            for (const auto& [box, testo] : testi) jobcard::prova::controllo<QLineEdit>(*w, box)->setText(testo);
            w->cmdSalva->click();
        });
    }
    QString colonna(const char* col, long long id)
    {
        // The column's name is put into the statement's text because SQL takes no parameter in
        // place of a name.
        return db()
            .scalar(QStringLiteral("Select %1 From TClienti Where ID = %2").arg(QString::fromLatin1(col)).arg(id))
            .toString();
    }
};

TEST_P(OpenerCustomers, TheListFiltersByNameOnly)
{
    // Inserted out of alphabetical order, so the expected lists also prove the sorting. The third
    // name holds a backquote, the form in which an apostrophe is stored.
    for (const char* n : {"Rossi Mario", "Bianchi Anna", "D`Amico Luca"})
        database().exec(
            QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values (?, '333')"), {QString::fromUtf8(n)});
    auto e = elenco();
    EXPECT_EQ(e->windowTitle(), "Elenco clienti");
    // The missing telephone box and reset button are what tells the opener's list from the main
    // program's in these tests.
    EXPECT_EQ(e->findChild<QLineEdit*>("txtTelefono"), nullptr);
    EXPECT_EQ(e->findChild<QPushButton*>("cmdReset"), nullptr);
    EXPECT_EQ(nomi(*e), (QStringList{"Bianchi Anna", "D`Amico Luca", "Rossi Mario"}));
    // "anna" finds a capitalised name, "ss" matches inside "Rossi", and "d'am" typed with an
    // apostrophe finds the stored backquote. The searches run in one window, so the empty text
    // last must bring back all three names.
    for (const auto& [filtro, attesi] : {std::pair{"anna", QStringList{"Bianchi Anna"}},
             std::pair{"ss", QStringList{"Rossi Mario"}}, std::pair{"d'am", QStringList{"D`Amico Luca"}},
             std::pair{"", QStringList{"Bianchi Anna", "D`Amico Luca", "Rossi Mario"}}}) {
        e->txtTesto->setText(QString::fromLatin1(filtro));
        e->cmdCerca->click();
        EXPECT_EQ(nomi(*e), attesi) << filtro;
        EXPECT_EQ(e->txtTesto->text(), QString::fromLatin1(filtro)); // the box keeps what was typed
    }
}

// A new customer is stored as typed (only the name's and the town's apostrophes become
// backquotes), with no check against the others, and shown first in the list.
TEST_P(OpenerCustomers, ANewCustomerIsStoredAsTypedWithoutChecks)
{
    // This customer has the telephone number the new one is given, so a check for duplicates would
    // have something to ask about.
    database().exec("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('ALTRO', '3331234567')");
    auto e = elenco();
    nelCliente({{"txtCliente_NomeCognome", "d'Angelo Rita "}, {"txtCliente_Indirizzo", "Via dell'Orto 3"},
        {"txtCliente_Citta", "L'Aquila"}, {"txtCliente_NumeroTelefono", " 3331234567"}});
    e->cmdInserisci->click();
    EXPECT_TRUE(dialoghi_.requests().empty());
    // The row just inserted has the highest ID, the key being assigned in rising order.
    const long long id = conta("Select Max(ID) From TClienti");
    EXPECT_EQ(colonna("NomeCognome", id), "d`Angelo Rita ");
    EXPECT_EQ(colonna("Indirizzo", id), "Via dell'Orto 3");
    EXPECT_EQ(colonna("Citta", id), "L`Aquila");
    EXPECT_EQ(colonna("NumeroTelefono", id), " 3331234567");
    EXPECT_EQ(conta("Select Count(*) From TClienti"), 2);
    EXPECT_EQ(conta("Select Count(*) From TClienti Where NomeCognome = '123-456-789-0X1'"), 0);
    // By name "ALTRO" would come before "d`Angelo", so row 1 shows that the new customer is put
    // ahead of the sorting, and it is also left selected.
    EXPECT_EQ(e->FG->textMatrix(1, 1), QString::number(id));
    EXPECT_EQ(e->FG->row(), 1);
}

TEST_P(OpenerCustomers, AnEditedCustomerIsRereadInItsRow)
{
    const long long id = inserisci("Insert Into TClienti (NomeCognome, Citta) Values ('Verdi', 'Pisa')");
    auto e = elenco();
    // The edit works on the selected row, here the one customer in the table.
    e->FG->select(1, 1);
    // Just the town is typed. The name box keeps the loaded "Verdi", and the check on NomeCognome
    // below proves that saving does not blank it.
    nelCliente({{"txtCliente_Citta", "Lucca"}});
    e->cmdModifica->click();
    EXPECT_EQ(colonna("Citta", id), "Lucca");
    EXPECT_EQ(colonna("NomeCognome", id), "Verdi");
    EXPECT_EQ(e->FG->textMatrix(1, 4), "Lucca");
}

TEST_P(OpenerCustomers, ACustomerWithCardsCannotBeDeleted)
{
    // The initials fix the sorted order the selections rely on: row 1 is the customer with a card,
    // row 2 the one without.
    const long long conScheda = inserisci("Insert Into TClienti (NomeCognome) Values ('A con scheda')");
    const long long senza = inserisci("Insert Into TClienti (NomeCognome) Values ('B senza')");
    database().exec(QStringLiteral("Insert Into TApparecchi (NumeroScheda, ID_Cliente) Values (1, %1)").arg(conScheda));
    auto e = elenco();
    e->FG->select(1, 1);
    e->cmdElimina->click();
    // A single message, with no answer queued: the refusal comes instead of the confirmation, not
    // after it.
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Impossibile cancellare il cliente in quanto esistono schede collegate.");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TClienti Where ID = %1").arg(conScheda)), 1);

    e->FG->select(2, 1);
    // The same row is tried twice, first with No, which must leave the record, then with Yes. The
    // selection survives the refusal, so the second click needs no new select.
    dialoghi_.answer(ui::MsgBoxResult::No);
    e->cmdElimina->click();
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TClienti Where ID = %1").arg(senza)), 1);
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    e->cmdElimina->click();
    // Messages pile up over the test and the first is still the refusal, hence the last one is
    // read.
    EXPECT_EQ(dialoghi_.messages().back(), "Eliminare il cliente selezionato?");
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TClienti Where ID = %1").arg(senza)), 0);
    EXPECT_EQ(nomi(*e), QStringList{"A con scheda"});
}

// From the card: the list is the opener's, and a customer inserted there becomes the card's.
TEST_P(OpenerCustomers, TheCardOpensTheOpenersCustomerWindows)
{
    auto f = apri(0);
    ASSERT_TRUE(f);
    // Starts false, so the test also fails if the list never opens.
    bool vista = false;
    QuandoSiApre<frame::frmClientiElenco>([&vista](frame::frmClientiElenco* w) {
        vista = w->findChild<QLineEdit*>("txtTelefono") == nullptr && w->windowTitle() == "Elenco clienti";
        // Closing the window lets the click below return.
        w->close();
    });
    c<QPushButton>(*f, "cmdGestioneClienti")->click();
    EXPECT_TRUE(vista);

    database().exec("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Omonimo', '339')");
    nelCliente({{"txtCliente_NomeCognome", "nuova cliente"}, {"txtCliente_NumeroTelefono", "339"}});
    c<QPushButton>(*f, "cmdInserisciCliente")->click();
    EXPECT_TRUE(dialoghi_.requests().empty());
    EXPECT_EQ(c<QLineEdit>(*f, "txtCliente_NomeCognome")->text(), "nuova cliente");
    // The name box's tag carries the ID of the card's customer. Comparing it with the highest ID
    // proves that the card took the new record and not "Omonimo", who has the same number.
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), QString::number(conta("Select Max(ID) From TClienti")));
    EXPECT_TRUE(f->blnModificato);
}

// The record's captions as the opener writes them (the mobile number's in lower case).
TEST_P(OpenerCustomers, TheRecordShowsItsOwnCaptions)
{
    const std::pair<const char*, const char*> casi[] = {{"txtCliente_NomeCognome", "Denominazione"},
        {"txtCliente_Indirizzo", "Indirizzo"}, {"txtCliente_Citta", "Città"}, {"txtCliente_Cap", "CAP"},
        {"txtCliente_Prov", "Prov"}, {"txtTelFisso", "Num. Tel. fisso"}, {"txtCliente_NumeroTelefono", "Num. Tel. cellulare"},
        {"txtCodFis", "Cod.Fis."}, {"txtPIVA", "P.IVA"}, {"txtCliente_Email", "Email"}};
    frame::frmCliente w(frame::ContestoProgramma(), 0, nullptr, frame::ProfiloClienti::Vista);
    for (const auto& [campo, testo] : casi) {
        const QWidget* box = w.findChild<QWidget*>(QString::fromLatin1(campo));
        ASSERT_NE(box, nullptr) << campo;
        QString didascalia;
        // A caption is found through the label's buddy, whatever the label is called. A box
        // without a label leaves the text empty and fails the comparison.
        for (const QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy() == box)
                didascalia = l->text();
        EXPECT_EQ(didascalia, QString::fromUtf8(testo)) << campo;
    }
    // The same window under the main program's profile, to show that the capital in "Cellulare"
    // depends on the profile.
    frame::frmCliente principale(frame::ContestoProgramma(), 0, nullptr, frame::ProfiloClienti::Principale);
    for (const QLabel* l : principale.findChildren<QLabel*>())
        if (l->buddy() == principale.txtCliente_NumeroTelefono) {
            EXPECT_EQ(l->text(), "Num. Tel. Cellulare");
        }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, OpenerCustomers, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
