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
        ui::Form f(this, 2);
        data = f.row(QStringLiteral("&Data"), ui::sized(ui::box(this, QStringLiteral("txtData"), 10), 10, ui::Content::Date));
        numero = f.row(QStringLiteral("Numero"), ui::sized(ui::box(this, QStringLiteral("txtNumero")), 6, ui::Content::Number));
        f.nextColumn();
        testo = f.row(QStringLiteral("Modello"), ui::box(this, QStringLiteral("txtModello"), 50));
        piu = ui::button(this, QStringLiteral("cmdPiu"), QStringLiteral("+"));
        marca = f.row(QStringLiteral("Marca"), ui::list(this, QStringLiteral("cboMarca")), {piu});
        ui::Form g = f.group(QStringLiteral("Frame1"), QStringLiteral("Acquisto"));
        g.row(QStringLiteral("Importo"), ui::sized(ui::box(this, QStringLiteral("txtImporto")), 12, ui::Content::Amount));
        salva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"));
        f.buttons({salva});
        resize(1300, 600);
    }
};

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
    EXPECT_EQ(m.piu->geometry().top() / 8, m.marca->geometry().top() / 8) << "the button sits beside its list";
    EXPECT_GT(m.piu->geometry().left(), m.marca->geometry().right());
    EXPECT_GT(m.testo->width(), m.data->width() * 2) << "free text takes its column";
    EXPECT_GT(m.testo->geometry().left(), m.data->geometry().right()) << "second column beside the first";
    EXPECT_GT(m.salva->geometry().top(), m.findChild<QGroupBox*>(QStringLiteral("Frame1"))->geometry().bottom());
    EXPECT_EQ(m.findChild<QLabel*>()->buddy(), m.data);
    ASSERT_NE(ui::captionOf(m.marca), nullptr);
    EXPECT_EQ(ui::captionOf(m.marca)->text(), QStringLiteral("Marca"));
    EXPECT_EQ(ui::captionOf(m.salva), nullptr);
}

TEST(Form, AGridTakesTheHeightLeftAndTheButtonsStayAtTheFoot)
{
    QWidget w;
    ui::Form f(&w);
    f.row(QStringLiteral("Numero"), ui::sized(ui::box(&w, QStringLiteral("txtNumero")), 6, ui::Content::Number));
    ui::Form g = f.group(QStringLiteral("FrameRighe"), QStringLiteral("Righe"));
    auto* righe = g.wide(ui::textArea(&w, QStringLiteral("txtRighe")));
    g.fillHeight();
    f.fillHeight();
    auto* nota = f.row(QStringLiteral("Nota"), ui::box(&w, QStringLiteral("txtNota"), 30));
    auto* salva = ui::button(&w, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    f.buttons({salva});
    w.resize(800, 700);
    w.show();
    QApplication::processEvents();
    EXPECT_GT(righe->height(), 500) << "the area takes what the rows leave";
    EXPECT_GT(nota->geometry().top(), righe->mapTo(&w, QPoint(0, righe->height())).y());
    EXPECT_GT(salva->geometry().bottom(), 700 - 40) << "the buttons stand at the foot";
}

TEST(Form, APanelsRowsKeepTheirHeightsBesideATallColumn)
{
    QWidget w;
    ui::Form f(&w, 2);
    ui::Form sinistra = f.panel();
    auto* codice = sinistra.row(QStringLiteral("Codice"), ui::box(&w, QStringLiteral("txtCodice"), 10));
    auto* marca = sinistra.row(QStringLiteral("Marca"), ui::box(&w, QStringLiteral("txtMarca"), 10));
    f.nextColumn();
    ui::Form destra = f.panel();
    destra.wide(ui::textArea(&w, QStringLiteral("txtNote")))->setMinimumHeight(300);
    w.show();
    QApplication::processEvents();
    EXPECT_LT(marca->geometry().top() - codice->geometry().bottom(), 20) << "the rows stay together";
    EXPECT_EQ(codice->parentWidget()->parentWidget(), &w);
}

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

TEST(Form, TheCheckFindsABoxStretchedAcrossTheWindowAndAPageThatScrolls)
{
    QWidget w;
    auto* schede = new QTabWidget(&w);
    ui::Form(&w).wide(schede);
    auto* pagina = new QWidget; // laid out by hand: every control as wide as the page
    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(ui::box(pagina, QStringLiteral("txtNumScheda"), 8));
    colonna->addWidget(ui::button(pagina, QStringLiteral("cmdGenera"), QStringLiteral("Genera")));
    schede->addTab(pagina, QStringLiteral("Uno"));
    auto* alta = new QWidget;
    alta->setMinimumSize(200, 2000);
    schede->addTab(alta, QStringLiteral("Due"));
    w.resize(1300, 500);

    const QStringList problemi = test::problemiImpaginazione(&w, QStringLiteral("form_difetti"));
    const QString tutti = problemi.join(u'\n');
    EXPECT_TRUE(tutti.contains(QLatin1String("txtNumScheda"))) << qPrintable(tutti);
    EXPECT_TRUE(tutti.contains(QLatin1String("cmdGenera"))) << qPrintable(tutti);
    EXPECT_TRUE(tutti.contains(QLatin1String("oltre lo schermo"))) << qPrintable(tutti);
    EXPECT_TRUE(QFile::exists(QStringLiteral("impaginazione/form_difetti_1.png")));
}

} // namespace
