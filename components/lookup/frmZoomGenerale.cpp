/*
 * Fills a grid from a configured SQL statement and hands the chosen code, or several codes, back
 * through the shared varCond() settings. The constructor only lays out the window, so Form_Load
 * has to run before there are rows to choose from. CaricaRighe is the single way rows get into the
 * grid, both at the first load and at each sort, while search and filter work on the rows already
 * there. marks_ runs parallel to the grid rows; SelezionaRiga turns its entries over and Chiusura
 * collects them into the answer when several choices are allowed.
 */
#include "components/lookup/frmZoomGenerale.h"

#include "components/lookup/ModVarCond.h"
#include "components/lookup/ZoomLogic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Twips.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::lookup {

namespace {
constexpr std::uint32_t kSearchBack = fx::ui::rgb(255, 255, 192);
constexpr std::uint32_t kMarkBack = 8454016; // light green, RGB 128, 255, 128

// Sets two palette roles because a line edit paints its background from Base and a push button
// from Button, so one helper serves both.
void paintBack(QWidget* w, std::uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fx::ui::fromOleColor(colour));
    p.setColor(QPalette::Button, fx::ui::fromOleColor(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

frmZoomGenerale::frmZoomGenerale(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZoomGenerale"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowTitle(varCond().strTitoloGenerico);

    txtTesto = new QLineEdit(this);
    txtTesto->setObjectName(QStringLiteral("txtTesto"));
    fx::ui::setGeometryTwips(txtTesto, 120, 90, 2535, 300);
    paintBack(txtTesto, kSearchBack);
    cmdCerca = new QPushButton(QStringLiteral("Cerca"), this);
    cmdCerca->setObjectName(QStringLiteral("cmdCerca"));
    // Buttons in a QDialog are auto-default, so Enter could press one of them; switching that off
    // leaves Enter to the grid and the search box.
    cmdCerca->setAutoDefault(false);
    fx::ui::setGeometryTwips(cmdCerca, 2700, 60, 1000, 360);
    paintBack(cmdCerca, kSearchBack);
    chkSearchFullText = new QCheckBox(QStringLiteral("Ricerca full text su colonna selezionata"), this);
    chkSearchFullText->setObjectName(QStringLiteral("chkSearchFullText"));
    fx::ui::setGeometryTwips(chkSearchFullText, 3900, 90, 4500, 300);

    FG = new fx::ui::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setSortByHeading(true);
    fx::ui::setGeometryTwips(FG, 60, 480, 14715, 7200);

    lblIstruzioni = new QLabel(QStringLiteral("Selezionare la riga mediante un doppio click o premendo INVIO su di essa."), this);
    lblIstruzioni->setObjectName(QStringLiteral("lblIstruzioni"));
    fx::ui::setGeometryTwips(lblIstruzioni, 120, 7750, 7000, 300);
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setAutoDefault(false);

    fx::ui::resizeTwips(this, 14880, 8790);
    fx::ui::centreOnScreen(this);

    connect(cmdCerca, &QPushButton::clicked, this, &frmZoomGenerale::cmdCerca_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmZoomGenerale::cmdChiudi_Click);
    connect(FG, &fx::ui::Grid::dblClick, this, &frmZoomGenerale::FG_DblClick);
    connect(FG, &fx::ui::Grid::sortRequested, this, &frmZoomGenerale::FG_Sort);
    fx::ui::onKeyDown(FG, [this](int& keyCode, int shift) { FG_KeyDown(keyCode, shift); });
    // keyCode comes by reference, so the handler can set it to 0 once it has dealt with Enter
    // itself.
    fx::ui::onKeyDown(txtTesto, [this](int& keyCode, int) {
        if (keyCode == fx::ui::vbKeyReturn) {
            keyCode = 0;
            cmdCerca_Click();
        }
    });
}

frmZoomGenerale::~frmZoomGenerale() = default;

// Title, connection string and statement are read from varCond() here, so they must be set before
// the call.
void frmZoomGenerale::Form_Load()
{
    setWindowTitle(varCond().strTitoloGenerico);
    cn_.setConnectionString(varCond().StrConn);
    cn_.open();
    CaricaRighe(varCond().strSqlSelectGenerica);
    // Row 0 is the heading, so more than one row means there is data. With three columns (0 to 2)
    // the selection goes to column 2, with two columns to column 1.
    if (FG->rows() > 1)
        FG->select(1, FG->cols() > 2 ? 2 : 1);
}

void frmZoomGenerale::CaricaRighe(const QString& sql)
{
    // The rows read before go first: the owner may replace a lost connection, theirs.
    rs_.reset();
    // Held in a local until the grid is filled: if the read throws, the grid and marks_ are still
    // those of the previous load.
    std::unique_ptr<fx::db::Recordset> rs = cn_->openRecordset(sql, fx::db::CursorType::Static);
    FG->fillFromRecordset(*rs);
    rs_ = std::move(rs);
    FG->setSelectionMode(fx::ui::Grid::SelectionMode::ByRow);
    FG->setColWidth(0, 250);
    // Sized with the heading row included, so a grid row number indexes marks_ directly. A reload
    // clears the marks; FG_Sort has to save them beforehand.
    marks_.assign(std::size_t(FG->rows()), false);
    ImpostaLarghezzeColonne();
}

// Columns are first fitted to their contents, then the configured widths override the ones they
// name. Those widths depend on the grid's width, which is why resizeEvent calls this again.
void frmZoomGenerale::ImpostaLarghezzeColonne()
{
    if (FG->cols() < 2)
        return;
    FG->autoSize(1, FG->cols() - 1);
    for (const auto& [col, twips] : percentWidths(varCond().strColWidths, FG->gridWidthTwips())) {
        if (col < FG->cols())
            FG->setColWidth(col, twips);
    }
}

void frmZoomGenerale::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    const int w = fx::ui::widthTwips(this);
    const int h = fx::ui::heightTwips(this);
    // The lower limit of 0 keeps a very small window from giving negative sizes. A window of 14880
    // by 8790 twips gives a grid of 14680 by 7290.
    fx::ui::setGeometryTwips(FG, 60, 480, std::max(w - 200, 0), std::max(h - 1500, 0));
    fx::ui::setGeometryTwips(cmdChiudi, std::max(w - 1500, 0), std::max(h - 1000, 0), 1200, 400);
    ImpostaLarghezzeColonne();
}

// Without the full text box this jumps to the first cell that starts with the text, column by
// column: a match in column 1, row 90 wins over one in column 2, row 3. The scan restarts at the
// top on each click, and an empty text matches the first data cell.
void frmZoomGenerale::cmdCerca_Click()
{
    const QString text = txtTesto->text();
    if (chkSearchFullText->isChecked()) {
        // Column and text are kept in members so that FG_Sort can apply the same filter to the
        // reloaded rows, even if the current column or the search box has changed since.
        filterApplied_ = true;
        filterCol_ = FG->col();
        filterText_ = text;
        FiltraFullText();
        return;
    }
    for (int c = 1; c < FG->cols(); ++c) {
        for (int r = 1; r < FG->rows(); ++r) {
            if (FG->textMatrix(r, c).startsWith(text, Qt::CaseInsensitive)) {
                FG->setTopRow(r);
                FG->select(r, 1);
                return;
            }
        }
    }
}

void frmZoomGenerale::FiltraFullText()
{
    if (filterCol_ < 1 || filterCol_ >= FG->cols())
        return;
    for (int r = 1; r < FG->rows(); ++r) {
        // Each row is shown again before it is tested, so a new text replaces the previous filter
        // instead of narrowing it, and an empty text brings all rows back.
        FG->setRowHidden(r, false);
        if (!filterText_.isEmpty() && !FG->textMatrix(r, filterCol_).contains(filterText_, Qt::CaseInsensitive))
            FG->setRowHidden(r, true);
    }
}

void frmZoomGenerale::FG_DblClick()
{
    if (FG->row() >= 1)
        SelezionaRiga(FG->row());
}

void frmZoomGenerale::FG_KeyDown(int& keyCode, int)
{
    if (keyCode == fx::ui::vbKeyReturn) {
        keyCode = 0;
        if (FG->row() >= 1)
            SelezionaRiga(FG->row());
    } else if (keyCode == fx::ui::vbKeyEscape) {
        keyCode = 0;
        varCond().strCodiceSelezionato.clear();
        close();
    }
}

// Column 1 holds the code. A single choice stores it and closes at once; with multiple choice only
// the mark changes and the codes are gathered in Chiusura.
void frmZoomGenerale::SelezionaRiga(int row)
{
    Marca(row, !marks_[std::size_t(row)]);
    if (!varCond().blnMultiSelect) {
        varCond().strCodiceSelezionato = FG->textMatrix(row, 1);
        close();
        return;
    }
    QCoreApplication::processEvents();
}

// Sole place where a row's mark and its look change together, so marks_ and the colours stay in
// step. row must be below marks_.size().
void frmZoomGenerale::Marca(int row, bool marked)
{
    marks_[std::size_t(row)] = marked;
    const int last = FG->cols() - 1;
    FG->setCellBackColor(row, 0, row, last, marked ? kMarkBack : fx::ui::WindowBackground);
    if (last >= 1)
        FG->setCellFontBold(row, 1, row, last, marked);
}

void frmZoomGenerale::FG_Sort(int col, bool ascending)
{
    // Marks follow their codes into the new order.
    std::multiset<QString> marked;
    // A multiset, because codes may repeat: if two rows hold A7 and one is marked, one A7 is
    // stored and the first A7 row in the new order gets the mark.
    for (int r = 1; r < FG->rows(); ++r) {
        if (marks_[std::size_t(r)])
            marked.insert(FG->textMatrix(r, 1));
    }
    // A failed read leaves the rows and their marks as they were.
    if (!fx::frame::Intercetta([&] { CaricaRighe(sortedStatement(varCond().strSqlSelectGenerica, col, ascending)); }))
        return;
    for (int r = 1; r < FG->rows(); ++r) {
        const auto it = marked.find(FG->textMatrix(r, 1));
        if (it != marked.end()) {
            Marca(r, true);
            marked.erase(it);
        }
    }
    // Rows were hidden by their number in the old order, so the filter has to run again over the
    // new one.
    if (filterApplied_)
        FiltraFullText();
    if (FG->rows() > 1)
        FG->select(1, col);
}

void frmZoomGenerale::cmdChiudi_Click()
{
    close();
}

void frmZoomGenerale::Chiusura()
{
    // Closing the window reaches this twice, from closeEvent and then from done(), which QDialog
    // calls on its way out. The flag makes the second call do nothing.
    if (closed_)
        return;
    closed_ = true;
    if (varCond().blnMultiSelect) {
        std::vector<QString> codes;
        for (int r = 1; r < FG->rows(); ++r) {
            if (marks_[std::size_t(r)])
                codes.push_back(FG->textMatrix(r, 1));
        }
        varCond().strCodiceSelezionato = multipleAnswer(codes);
    }
    // The recordset belongs to the connection, so it goes before the connection is closed.
    rs_.reset();
    cn_.close();
}

void frmZoomGenerale::closeEvent(QCloseEvent* event)
{
    Chiusura();
    QDialog::closeEvent(event);
}

void frmZoomGenerale::done(int result)
{
    Chiusura();
    QDialog::done(result);
}

// QDialog's own handler would reject the dialog on Esc and click the default button on Enter, so
// these keys must not reach it.
void frmZoomGenerale::keyPressEvent(QKeyEvent* event)
{
    // Esc closes only from the grid (its own key handler); Enter presses no button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace fx::lookup
