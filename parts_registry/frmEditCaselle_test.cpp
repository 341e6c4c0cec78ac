// The article window's boxes as a user works them: a price shown with VAT and then visited,
// the price box's limit through many visits, a code typed in lower case up to its size.
#include "parts_registry/RegistroDiProva.h"

#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/ValoriVecchi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace fx;
using namespace fx::registry;

namespace {

class CaselleArticolo : public test::RegistroDiProva {
protected:
    // The focus into a box and out of it again with the Tab key, as a user passes through.
    static void entra(QLineEdit* casella)
    {
        casella->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    static void esci()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

// Shown with VAT the price is written without separators; visited and left unedited, the
// mask formats it, and so it stays through every later visit.
TEST_P(CaselleArticolo, APriceShownWithVatIsFormattedByItsMaskOnceVisited)
{
    Articolo a = articolo("DSP01", "Display");
    a.przList = {euro("9,99"), euro("1234,56"), euro("0"), euro("0"), euro("0")};
    a.aliqIvaVendita = 22;
    const long long id = nuovo(a);
    frmEdit& f = apri(id);
    ui::DialogScript risposte;
    f.chkInserisciPrezziIvati->click();
    QLineEdit* listino = f.txtPrzList[1];
    EXPECT_EQ(listino->text(), "1506,16");
    for (int visita = 0; visita < 2; ++visita) {
        entra(listino);
        EXPECT_EQ(listino->text(), "1506,16") << visita;
        esci();
        EXPECT_EQ(listino->text(), "1.506,16") << visita;
    }
    EXPECT_TRUE(risposte.requests().empty());
    // The price saved is still the net one.
    f.chkInserisciPrezziIvati->click();
    EXPECT_EQ(listino->text(), "1234,56");
    f.cmdSalva->click();
    EXPECT_TRUE(risposte.messages().empty()) << (risposte.messages().empty() ? "" : risposte.messages()[0].toStdString());
    EXPECT_EQ(caricaArticolo(db(), id)->przList[1], euro("1234,56"));
}

// The price box takes eight characters as typed, however often it is formatted and visited.
TEST_P(CaselleArticolo, APriceBoxsLimitStaysWhatItIsThroughEveryVisit)
{
    ui::DialogScript risposte;
    frmEdit& f = apri(0);
    f.txtCodice->setText(QStringLiteral("VETRO")); // the box the window opens on, mandatory
    QLineEdit* prezzo = f.txtPrezzoAcq;
    ASSERT_EQ(ui::maxLength(prezzo), 8);
    for (int visita = 0; visita < 4; ++visita) {
        SCOPED_TRACE(visita);
        entra(prezzo);
        prezzo->selectAll();
        QTest::keyClicks(prezzo, QStringLiteral("12345678901234567"));
        EXPECT_EQ(prezzo->text(), "12345678");
        esci();
        EXPECT_EQ(prezzo->text(), "12.345.678,00");
    }
    EXPECT_TRUE(risposte.requests().empty());
}

// A code typed in lower case up to the column's 30 characters keeps them in upper case: a
// letter without a capital of its own ("ß") stays, and the article is saved with it.
TEST_P(CaselleArticolo, ACodeTypedUpToItsSizeKeepsItsLengthInUpperCase)
{
    const QString digitato = QStringLiteral("straße-") + QString(23, u'x');
    ASSERT_EQ(digitato.size(), 30);
    const QString codice = QStringLiteral("STRAßE-") + QString(23, u'X');
    ui::DialogScript risposte;
    frmEdit& f = apri(0);
    entra(f.txtCodice);
    QTest::keyClicks(f.txtCodice, digitato);
    esci();
    EXPECT_EQ(f.txtCodice->text(), codice);
    f.txtDescrizione->setText(QStringLiteral("Vetro"));
    f.cmdSalva->click();
    EXPECT_TRUE(risposte.messages().empty()) << (risposte.messages().empty() ? "" : risposte.messages()[0].toStdString());
    ASSERT_GT(f.ID_Record, 0);
    EXPECT_EQ(caricaArticolo(db(), f.ID_Record)->codice, codice);
}

// A price of eight digits before the decimals, as its box's limit lets it be typed, shows whole
// once formatted, in every price box, loaded and after a visit. The prices are Singles: eight
// digits that a Single holds exactly, read back alike from both engines.
TEST_P(CaselleArticolo, APriceOfEightDigitsIsShownWhole)
{
    Articolo a = articolo("DSP01", "Display");
    const Currency otto = euro("12345678");
    a.prezzoAcq = a.prezzoUltAcq = otto;
    a.przList = {otto, otto, otto, otto, otto};
    frmEdit& f = apri(nuovo(a));
    std::vector<QLineEdit*> prezzi{f.txtPrezzoAcq, f.txtPrezzoUltAcq};
    prezzi.insert(prezzi.end(), std::begin(f.txtPrzList), std::end(f.txtPrzList));
    const auto intero = [](QLineEdit* b) {
        EXPECT_EQ(b->text(), "12.345.678,00");
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), test::spazioDelTesto(b));
    };
    for (QLineEdit* b : prezzi) {
        SCOPED_TRACE(b->objectName().toStdString());
        intero(b);
    }
    for (QLineEdit* b : prezzi) {
        SCOPED_TRACE(b->objectName().toStdString());
        entra(b);
        esci(); // the focus goes on to the next box, which shows its number unformatted
        intero(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, CaselleArticolo, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace

namespace {

// What an older release left in the article's number columns (written with the checks dropped)
// survives a save of another field; a price the user types is stored as typed.
class ValoriVecchiArticolo : public test::RegistroDiProva { };

TEST_P(ValoriVecchiArticolo, ANumberColumnsOlderValueSurvivesASaveOfAnotherField)
{
    const long long id = nuovo(articolo("DSP01", "Display"));
    const struct {
        const char* colonna;
        const char* letterale;
    } casi[] = {
        {"PrzList2", "'abc'"},
        {"PrzList3", "x'01'"},
        {"PrezzoAcq", "'abc'"},
        {"ScortaMin", "'xyz'"},
        {"AliqIvaVendita", "'iva'"},
        {"ID_Fornitore", "'f1'"},
    };
    const QString cs = database().connectionString();
    for (const auto& c : casi)
        test::scriviValoreVecchio(
            cs, QStringLiteral("TPezziSchedario"), QString::fromLatin1(c.colonna), id, QString::fromLatin1(c.letterale));
    std::map<QString, QString> prima;
    for (const auto& c : casi)
        prima[QString::fromLatin1(c.colonna)]
            = test::valoreMemorizzato(cs, QStringLiteral("TPezziSchedario"), QString::fromLatin1(c.colonna), id);

    ui::DialogScript risposte;
    frmEdit& f = apri(id);
    EXPECT_EQ(f.txtPrzList[1]->text(), QStringLiteral("abc"));
    EXPECT_EQ(f.txtScortaMin->text(), QStringLiteral("xyz"));
    f.txtDescrizione->setText(QStringLiteral("Display nuovo"));
    f.txtPrzList[0]->setText(QStringLiteral("12,50"));
    f.cmdSalva->click();
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    for (const auto& [colonna, valore] : prima) {
        SCOPED_TRACE(colonna.toStdString());
        EXPECT_EQ(test::valoreMemorizzato(cs, QStringLiteral("TPezziSchedario"), colonna, id), valore);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("Select Descrizione From TPezziSchedario Where ID = ?"), {Value(id)}).toString(),
        QStringLiteral("Display nuovo"));
    EXPECT_EQ(
        test::valoreMemorizzato(cs, QStringLiteral("TPezziSchedario"), QStringLiteral("PrzList1"), id), QStringLiteral("12.5"));
}

// A box the user changed to a text that is no number refuses the save: nothing is written.
TEST_P(ValoriVecchiArticolo, AChangedBoxThatHoldsNoNumberRefusesTheSave)
{
    const long long id = nuovo(articolo("DSP01", "Display"));
    const QString cs = database().connectionString();
    test::scriviValoreVecchio(cs, QStringLiteral("TPezziSchedario"), QStringLiteral("ScortaMin"), id, QStringLiteral("'xyz'"));
    ui::DialogScript risposte;
    frmEdit& f = apri(id);
    f.txtDescrizione->setText(QStringLiteral("Display nuovo"));
    f.txtScortaMin->setText(QStringLiteral("xy"));
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], QStringLiteral("La Scorta Min. deve essere un numero intero"));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Descrizione From TPezziSchedario Where ID = ?"), {Value(id)}).toString(),
        QStringLiteral("Display"));
    EXPECT_EQ(
        test::valoreMemorizzato(cs, QStringLiteral("TPezziSchedario"), QStringLiteral("ScortaMin"), id), QStringLiteral("'xyz'"));
}

INSTANTIATE_TEST_SUITE_P(SQLite, ValoriVecchiArticolo, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
