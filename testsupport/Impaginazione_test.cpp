// The layout check finds what a person on a 1366 × 768 screen would find cut or hidden, and
// finds nothing on a window made with the kit.
#include "testsupport/Impaginazione.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/testing/MemoryRecordset.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace fx;

namespace {

db::FieldInfo campo(const char* nome, db::ColumnKind tipo)
{
    db::FieldInfo f;
    f.name = QString::fromLatin1(nome);
    f.kind = tipo;
    return f;
}

ui::testing::MemoryRecordset destinazioni()
{
    return ui::testing::MemoryRecordset({campo("Predef", db::ColumnKind::Bit), campo("Nome", db::ColumnKind::Text)},
        {{Value(true), Value("Sede A")}, {Value(false), Value("Sede B")}});
}

ui::testing::MemoryRecordset clienti()
{
    return ui::testing::MemoryRecordset({campo("ID", db::ColumnKind::Integer), campo("Nome", db::ColumnKind::Text)},
        {{Value(12), Value("ROSSI MARIO")}, {Value(7), Value("BIANCHI ANNA")}});
}

// Each kind of fault once: a heading cut beside empty room, a text cut beside a column that
// shows nothing, a key column a few pixels wide that shows pieces of its heading in a grid with
// no room, a yes/no column as "-1", a letter used twice, a list that cuts its item, labels that
// cut their texts, a window that opens in the screen's corner.
class Difettosa : public QWidget {
public:
    QTableWidget* tabella;
    QTableWidget* vuota;
    ui::Grid* griglia;
    Difettosa()
    {
        ui::Form f(this);
        tabella = new QTableWidget(2, 2, this);
        tabella->setObjectName(QStringLiteral("tblListini"));
        tabella->setHorizontalHeaderLabels({QStringLiteral("Listino 1"), QStringLiteral("Codice")});
        tabella->horizontalHeader()->resizeSection(0, 12);
        tabella->setItem(0, 1, new QTableWidgetItem(QStringLiteral("800123456789012")));
        tabella->horizontalHeader()->resizeSection(1, 30);
        f.wide(tabella);
        griglia = f.wide(new ui::Grid(this));
        griglia->setObjectName(QStringLiteral("FG"));
        auto rs = destinazioni();
        griglia->fillFromRecordset(rs);
        griglia->setColDataType(1, ui::Grid::ColumnType::Text);
        // A code cut beside a column that shows nothing, in a table that leaves no room.
        vuota = new QTableWidget(1, 2, this);
        vuota->setObjectName(QStringLiteral("tblVuota"));
        vuota->setHorizontalHeaderLabels({QStringLiteral("Cod"), QStringLiteral("Note")});
        vuota->setItem(0, 0, new QTableWidgetItem(QStringLiteral("8001234567890")));
        vuota->horizontalHeader()->setStretchLastSection(true);
        vuota->horizontalHeader()->resizeSection(0, 40);
        f.wide(vuota);
        auto* chiavi = f.wide(new ui::Grid(this));
        chiavi->setObjectName(QStringLiteral("FGChiavi"));
        auto righe = clienti();
        chiavi->fillFromRecordset(righe);
        chiavi->setColWidth(1, 100);
        chiavi->setColWidth(2, 20000);
        auto* stato = f.row(QStringLiteral("Stato"), ui::list(this, QStringLiteral("cboStato")));
        stato->addItem(QStringLiteral("IN ATTESA DI RICAMBI DAL FORNITORE"));
        stato->setFixedWidth(80);
        auto* corta = new QLabel(QStringLiteral("Mette in risalto gli apparecchi dopo un certo numero di giorni"), this);
        corta->setObjectName(QStringLiteral("lblCorta"));
        corta->setFixedWidth(60);
        f.wide(corta);
        auto* bassa = new QLabel(QStringLiteral("Mette in risalto gli apparecchi dopo un certo numero di giorni"), this);
        bassa->setObjectName(QStringLiteral("lblBassa"));
        bassa->setWordWrap(true);
        bassa->setFixedSize(120, bassa->fontMetrics().height());
        f.wide(bassa);
        // A postcode's five digits in a box sized for four, a code's eight capitals in one
        // sized for six.
        f.row(QStringLiteral("Cap"), ui::sized(ui::box(this, QStringLiteral("txtCap"), 5), 4, ui::Content::Number));
        f.row(QStringLiteral("Codice"), ui::sized(ui::box(this, QStringLiteral("txtCodice"), 8), 6, ui::Content::Code));
        // A text's five characters in a box of five average ones, where "12345" needs more.
        auto* peso = f.row(QStringLiteral("Peso"), ui::box(this, QStringLiteral("txtPeso"), 5));
        peso->setFixedWidth(ui::widthFor(peso, 0) + peso->fontMetrics().averageCharWidth() * 5);
        f.buttons({ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva")),
            ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("&Stampa"))});
        resize(700, 500);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        const QRect schermo = screen()->availableGeometry();
        move(schermo.left(), schermo.bottom() + 1 - frameGeometry().height());
    }
};

// The same window made as the kit makes it.
class Corretta : public QWidget {
public:
    ui::Grid* listini;
    ui::Grid* griglia;
    Corretta()
    {
        ui::Form f(this);
        listini = f.wide(new ui::Grid(this));
        listini->setObjectName(QStringLiteral("FGListini"));
        listini->setCols(3);
        listini->setRows(1);
        listini->setTextMatrix(0, 1, QStringLiteral("Listino 1"));
        listini->setTextMatrix(0, 2, QStringLiteral("Codice"));
        listini->addItem(QStringLiteral("\t1,00\t800123456789012"));
        listini->setColWidth(1, 180);
        listini->setColWidth(2, 450);
        griglia = f.wide(new ui::Grid(this));
        griglia->setObjectName(QStringLiteral("FG"));
        auto rs = destinazioni();
        griglia->fillFromRecordset(rs);
        // Key columns kept out of sight: hidden, or narrower than the header's margins.
        for (const int larga : {0, 10}) {
            auto* chiavi = f.wide(new ui::Grid(this));
            chiavi->setObjectName(QStringLiteral("FGChiavi%1").arg(larga));
            auto righe = clienti();
            chiavi->fillFromRecordset(righe);
            chiavi->setColWidth(1, larga);
        }
        f.note(QStringLiteral("Mette in risalto gli apparecchi dopo un certo numero di giorni dall'entrata"));
        auto* stato = f.row(QStringLiteral("Stato"), ui::sized(ui::list(this, QStringLiteral("cboStato")), 12));
        stato->addItem(QStringLiteral("IN ATTESA DI RICAMBI DAL FORNITORE"));
        // Boxes at their limit, of each kind.
        f.row(QStringLiteral("Cap"), ui::sized(ui::box(this, QStringLiteral("txtCap"), 5), 5, ui::Content::Number));
        f.row(QStringLiteral("Codice"), ui::sized(ui::box(this, QStringLiteral("txtCodice"), 8), 8, ui::Content::Code));
        f.row(QStringLiteral("Data"), ui::sized(ui::box(this, QStringLiteral("txtData"), 10), 10, ui::Content::Date));
        f.row(QStringLiteral("Prov."), ui::sized(ui::box(this, QStringLiteral("txtProv"), 2), 4));
        f.row(QStringLiteral("Peso"), ui::sized(ui::box(this, QStringLiteral("txtPeso"), 5), 5));
        f.buttons({ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva")),
            ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("S&tampa"))});
        resize(700, 500);
    }
};

bool contiene(const QStringList& problemi, const QString& testo)
{
    return std::any_of(problemi.begin(), problemi.end(), [&](const QString& p) { return p.contains(testo); });
}

TEST(LayoutCheck, ReportsEachKindOfCutOrHiddenThing)
{
    Difettosa w;
    const QStringList p = test::problemiImpaginazione(&w, QStringLiteral("controllo_difetti"));
    const std::string tutti = p.join(u'\n').toStdString();
    const struct {
        const char* tipo;
        QString testo;
    } attesi[] = {
        {"heading cut", QStringLiteral("colonna \u00abListino 1\u00bb tagliata")},
        {"text cut", QStringLiteral("colonna \u00abCodice\u00bb tagliata")},
        {"raw yes/no", QStringLiteral("colonna \u00abPredef\u00bb mostra s\u00ec/no come \u00ab-1\u00bb")},
        {"letter twice", QStringLiteral("Alt+S in &Salva, &Stampa")},
        {"list cut", QStringLiteral("(cboStato): lista larga 80 px")},
        {"key column a few pixels wide", QStringLiteral("(FGChiavi): colonna \u00abID\u00bb tagliata")},
        {"text cut beside an empty column",
            QStringLiteral("(tblVuota): colonna \u00abCod\u00bb tagliata (\u00ab8001234567890\u00bb)")},
        {"label wider than its text", QStringLiteral("(lblCorta): testo \u00abMette in risalto")},
        {"wrapped label lower than its lines", QStringLiteral("(lblBassa): testo \u00abMette in risalto")},
        {"placement", QStringLiteral("non al centro della finestra che la apre")},
        {"box narrower than its limit's digits", QStringLiteral("(txtCap): casella stretta per i suoi 5 caratteri")},
        {"box narrower than its limit's capitals", QStringLiteral("(txtCodice): casella stretta per i suoi 8 caratteri")},
        {"text box narrower than its limit's digits", QStringLiteral("(txtPeso): casella stretta per i suoi 5 caratteri")},
    };
    for (const auto& a : attesi) EXPECT_TRUE(contiene(p, a.testo)) << a.tipo << "\n" << tutti;
}

TEST(LayoutCheck, FindsNothingOnTheSameWindowMadeWithTheKit)
{
    Corretta w;
    const QStringList p = test::problemiImpaginazione(&w, QStringLiteral("controllo_corretta"));
    EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
    // The grid widened its cut columns into the room and shows the flags as checks.
    w.show();
    QApplication::processEvents();
    EXPECT_GT(w.listini->horizontalHeader()->sectionSize(0), ui::twipsToPixelsX(180));
    EXPECT_EQ(w.griglia->colDataType(1), ui::Grid::ColumnType::Boolean);
    EXPECT_EQ(w.griglia->textMatrix(1, 1), QStringLiteral("-1"));
}

// The frame of a window narrower than its title elides it: the title bar holds the icon and
// the window's buttons too.
TEST(LayoutCheck, FindsATitleItsFrameCuts)
{
    const struct {
        int larga;
        bool tagliato;
    } casi[] = {{200, true}, {400, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.larga);
        QDialog d;
        d.setWindowTitle(QStringLiteral("Inserisci/Modifica valore"));
        ui::Form f(&d);
        f.buttons({ui::button(&d, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"))});
        d.resize(c.larga, 80);
        const QStringList p = test::problemiImpaginazione(&d, QStringLiteral("controllo_titolo_%1").arg(c.larga));
        EXPECT_EQ(contiene(p, QStringLiteral("titolo \u00abInserisci/Modifica valore\u00bb tagliato nella cornice")), c.tagliato)
            << p.join(u'\n').toStdString();
    }
}

// A window whose label shows once it is open, under a wrapped note: the window grows only to
// its minimum, which holds the note on one line.
class ConAvviso : public QWidget {
public:
    QLabel* avviso;
    ConAvviso()
    {
        ui::Form f(this);
        f.note(QStringLiteral("Seleziona la destinazione del BackUp"));
        f.row(QString(), ui::box(this, QStringLiteral("txtCartella")),
            {ui::button(this, QStringLiteral("cmdSfoglia"), QStringLiteral("Sfoglia"))});
        avviso = f.wide(ui::label(this, QStringLiteral("lblAvviso"), QStringLiteral("Copia Completata")));
        avviso->hide();
        f.buttons({ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"))});
    }
};

// A window already shown is checked as its use left it, not opened anew.
TEST(LayoutCheck, SeesAShownWindowAsItsUseLeftIt)
{
    ConAvviso nuova;
    nuova.avviso->show();
    const QStringList aperta = test::problemiImpaginazione(&nuova, QStringLiteral("controllo_avviso_aperta"));
    EXPECT_TRUE(aperta.isEmpty()) << aperta.join(u'\n').toStdString();

    ConAvviso usata;
    usata.show();
    QApplication::processEvents();
    usata.avviso->show();
    QApplication::processEvents();
    const QSize vista = usata.size();
    const QStringList p = test::problemiImpaginazione(&usata, QStringLiteral("controllo_avviso_usata"));
    EXPECT_TRUE(contiene(p, QStringLiteral("testo \u00abSeleziona la destinazione del BackUp\u00bb tagliato")))
        << p.join(u'\n').toStdString();
    EXPECT_EQ(usata.size(), vista);
    EXPECT_TRUE(usata.isVisible());
}

// A window that places itself with its title bar above the screen's top.
class Sopra : public QWidget {
public:
    Sopra()
    {
        ui::Form f(this);
        f.buttons({ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"))});
        resize(300, 200);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        move(screen()->availableGeometry().left() + 10, screen()->availableGeometry().top() - 40);
        setProperty(ui::kPlacedProperty, true);
    }
};

TEST(LayoutCheck, FindsAFrameOutsideTheScreen)
{
    Sopra w;
    const QStringList p = test::problemiImpaginazione(&w, QStringLiteral("controllo_sopra"));
    EXPECT_TRUE(contiene(p, QStringLiteral("esce dallo schermo"))) << p.join(u'\n').toStdString();
}

// A letter that two pages of a tab control use is no clash: one page shows at a time.
TEST(LayoutCheck, LettersCountPerViewAndALiteralAmpersandIsNone)
{
    QWidget w;
    ui::Form f(&w);
    auto* schede = f.fill(new QTabWidget(&w));
    for (const char* testo : {"&Salva", "&Sfoglia"}) {
        auto* pagina = new QWidget;
        ui::Form(pagina).buttons({ui::button(pagina, QStringLiteral("cmd"), QString::fromUtf8(testo))});
        schede->addTab(pagina, QStringLiteral("Pagina"));
    }
    f.buttons({ui::button(&w, QStringLiteral("cmdRicambi"), QStringLiteral("Fatture && Ricevute"))});
    w.resize(600, 300);
    const QStringList p = test::problemiImpaginazione(&w, QStringLiteral("controllo_lettere"));
    EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}

} // namespace
