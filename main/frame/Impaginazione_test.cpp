// The frame's windows fit a 1366 × 768 screen, their boxes as wide as what they hold; the
// views go to impaginazione/*.png for a person to look at.
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Finestre.h"
#include "main/frame/MainForm.h"
#include "main/frame/frmBackup.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioneEdit.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmInformativa.h"
#include "main/frame/frmInputBox.h"
#include "main/frame/frmLogin.h"
#include "main/frame/frmNovita.h"
#include "main/frame/frmOperatori.h"
#include "main/frame/frmRicostruzioneDatabase.h"
#include "main/frame/frmStatiRiparazione.h"
#include "main/frame/winHelp.h"

#include "platform/ui/DialogScript.h"
#include "testsupport/Impaginazione.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace fx;
using namespace fx::frame;

namespace {

// Takes the database and the context from the base fixture and adds only the clearing of the
// window state after each test.
class FrameLayout : public test::AnagraficheDiProva {
protected:
    // Finestre is reached through a static call, so what it holds would otherwise carry over into
    // the next test.
    void TearDown() override { Finestre::azzera(); }
};

using Crea = std::function<std::unique_ptr<QWidget>(Contesto&)>;
// Turns a function returning a new W into one returning an owned QWidget, so that windows of
// different classes fit in one table. W cannot be deduced from a lambda, which is why each entry
// spells it out, as in con<frmLogin>.
template <class W> Crea con(std::function<W*(Contesto&)> f)
{
    // f is captured by copy because the returned function outlives this call.
    return [f](Contesto& c) { return std::unique_ptr<QWidget>(f(c)); };
}

TEST_P(FrameLayout, EveryWindowFitsTheScreen)
{
    // One brand in the table, so that the description list has a row to show.
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Apple')"));
    // The table holds functions and not windows, so each window is built only when its turn comes
    // in the loop. The names tell the entries apart, also where one class appears twice, as
    // frmClientiElenco does.
    const struct {
        const char* nome;
        Crea crea;
    } finestre[] = {
        {"MainForm", con<MainForm>([](Contesto& c) { return new MainForm(c); })},
        {"frmLogin", con<frmLogin>([](Contesto& c) { return new frmLogin(c); })},
        {"frmOperatori", con<frmOperatori>([](Contesto& c) { return new frmOperatori(c); })},
        {"frmBackup", con<frmBackup>([](Contesto& c) { return new frmBackup(c); })},
        {"frmRicostruzioneDatabase", con<frmRicostruzioneDatabase>([](Contesto& c) { return new frmRicostruzioneDatabase(c); })},
        {"frmInputBox", con<frmInputBox>([](Contesto&) {
             // The label gets a real prompt, so the window is measured with text in it.
             auto* d = new frmInputBox;
             d->lblDescrizioneInput->setText(QStringLiteral("Inserire la password principale"));
             return d;
         })},
        {"frmInformativa", con<frmInformativa>([](Contesto&) { return new frmInformativa; })},
        {"frmNovita", con<frmNovita>([](Contesto&) { return new frmNovita; })},
        {"frmCliente", con<frmCliente>([](Contesto& c) { return new frmCliente(c, 0); })},
        {"frmClientiElenco", con<frmClientiElenco>([](Contesto& c) { return new frmClientiElenco(c); })},
        {"frmClientiElenco_vista",
            con<frmClientiElenco>([](Contesto& c) { return new frmClientiElenco(c, nullptr, ProfiloClienti::Vista); })},
        {"frmGestioneDescrizioni", con<frmGestioneDescrizioni>([](Contesto& c) {
             // The order here is title, list heading, code column, description column, table; the
             // edit dialog below takes the table first.
             return new frmGestioneDescrizioni(c,
                 {QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
                     QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")});
         })},
        {"frmGestioneDescrizioneEdit", con<frmGestioneDescrizioneEdit>([](Contesto& c) {
             return new frmGestioneDescrizioneEdit(
                 c, {QStringLiteral("TMarche"), QStringLiteral("Codice"), QStringLiteral("Marca")}, 0);
         })},
        {"frmStatiRiparazione", con<frmStatiRiparazione>([](Contesto& c) { return new frmStatiRiparazione(c); })},
        {"winHelp", con<winHelp>([](Contesto&) {
             auto* h = new winHelp;
             h->SetHelpText(QStringLiteral("Le colonne dell'elenco schede si scelgono nella tabella."));
             return h;
         })},
    };
    for (const auto& f : finestre) {
        // All windows share the same check, so the trace is what names the failing one.
        SCOPED_TRACE(f.nome);
        std::unique_ptr<QWidget> w = f.crea(contesto);
        // The unique_ptr owns the window; if closing it also deleted it, it would be deleted
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList p = test::problemiImpaginazione(w.get(), QString::fromLatin1(f.nome));
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
    }
}

// What the windows show once used: the copy done, the brand editor's dialog opened by its
// "Inserisci", the customer list with its customers.
TEST_P(FrameLayout, EveryWindowFitsTheScreenOnceUsed)
{
    // The same check as in the test above, for a window the caller keeps and has already brought
    // to the state to be measured.
    const auto vedi = [](QWidget* w, const char* nome) {
        SCOPED_TRACE(nome);
        const QStringList p = test::problemiImpaginazione(w, QString::fromLatin1(nome));
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
    };
    {
        // Declared before the window, so the folder outlives it and is removed with the copy at
        // the end of the block.
        QTemporaryDir cartella;
        ASSERT_TRUE(cartella.isValid());
        ui::DialogScript dialoghi;
        frmBackup f(contesto);
        // The window lives on the stack, so Qt must not delete it when it closes.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.txtCartellaBackup->setText(cartella.path());
        f.show();
        QApplication::processEvents();
        f.cmdEsegui->click();
        // The text is read straight after the click, so the copy must be finished when click()
        // returns. The test stops here otherwise, as the layout of an uncopied state is not what
        // is wanted.
        ASSERT_EQ(f.lblMessaggioAttesa->text(), QStringLiteral("Copia Completata"));
        vedi(&f, "frmBackup_copiata");
    }
    {
        frmGestioneDescrizioni marchi(contesto,
            {QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
                QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")});
        marchi.show();
        QApplication::processEvents();
        // Set only inside the handler below; without it the test would pass even if the dialog
        // never opened.
        bool vista = false;
        // The handler is put in place before the click that opens the dialog. It checks the dialog
        // while it is open, then rejects it.
        test::QuandoSiApre<frmGestioneDescrizioneEdit>([&](frmGestioneDescrizioneEdit* d) {
            vedi(d, "frmGestioneDescrizioneEdit_inserisci");
            vista = true;
            d->reject();
        });
        marchi.cmdInserisci->click();
        EXPECT_TRUE(vista);
    }
    {
        // Names of different lengths, inserted before the list window is built so that it has them
        // to load.
        for (const char* nome : {"ROSSI MARIO", "BIANCHI ANNA MARIA", "VERDI GIUSEPPE"})
            cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome, Indirizzo, Citta, NumeroTelefono) Values (?, "
                                       "'Via Roma 12', 'Bologna', '3331234567')"),
                {QString::fromLatin1(nome)});
        frmClientiElenco clienti(contesto);
        vedi(&clienti, "frmClientiElenco_clienti");
    }
}

// The customer: name and address beside the phones and codes, short codes narrow, the notes
// under both columns.
TEST_P(FrameLayout, TheCustomerStandsInTwoColumnsOverItsNotes)
{
    frmCliente d(contesto, 0);
    d.show();
    // Boxes get their final positions once the window is shown and its pending events are handled;
    // measured earlier, the geometry below would mean nothing.
    QApplication::processEvents();
    // geometry() counts from the parent widget, so these comparisons hold for boxes that share a
    // parent. The phone must start to the right of the name's last pixel.
    EXPECT_GT(d.txtTelFisso->geometry().left(), d.txtCliente_NomeCognome->geometry().right());
    // The tops may differ by up to 3 pixels: 40 and 43 pass, 40 and 44 do not.
    EXPECT_LT(std::abs(d.txtTelFisso->geometry().top() - d.txtCliente_NomeCognome->geometry().top()), 4);
    // With a name box 300 pixels wide, the Cap box must stay under 100.
    EXPECT_LT(d.txtCliente_Cap->width(), d.txtCliente_NomeCognome->width() / 3);
    EXPECT_LT(d.txtPIVA->width(), d.txtCliente_Email->width());
    EXPECT_GT(d.txtAnnotazioni->geometry().top(), d.txtCliente_Prov->geometry().bottom());
    // The notes must reach under the second column, with one pixel of tolerance: if the phone box
    // ends at 600, the notes must end at 599 or beyond.
    EXPECT_GT(d.txtAnnotazioni->geometry().right(), d.txtTelFisso->geometry().right() - 2);
    EXPECT_GT(d.cmdSalva->geometry().top(), d.txtAnnotazioni->geometry().bottom());
}

// Repeats each layout test for every engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, FrameLayout, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
