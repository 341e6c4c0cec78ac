/*
 * Exercises the form layout by building small windows, showing them and reading back the geometry
 * Qt gave their controls. A window is filled through ui::Form, given a size, shown, and then the
 * pending events are processed; widths and positions mean nothing before that, so the order
 * matters wherever geometry is read. Expected sizes come from ui::widthFor or from font metrics
 * rather than fixed pixels where the font decides them. Several tests also pass the window to
 * test::problemiImpaginazione, which returns one text per layout problem, and print those texts
 * when the expectation fails.
 */
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "testsupport/Impaginazione.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fx;

namespace {

// A window as a shop's forms are: two columns, a date, a number, free text, a list with its
// "+" button, a frame, the buttons at the foot.
struct Modulo : QWidget {
    QLineEdit* data;
    QLineEdit* numero;
    QLineEdit* testo;
    QComboBox* marca;
    QPushButton* piu;
    QPushButton* salva;
    Modulo()
    {
        // The Form is a local handle holding pointers to the widget and its grid; the layout and
        // controls stay with the window after the constructor ends.
        ui::Form f(this, 2);
        data = f.row(QStringLiteral("&Data"), ui::sized(ui::box(this, QStringLiteral("txtData"), 10), 10, ui::Content::Date));
        numero = f.row(QStringLiteral("Numero"), ui::sized(ui::box(this, QStringLiteral("txtNumero")), 6, ui::Content::Number));
        f.nextColumn();
        testo = f.row(QStringLiteral("Modello"), ui::box(this, QStringLiteral("txtModello"), 50));
        // The button is made before the row because row() takes the controls that stand beside the
        // list as an argument.
        piu = ui::button(this, QStringLiteral("cmdPiu"), QStringLiteral("+"));
        marca = f.row(QStringLiteral("Marca"), ui::list(this, QStringLiteral("cboMarca")), {piu});
        f.row(QStringLiteral("Cod. Barre"), ui::sized(ui::box(this, QStringLiteral("txtCodBarre"), 20), 20, ui::Content::Code));
        f.row(QString(), ui::button(this, QStringLiteral("cmdGenera"), QStringLiteral("Genera")));
        ui::Form g = f.group(QStringLiteral("Frame1"), QStringLiteral("Acquisto"));
        // Rows of the group go through g, so they land inside the frame; the buttons after it go
        // through f again and end up below the frame.
        g.row(QStringLiteral("Importo"), ui::sized(ui::box(this, QStringLiteral("txtImporto")), 12, ui::Content::Amount));
        salva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"));
        f.buttons({salva});
        // Far wider than the fields need, so a box that stretched instead of keeping its size
        // would show up in the comparisons.
        resize(1300, 600);
    }
};

// Checks one window for sizes, for places relative to each other and for caption buddies. The
// exact width of the date box is the anchor: the other boxes are compared with it, so they hold
// for different fonts.
TEST(Form, BoxesTakeTheWidthOfWhatTheyHoldOnAWideWindow)
{
    Modulo m;
    const QStringList problemi = test::problemiImpaginazione(&m, QStringLiteral("form_modulo"));
    EXPECT_TRUE(problemi.isEmpty()) << qPrintable(problemi.join(u'\n'));
    m.show();
    QApplication::processEvents();
    EXPECT_EQ(m.data->width(), ui::widthFor(m.data, 10, ui::Content::Date));
    EXPECT_LT(m.numero->width(), m.data->width());
    EXPECT_EQ(m.data->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_LT(m.piu->width(), 60);
    // Integer division compares bands of 8 pixels, because a button and a list may differ slightly
    // in height: tops at 41 and 46 both give 5.
    EXPECT_EQ(m.piu->geometry().top() / 8, m.marca->geometry().top() / 8) << "the button sits beside its list";
    EXPECT_GT(m.piu->geometry().left(), m.marca->geometry().right());
    EXPECT_GT(m.testo->width(), m.data->width() * 2) << "free text takes its column";
    EXPECT_GT(m.testo->geometry().left(), m.data->geometry().right()) << "second column beside the first";
    EXPECT_GT(m.salva->geometry().top(), m.findChild<QGroupBox*>(QStringLiteral("Frame1"))->geometry().bottom());
    // An unnamed findChild gives the first label among the children, which is the caption of the
    // first row, so its buddy has to be the date box.
    EXPECT_EQ(m.findChild<QLabel*>()->buddy(), m.data);
    ASSERT_NE(ui::captionOf(m.marca), nullptr);
    EXPECT_EQ(ui::captionOf(m.marca)->text(), QStringLiteral("Marca"));
    EXPECT_EQ(ui::captionOf(m.salva), nullptr);
}

// With 1200 pixels to fill, the column has more room than 30 characters need, so the limit given
// to atMost decides the width and an exact match can be expected.
TEST(Form, AListGrowsWithItsColumnUpToWhatItShows)
{
    QWidget w;
    ui::Form f(&w);
    auto* marca = f.row(QStringLiteral("Marca"), ui::atMost(ui::list(&w, QStringLiteral("cboMarca")), 30));
    w.resize(1200, 200);
    const QStringList problemi = test::problemiImpaginazione(&w, QStringLiteral("form_lista"));
    EXPECT_TRUE(problemi.isEmpty()) << qPrintable(problemi.join(u'\n'));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(marca->width(), ui::widthFor(marca, 30));
}

// Turns the layout check on itself: the window is built badly on purpose, and the texts returned
// must name the stretched box, the stretched button and the page that is too tall.
TEST(Form, TheCheckFindsABoxStretchedAcrossTheWindowAndAPageThatScrolls)
{
    QWidget w;
    auto* schede = new QTabWidget(&w);
    // The temporary Form is gone at the end of this statement; the layout it installed on the
    // window remains.
    ui::Form(&w).wide(schede);
    auto* pagina = new QWidget; // laid out by hand: every control as wide as the page
    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(ui::box(pagina, QStringLiteral("txtNumScheda"), 8));
    colonna->addWidget(ui::button(pagina, QStringLiteral("cmdGenera"), QStringLiteral("Genera")));
    schede->addTab(pagina, QStringLiteral("Uno"));
    auto* alta = new QWidget;
    // A minimum of 2000 pixels cannot fit a window 500 high, which is what the "oltre lo schermo"
    // expectation relies on.
    alta->setMinimumSize(200, 2000);
    schede->addTab(alta, QStringLiteral("Due"));
    w.resize(1300, 500);

    const QStringList problemi = test::problemiImpaginazione(&w, QStringLiteral("form_difetti"));
    const QString tutti = problemi.join(u'\n');
    EXPECT_TRUE(tutti.contains(QLatin1String("txtNumScheda"))) << qPrintable(tutti);
    EXPECT_TRUE(tutti.contains(QLatin1String("cmdGenera"))) << qPrintable(tutti);
    EXPECT_TRUE(tutti.contains(QLatin1String("oltre lo schermo"))) << qPrintable(tutti);
    // The check also leaves a picture named after its second argument plus a number, in a folder
    // relative to the working directory.
    EXPECT_TRUE(QFile::exists(QStringLiteral("impaginazione/form_difetti_1.png")));
}

// A grid (here a tab control) takes the height a taller window gives; the rows after it and
// the buttons at the foot keep theirs, and stay below it.
TEST(Form, AFilledControlTakesTheHeightLeftAndTheRowsBelowKeepTheirs)
{
    QWidget w;
    ui::Form f(&w);
    auto* sopra = f.row(QStringLiteral("Numero"), ui::sized(ui::box(&w, QStringLiteral("txtNumero")), 6, ui::Content::Number));
    auto* griglia = f.fill(new QTabWidget(&w));
    auto* sotto = f.row(QStringLiteral("Totale"), ui::sized(ui::box(&w, QStringLiteral("txtTotale")), 12, ui::Content::Amount));
    auto* chiudi = ui::button(&w, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    f.buttons({chiudi});
    w.resize(600, 300);
    w.show();
    QApplication::processEvents();
    // Taken after the first layout pass, so the difference below measures the resize and nothing
    // else.
    const int prima = griglia->height();
    w.resize(600, 700);
    QApplication::processEvents();
    // The window grows from 300 to 700, so all 400 pixels must reach the tab control; a single
    // pixel given to a row or to the foot breaks the equality.
    EXPECT_EQ(griglia->height() - prima, 400) << "the extra height goes to the filled control";
    EXPECT_EQ(sopra->height(), sotto->height());
    EXPECT_GT(sotto->geometry().top(), griglia->geometry().bottom());
    EXPECT_GT(chiudi->geometry().top(), sotto->geometry().bottom());
    EXPECT_LT(w.height() - chiudi->geometry().bottom(), 40) << "the buttons stay at the foot";
}

// Two blocks side by side keep their own rows: the one-line boxes of one stay close together
// whatever the text areas of the other take, and the block adds no margin of its own.
TEST(Form, BlocksSideBySideKeepTheirOwnRows)
{
    QWidget w;
    ui::Form f(&w, 2);
    ui::Form sinistra = f.block();
    auto* modello = sinistra.row(QStringLiteral("Modello"), ui::box(&w, QStringLiteral("txtModello"), 50));
    auto* seriale = sinistra.row(QStringLiteral("Seriale"), ui::box(&w, QStringLiteral("txtSeriale"), 50));
    f.nextColumn();
    ui::Form destra = f.block();
    auto* accessori = destra.row(QStringLiteral("Accessori"), ui::sized(ui::textArea(&w, QStringLiteral("txtAccessori")), 6));
    w.resize(900, 400);
    w.show();
    QApplication::processEvents();
    EXPECT_LT(seriale->geometry().top() - modello->geometry().bottom(), 12) << "rows of one block stay together";
    EXPECT_GT(accessori->height(), 3 * modello->height());
    // Geometry is relative to a control's parent, and the two blocks may have different ones, so
    // both tops are mapped to the window before they are compared.
    EXPECT_EQ(modello->mapTo(&w, QPoint(0, 0)).y(), accessori->mapTo(&w, QPoint(0, 0)).y()) << "both blocks begin at the top";
    EXPECT_EQ(sinistra.owner()->layout()->contentsMargins(), QMargins());
}

// A text area shows the lines it was sized for, whatever the window's height, and takes the
// width of its column.
TEST(Form, ATextAreaShowsItsLinesAndTheWidthOfItsColumn)
{
    QWidget w;
    ui::Form f(&w);
    auto* tre = f.row(QStringLiteral("Difetto"), ui::sized(ui::textArea(&w, QStringLiteral("txtDifetto")), 3));
    auto* sei = f.row(QStringLiteral("Note"), ui::sized(ui::textArea(&w, QStringLiteral("txtNote")), 6));
    w.resize(700, 600);
    w.show();
    QApplication::processEvents();
    const int riga = tre->fontMetrics().lineSpacing();
    // Frame and margins cancel out in the difference: six lines minus three leaves three line
    // spacings, 48 pixels for a spacing of 16.
    EXPECT_EQ(sei->height() - tre->height(), 3 * riga);
    EXPECT_GE(tre->viewport()->height(), 3 * riga);
    EXPECT_LT(tre->viewport()->height(), 4 * riga);
    EXPECT_GT(tre->width(), 500) << "as wide as its column";
    // Every label in this window is a row caption with a buddy, which the loop dereferences
    // unchecked; a label without one, such as a note, would crash the test.
    for (QLabel* didascalia : w.findChildren<QLabel*>())
        EXPECT_LT(didascalia->geometry().top() - didascalia->buddy()->geometry().top(), riga)
            << "the caption stands beside the first line";
    // Narrower than the text area's minimum, so the layout has to hold the width.
    w.resize(100, 600);
    QApplication::processEvents();
    EXPECT_GE(tre->width(), ui::widthFor(tre, ui::kTextAreaChars)) << "never narrower than a short line";
    w.resize(700, 600);
    QApplication::processEvents();
    tre->setPlainText(QStringLiteral("uno\ndue\ntre"));
    QApplication::processEvents();
    EXPECT_EQ(tre->verticalScrollBar()->maximum(), 0) << "three lines show without scrolling";
}

// Mixes a control that spans both columns with rows before and after it, then makes the window 400
// pixels taller to see where the height goes.
TEST(Form, AControlAcrossTheColumnsTakesTheExtraHeightAndTheButtonsStayAtTheFoot)
{
    QWidget w;
    ui::Form f(&w, 2);
    auto* dal = f.row(QStringLiteral("Dal"), ui::sized(ui::box(&w, QStringLiteral("txtDal")), 10, ui::Content::Date));
    f.nextColumn();
    auto* nome = f.row(QStringLiteral("Nome"), ui::box(&w, QStringLiteral("txtNome"), 50));
    auto* note = f.across(ui::textArea(&w, QStringLiteral("txtNote")));
    auto* stato = f.row(QStringLiteral("Stato"), ui::sized(ui::list(&w, QStringLiteral("cboStato")), 30));
    // This item has 36 characters, more than the 30 the list was sized for, and arrives after the
    // sizing; hence the width is compared with "at least".
    stato->addItem(QStringLiteral("3 - RIPARATO - Riparato e collaudato"));
    auto* unita = ui::caption(&w, QStringLiteral("giorni"));
    f.rowOf(QStringLiteral("Da oltre"), {ui::sized(ui::box(&w, QStringLiteral("txtGiorni")), 3, ui::Content::Number), unita});
    auto* chiudi = ui::button(&w, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({chiudi});
    w.resize(900, 300);
    w.show();
    QApplication::processEvents();
    const int bassa = note->height();
    w.resize(900, 700);
    QApplication::processEvents();
    // Leaves 50 of the 400 added pixels as slack for the rest of the layout.
    EXPECT_GE(note->height(), bassa + 350) << "the text area takes the extra height";
    EXPECT_GT(note->geometry().top(), dal->geometry().bottom());
    EXPECT_LE(note->geometry().left(), dal->geometry().left());
    EXPECT_GE(note->geometry().right(), nome->geometry().right()) << "under both columns";
    EXPECT_LT(unita->width(), 80) << "a caption inside a row keeps the width of its text";
    EXPECT_GE(stato->width(), ui::widthFor(stato, 30)) << "a sized list shows its characters beside its arrow";
    const QStringList problemi = test::problemiImpaginazione(&w, QStringLiteral("form_attraverso"));
    EXPECT_TRUE(problemi.isEmpty()) << qPrintable(problemi.join(u'\n'));
    EXPECT_GT(chiudi->geometry().top(), note->geometry().bottom());
    EXPECT_GT(chiudi->geometry().bottom(), w.height() - 50);
}

// The left buttons must start at the left edge and stay close together, the right one must end
// within 30 pixels of the 800 pixel width, and they share one line.
TEST(Form, TheFootCanHoldButtonsOnBothSides)
{
    QWidget w;
    ui::Form f(&w);
    f.row(QStringLiteral("Nome"), ui::box(&w, QStringLiteral("txtNome"), 30));
    auto* inserisci = ui::button(&w, QStringLiteral("cmdInserisci"), QStringLiteral("Inserisci"));
    auto* modifica = ui::button(&w, QStringLiteral("cmdModifica"), QStringLiteral("Modifica"));
    auto* chiudi = ui::button(&w, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({inserisci, modifica}, {chiudi});
    w.resize(800, 200);
    w.show();
    QApplication::processEvents();
    EXPECT_LT(inserisci->geometry().left(), 30);
    EXPECT_LT(modifica->geometry().left() - inserisci->geometry().right(), 20);
    EXPECT_GT(chiudi->geometry().right(), 770);
    // A button stretched to fill the gap between the two sides would pass the edge test above but
    // not this one.
    EXPECT_LT(chiudi->width(), 2 * chiudi->sizeHint().width());
    EXPECT_EQ(chiudi->geometry().top(), inserisci->geometry().top());
}

} // namespace
