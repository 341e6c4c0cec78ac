/*
 * Shows a table whose row 0 and column 0 are the headings: cell (1, 1) of the public methods is
 * index (0, 0) of the Qt view, and the conversions between the two run through the whole code.
 * Texts, styles and column settings live in GridModel; rows come in from a recordset or one at a
 * time, and the view, its delegate and the model's signals do the rest. Column widths are stored
 * in twips and applied to the header, after which a queued fit lends unused room to columns that
 * cut their texts. Edits run from beforeEdit, which may refuse them, through the delegate to
 * afterEdit. Row and column arguments are mostly checked first and throw std::out_of_range.
 */
#include "platform/ui/Grid.h"

#include "platform/db/Recordset.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace fx::ui {

namespace {
// Rows measured by autoSize: enough for a true picture, bounded for long lists.
constexpr int kAutoSizeSample = 1000;
// Pixels added to the width of a cell text. A heading gets them twice, so a heading 40 pixels wide
// asks for 56.
constexpr int kCellPadding = 8;
// Distinct texts of a column shaped by autoSize, those of the widest estimates.
constexpr int kShapedPerColumn = 8;
// Rows the fit measures per column: those in view first, then their neighbours.
constexpr int kFitSample = 250;
// A column given less is meant to stay out of sight (an ID column of a few twips).
constexpr int kUnseenWidth = 8;
} // namespace

// Makes the cell editors. A column with a combo list gets a drop-down that shows labels and
// carries keys, so the cell is matched and stored by key; other columns use Qt's default editor.
// It reads the grid's model and length limit at the moment an editor is opened, so later changes
// apply to the next edit.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridColumn& c = grid_->model_->column(index.column() + 1);
        if (!c.combo.empty()) {
            auto* combo = new QComboBox(parent);
            for (const ComboEntry& e : c.combo) combo->addItem(e.label, e.key);
            return combo;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // Zero or less means no limit was set and leaves the line editor as Qt made it.
            if (grid_->editMaxLength_ > 0)
                setMaxLength(line, grid_->editMaxLength_);
        }
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A key missing from the list gives -1, which leaves the drop-down with nothing
            // chosen; setModelData then leaves the cell as it was instead of overwriting it.
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    Grid* grid_;
};

// Widths of texts in one font, kept by the grid from one sizing to the next: a list searched
// again shows the same texts. The sum of the characters' advances, from a table filled as
// characters are met, tells which texts may be the widest; only those are shaped, each
// distinct text once.
class TextWidths {
public:
    // An advance of -1 marks a character not measured yet, since 0 is a real width for some
    // characters.
    explicit TextWidths(const QFont& font) : font_(font), metrics_(font) { advances_.fill(-1); }

    const QFont& font() const { return font_; }

    // The sum of the advances; -1 for a text with characters outside the table.
    int estimate(QAnyStringView text)
    {
        return text.visit([this](auto view) {
            using View = std::decay_t<decltype(view)>;
            // The visitor is compiled for the UTF-8 view as well, whose bytes are not characters
            // and could not index the table.
            if constexpr (!std::is_same_v<View, QStringView> && !std::is_same_v<View, QLatin1StringView>)
                return -1; // UTF-8: none is handed here
            int w = 0;
            for (const auto ch : view) {
                // The table covers 0x20 to 0xFF. A euro sign (0x20AC) or a tab gives -1 for the
                // whole text, and the caller has to measure it with exact().
                const char16_t u = unicodeOf(ch);
                if (u < 0x20 || u >= advances_.size())
                    return -1;
                int& a = advances_[u];
                if (a < 0)
                    a = metrics_.horizontalAdvance(QChar(u));
                w += a;
            }
            return w;
        });
    }

    int exact(const QString& text)
    {
        const auto found = exact_.constFind(text);
        if (found != exact_.cend())
            return *found;
        // Emptying the whole cache at its limit keeps memory bounded without tracking which texts
        // are in use; those still needed are measured again.
        if (exact_.size() >= kKeptWidths)
            exact_.clear();
        const int w = metrics_.horizontalAdvance(text);
        exact_.insert(text, w);
        return w;
    }

private:
    static char16_t unicodeOf(QChar ch) { return ch.unicode(); }
    // The step through unsigned char matters where char is signed: 0xE8 would otherwise become
    // 0xFFE8 and fall outside the table.
    static char16_t unicodeOf(char ch) { return char16_t(static_cast<unsigned char>(ch)); }
    static constexpr qsizetype kKeptWidths = 4096;
    QFont font_;
    QFontMetrics metrics_;
    std::array<int, 256> advances_;
    QHash<QString, int> exact_;
};

// Order counts here: setModel creates the selection model, so the connections to selectionModel()
// come after it. Calling setModel again later would replace that selection model and leave the
// grid deaf to selection changes.
Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    model_->setBaseFont(font());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Without this the style's minimum would widen columns meant to be a few pixels wide.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setFixedWidth(twipsToPixelsX(250));
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SelectionMode::Free);
    updateRowHeight();
    // A second click on the same heading reverses the order, a click on another starts ascending.
    // The grid moves no rows itself; whoever receives sortRequested does.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const int c = section + 1;
        sortAscending_ = (c == sortCol_) ? !sortAscending_ : true;
        sortCol_ = c;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(section, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
        emit sortRequested(c, sortAscending_);
    });
    // The cached list holds row numbers, so it goes stale when rows shift as well as when the
    // selection changes. A model reset clears the selection without selectionChanged, which is why
    // it is connected separately.
    const auto dropSelectedCache = [this]() { selectedCacheValid_ = false; };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, dropSelectedCache);
    connect(model_, &QAbstractItemModel::rowsInserted, this, dropSelectedCache);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, dropSelectedCache);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, dropSelectedCache);
    connect(model_, &QAbstractItemModel::modelReset, this, dropSelectedCache);
    // Limits how many rows sizeHintForColumn looks at when fitCutColumns calls it.
    horizontalHeader()->setResizeContentsPrecision(kFitSample);
    const auto fit = [this]() { scheduleFit(); };
    // After a reset the remembered widths belong to columns that are gone, so they are dropped
    // before the new fit.
    connect(model_, &QAbstractItemModel::modelReset, this, [this]() {
        fitted_.clear();
        scheduleFit();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, fit);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, fit);
    connect(model_, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model_, &QAbstractItemModel::columnsInserted, this, fit);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, fit);
    // The last valid column is kept when the current cell goes away, so col() and a later setRow()
    // still have one to use. rowColChange is sent in both cases.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) {
        if (cur.isValid())
            storedCol_ = cur.column() + 1;
        emit rowColChange();
    });
}

// Defined here because TextWidths is complete only in this source, and the unique_ptr members need
// the full type to delete it.
Grid::~Grid() = default;

// Row 0, the heading, passes: with 5 rows, 0 to 4 are accepted and 5 throws.
void Grid::checkRow(int row) const
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Grid: riga " + std::to_string(row) + " fuori dai limiti");
}

void Grid::checkCol(int col) const
{
    if (col < 0 || col >= cols())
        throw std::out_of_range("Grid: colonna " + std::to_string(col) + " fuori dai limiti");
}

// Headings have no index in the Qt model, so row 0 or column 0 gives an invalid one and callers
// test for that.
QModelIndex Grid::indexOf(int row, int col) const
{
    if (row < 1 || col < 1)
        return QModelIndex();
    return model_->index(row - 1, col - 1);
}

int Grid::rows() const
{
    return model_->gridRows();
}

void Grid::setRows(int n)
{
    model_->setGridRows(n);
}

int Grid::cols() const
{
    return model_->gridCols();
}

// Only the added columns need their width applied; when the count shrinks the loop does not run.
void Grid::setCols(int n)
{
    const int before = cols();
    model_->setGridCols(n);
    for (int c = before; c < cols(); ++c) applyColumnWidth(c);
}

QString Grid::textMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return model_->text(row, col);
}

std::optional<QDate> Grid::cellDate(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return model_->date(row, col);
}

void Grid::setTextMatrix(int row, int col, const QString& text)
{
    checkRow(row);
    checkCol(col);
    model_->setText(row, col, text);
}

// Inserts a row before the given one; a negative row, or one equal to rows(), appends. Row 0 is
// refused because nothing may come before the heading. Empty parts are kept, so "A", two tabs and
// "B" make three cells.
void Grid::addItem(const QString& tabSeparated, int row)
{
    if (row < 0)
        row = rows();
    if (row < 1 || row > rows())
        throw std::out_of_range("Grid: posizione " + std::to_string(row) + " fuori dai limiti");
    const QStringList parts = tabSeparated.split(u'\t');
    std::vector<QString> cells(parts.begin(), parts.end());
    model_->insertRow(row, cells);
}

// The heading row cannot be removed, hence the lower limit of 1 in place of checkRow.
void Grid::removeItem(int row)
{
    if (row < 1 || row >= rows())
        throw std::out_of_range("Grid: riga " + std::to_string(row) + " fuori dai limiti");
    model_->removeGridRow(row);
}

namespace {

// Up to maxRows records of the recordset from its current position, as grid rows: the
// values kept as they are typed, turned into text only when shown.
std::vector<GridRow> readRows(fx::db::Recordset& rs, int maxRows)
{
    const int fields = rs.fieldCount();
    std::vector<GridRow> data;
    const long long count = rs.recordCount();
    // The count serves just to reserve space and is not trusted for the loop: -1 reserves nothing,
    // 5000 with maxRows 1000 reserves 1000, and eof() decides where reading ends.
    data.reserve(std::size_t(std::clamp<long long>(count, 0, maxRows)));
    // The rows share a block a batch: dropping a list frees a block per batch, not one per
    // row, and a row kept after its neighbours went keeps no more than its batch's block.
    constexpr int Batch = 1024;
    PackedCells::Builder row;
    const auto keep = [&] {
        for (PackedCells& cells : row.finishRows()) data.push_back(GridRow{std::move(cells), {}});
    };
    // moveNext runs after each row kept, so a stop at maxRows leaves the recordset on the first
    // unread record and the next call continues there.
    for (int n = 0; n < maxRows && !rs.eof(); ++n, rs.moveNext()) {
        // Fills column 0, the heading column, so that field 0 lands in column 1.
        row.addText(QString());
        for (int i = 0; i < fields; ++i) row.add(rs.value(i));
        row.endRow();
        if ((n + 1) % Batch == 0)
            keep();
    }
    // Takes the last, partial batch: 2500 rows are kept as 1024, 1024 and 452.
    keep();
    return data;
}

} // namespace

void Grid::fillFromRecordset(fx::db::Recordset& rs)
{
    fillFromRecordset(rs, std::numeric_limits<int>::max());
}

// Replaces headings, columns and rows with those of the recordset, reading at most maxRows
// records. The result is true when records remain, which the caller can fetch with
// appendFromRecordset.
bool Grid::fillFromRecordset(fx::db::Recordset& rs, int maxRows)
{
    const int fields = rs.fieldCount();
    std::vector<QString> headers;
    headers.reserve(std::size_t(fields));
    for (int i = 0; i < fields; ++i) headers.push_back(rs.fieldInfo(i).name);
    std::vector<GridRow> rowsRead = readRows(rs, maxRows);
    // The reset replaces the column settings; the width of the row heading belongs to the grid
    // rather than to the data, so it is carried over.
    const int widthCol0 = model_->column(0).widthTwips;
    model_->reset(std::move(headers), std::move(rowsRead));
    model_->column(0).widthTwips = widthCol0;
    // Field numbers start at 0 and have no heading column, hence c - 1. Columns hidden or resized
    // for the previous list return visible and at the default width.
    for (int c = 1; c < cols(); ++c) {
        if (rs.fieldInfo(c - 1).kind == fx::db::ColumnKind::Bit)
            model_->column(c).type = int(ColumnType::Boolean);
        setColumnHidden(c - 1, false);
        horizontalHeader()->resizeSection(c - 1, horizontalHeader()->defaultSectionSize());
    }
    return !rs.eof();
}

// Continues from the recordset's current position and leaves headings and column types alone, so
// the recordset must have the same fields as the one that filled the grid.
bool Grid::appendFromRecordset(fx::db::Recordset& rs, int maxRows)
{
    model_->appendRows(readRows(rs, maxRows));
    return !rs.eof();
}

// Without a current cell the answer is 0, the heading row.
int Grid::row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int Grid::col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : storedCol_;
}

// Row 0 means no current cell and leaves the selection as it is. Other rows keep the column,
// brought into the range of data columns; a grid with just the heading column has no cell to go
// to.
void Grid::setRow(int r)
{
    checkRow(r);
    if (r == 0) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    if (cols() < 2)
        return;
    select(r, std::clamp(col(), 1, std::max(1, cols() - 1)));
}

// The column is remembered even without a current row, so setCol(3) followed by setRow(5) arrives
// at (5, 3). Column 0 is stored as 1 and does not move the current cell.
void Grid::setCol(int c)
{
    checkCol(c);
    storedCol_ = std::max(c, 1);
    if (row() >= 1 && c >= 1)
        select(row(), c);
}

void Grid::select(int r, int c)
{
    checkRow(r);
    checkCol(c);
    storedCol_ = std::max(c, 1);
    const QModelIndex i = indexOf(r, std::max(c, 1));
    if (!i.isValid())
        return;
    // In Free mode the cell alone is selected, in ByRow its whole row. ListBox moves the current
    // cell without touching the selection, because there the chosen rows are a set built up by the
    // user.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (selectionMode_ != SelectionMode::Free)
        flags |= QItemSelectionModel::Rows;
    if (selectionMode_ == SelectionMode::ListBox)
        flags = QItemSelectionModel::NoUpdate;
    selectionModel()->setCurrentIndex(i, flags);
}

void Grid::showCell(int r, int c)
{
    const QModelIndex i = indexOf(std::max(r, 1), std::max(c, 1));
    if (i.isValid())
        scrollTo(i, EnsureVisible);
}

// rowAt gives -1 when no row lies at the top of the viewport, as in an empty grid; that becomes 0.
int Grid::topRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 0 : r + 1;
}

void Grid::setTopRow(int r)
{
    const QModelIndex i = indexOf(std::max(r, 1), std::max(col(), 1));
    if (i.isValid())
        scrollTo(i, PositionAtTop);
}

// The parameter type is the grid's own enum, which hides Qt's function of the same name, so Qt's
// is called with its class name. ListBox uses MultiSelection, where a click toggles a row and
// leaves the others selected.
void Grid::setSelectionMode(SelectionMode mode)
{
    selectionMode_ = mode;
    switch (mode) {
    case SelectionMode::Free:
        QTableView::setSelectionMode(ExtendedSelection);
        setSelectionBehavior(SelectItems);
        break;
    case SelectionMode::ByRow:
        QTableView::setSelectionMode(ExtendedSelection);
        setSelectionBehavior(SelectRows);
        break;
    case SelectionMode::ListBox:
        QTableView::setSelectionMode(MultiSelection);
        setSelectionBehavior(SelectRows);
        break;
    }
}

// Returns the selected grid rows in ascending order, without repeats. The reference is to the
// cache, so its contents change when the list is rebuilt after a new selection; copy it before
// changing the selection inside a loop.
const std::vector<int>& Grid::selectedRowList() const
{
    if (selectedCacheValid_)
        return selectedCache_;
    std::vector<int>& out = selectedCache_;
    out.clear();
    // Ranges come in the order of selection and may share rows when single cells are selected.
    // Index rows 4-5 and then 2-4 give 5, 6, 3, 4, 5, which sorting and unique turn into 3, 4, 5,
    // 6.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) out.push_back(r + 1);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    selectedCacheValid_ = true;
    return out;
}

int Grid::selectedRow(int index) const
{
    const std::vector<int>& rowsSel = selectedRowList();
    if (index < 0 || index >= int(rowsSel.size()))
        throw std::out_of_range("Grid: selezione fuori dai limiti");
    return rowsSel[std::size_t(index)];
}

// True when the whole row is selected. In Free mode a row with one selected cell is in
// selectedRowList() and still gives false here.
bool Grid::isSelected(int r) const
{
    checkRow(r);
    return r >= 1 && selectionModel()->isRowSelected(r - 1, QModelIndex());
}

void Grid::setIsSelected(int r, bool selected)
{
    checkRow(r);
    if (r < 1 || cols() < 2)
        return;
    // cols() counts the heading column, so the last index is cols() - 2: with 5 columns the range
    // runs from 0 to 3.
    const QItemSelection sel(model_->index(r - 1, 0), model_->index(r - 1, cols() - 2));
    selectionModel()->select(sel, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Limits outside the grid are brought inside rather than refused, and an empty range does nothing.
// The rows are added to the selection as one range, so listeners hear of one change instead of one
// per row.
void Grid::selectRows(int firstRow, int lastRow)
{
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, rows() - 1);
    if (firstRow > lastRow || cols() < 2)
        return;
    const QItemSelection sel(model_->index(firstRow - 1, 0), model_->index(lastRow - 1, cols() - 2));
    selectionModel()->select(sel, QItemSelectionModel::Select);
}

bool Grid::rowHidden(int r) const
{
    checkRow(r);
    return r >= 1 && isRowHidden(r - 1);
}

void Grid::setRowHidden(int r, bool hidden)
{
    checkRow(r);
    if (r >= 1)
        QTableView::setRowHidden(r - 1, hidden);
}

bool Grid::colHidden(int c) const
{
    checkCol(c);
    return model_->column(c).hidden;
}

// The flag is kept apart from the width, so showing the column again brings back the width it had.
void Grid::setColHidden(int c, bool hidden)
{
    checkCol(c);
    model_->column(c).hidden = hidden;
    applyColumnWidth(c);
}

// A negative stored width means none was set; the answer is then measured from the header and can
// include what the fit added.
int Grid::colWidth(int c) const
{
    checkCol(c);
    const GridColumn& col = model_->column(c);
    if (col.widthTwips >= 0)
        return col.widthTwips;
    if (c == 0)
        return pixelsToTwipsX(verticalHeader()->width());
    return pixelsToTwipsX(horizontalHeader()->sectionSize(c - 1));
}

// Negative widths become 0, and a width of 0 hides the column.
void Grid::setColWidth(int c, int twips)
{
    checkCol(c);
    model_->column(c).widthTwips = std::max(twips, 0);
    applyColumnWidth(c);
}

// Brings the header in line with the stored settings. Column 0 is the vertical header, which has
// one fixed width; the others are sections of the horizontal header. A column with no width set
// keeps its present size.
void Grid::applyColumnWidth(int c)
{
    const GridColumn& col = model_->column(c);
    if (c == 0) {
        verticalHeader()->setVisible(!col.hidden && col.widthTwips != 0);
        if (col.widthTwips > 0)
            verticalHeader()->setFixedWidth(twipsToPixelsX(col.widthTwips));
        return;
    }
    const bool invisible = col.hidden || col.widthTwips == 0;
    setColumnHidden(c - 1, invisible);
    if (!invisible && col.widthTwips > 0)
        horizontalHeader()->resizeSection(c - 1, twipsToPixelsX(col.widthTwips));
    // Forgets the last fit, so the new size counts as given. If a column of 50 had been widened to
    // 80 and is now set to 80, the fit would otherwise still take 50 as its width.
    if (std::size_t(c - 1) < fitted_.size())
        fitted_[std::size_t(c - 1)] = {-1, -1};
    scheduleFit();
}

// Filling a grid raises many signals; the flag folds them into one fit, run when control returns
// to the event loop. It is cleared before the fit so that changes arriving during it can ask for
// another.
void Grid::scheduleFit()
{
    if (fitPending_)
        return;
    fitPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            fitPending_ = false;
            fitCutColumns();
        },
        Qt::QueuedConnection);
}

// Widens columns that cut their texts, using free space first and then what empty columns hold
// beyond their headings. Say the viewport is 270 wide, two columns of 100 and 60 need 130 and 80,
// and an empty one has 90 with a heading of 40. Free is 20 and spare 50; the cut columns take 30
// and 20, the empty one gives 30, and 130 + 80 + 60 fills the 270.
void Grid::fitCutColumns()
{
    if (!isVisible())
        return; // its showing fits it
    QHeaderView* h = horizontalHeader();
    const int sections = h->count();
    fitted_.resize(std::size_t(sections), {-1, -1});
    // The width each column was given: the one shown, unless the fit widened it.
    std::vector<int> given(std::size_t(sections), 0);
    int total = 0;
    for (int s = 0; s < sections; ++s) {
        if (h->isSectionHidden(s))
            continue;
        // A section still at the size the last fit left goes back to its given width; at another
        // size the user or the code has resized it, and that becomes the given width. Without this
        // each fit would build on the previous one.
        const auto [wasGiven, wasShown] = fitted_[std::size_t(s)];
        const int now = h->sectionSize(s);
        given[std::size_t(s)] = (wasShown == now && wasGiven >= 0) ? wasGiven : now;
        total += given[std::size_t(s)];
    }
    // A column that shows nothing needs only its heading: what it was given beyond that is
    // room too, after the room the columns leave.
    const int free = std::max(0, viewport()->width() - total);
    // What an empty column can give up. Hidden columns and those under kUnseenWidth take no part.
    std::vector<int> spare(std::size_t(sections), 0);
    int spareTotal = 0;
    for (int s = 0; s < sections; ++s) {
        if (h->isSectionHidden(s) || given[std::size_t(s)] < kUnseenWidth || !showsNothing(s + 1))
            continue;
        spare[std::size_t(s)] = std::max(0, given[std::size_t(s)] - (h->isHidden() ? 0 : h->sectionSizeHint(s)));
        spareTotal += spare[std::size_t(s)];
    }
    const int room = free + spareTotal;
    std::vector<int> cut(std::size_t(sections), 0);
    int cutTotal = 0;
    // With no room the measuring is skipped, as it is the costly part; the columns then return to
    // their given widths.
    if (room > 0) {
        for (int s = 0; s < sections; ++s) {
            // An empty column with something to spare is a giver and cannot be cut. An empty one
            // narrower than its heading has no spare and may still be widened.
            if (h->isSectionHidden(s) || given[std::size_t(s)] < kUnseenWidth || spare[std::size_t(s)] > 0)
                continue;
            const int needed = std::max(h->isHidden() ? 0 : h->sectionSizeHint(s), sizeHintForColumn(s));
            cut[std::size_t(s)] = std::max(0, needed - given[std::size_t(s)]);
            cutTotal += cut[std::size_t(s)];
        }
    }
    // Each cut column takes what it lacks, or its share of the room when the room is short.
    const auto share = [](const std::vector<int>& weights, int weightTotal, int amount) {
        std::vector<int> parts(weights.size(), 0);
        if (weightTotal <= 0)
            return parts;
        int left = amount;
        for (std::size_t s = 0; s < weights.size(); ++s) {
            // The product is made in 64 bits because two pixel sums can overflow an int. Division
            // rounds down, so a few pixels can be left over.
            parts[s] = int(qint64(weights[s]) * amount / weightTotal);
            left -= parts[s];
        }
        // Hands out the leftover one pixel at a time. Weights 30, 20 and 10 with an amount of 40
        // give 20, 13 and 6; the missing pixel goes to the first, making 21. No part passes its
        // weight, so no column gets more than it lacks or gives more than its spare.
        for (std::size_t s = 0; s < weights.size() && left > 0; ++s) {
            if (parts[s] < weights[s]) {
                ++parts[s];
                --left;
            }
        }
        return parts;
    };
    const int taken = std::min(room, cutTotal);
    const std::vector<int> extra = share(cut, cutTotal, taken);
    // The empty columns give what the free room does not cover, each in proportion to its spare.
    const std::vector<int> givenUp = share(spare, spareTotal, std::max(0, taken - free));
    for (int s = 0; s < sections; ++s) {
        if (h->isSectionHidden(s))
            continue;
        const int shown = given[std::size_t(s)] + extra[std::size_t(s)] - givenUp[std::size_t(s)];
        // Sections already at the right size are left alone, which avoids needless resize signals
        // and repaints.
        if (h->sectionSize(s) != shown)
            h->resizeSection(s, shown);
        fitted_[std::size_t(s)] = {given[std::size_t(s)], shown};
    }
}

// Looks at data rows until the first text is found, so a filled column costs little and an empty
// one costs a pass over all rows. The heading does not count.
bool Grid::showsNothing(int c) const
{
    bool something = false;
    for (int r = 1; r < model_->gridRows() && !something; ++r)
        model_->cells(r).chars(c, c, [&](int, QAnyStringView text) { something = !text.isEmpty(); });
    return !something;
}

// Makes up for the fits skipped while the grid was not visible.
void Grid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    scheduleFit();
}

// A new viewport width changes the room to share out. The fit is queued, so it runs after the view
// has handled the resize.
bool Grid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        scheduleFit();
    return QTableView::viewportEvent(event);
}

QString Grid::colKey(int c) const
{
    checkCol(c);
    return model_->column(c).key;
}

void Grid::setColKey(int c, const QString& key)
{
    checkCol(c);
    model_->column(c).key = key;
}

// Gives the first column with this key, the heading column included, or -1 when there is none.
int Grid::colIndex(const QString& key) const
{
    for (int c = 0; c < cols(); ++c) {
        if (model_->column(c).key == key)
            return c;
    }
    return -1;
}

void Grid::setColDataType(int c, ColumnType type)
{
    checkCol(c);
    model_->column(c).type = int(type);
    // Writing through column() changes stored data and nothing else, so the model has to be told
    // afterwards; the other column setters follow the same order.
    model_->columnChanged(c);
}

Grid::ColumnType Grid::colDataType(int c) const
{
    checkCol(c);
    return ColumnType(model_->column(c).type);
}

void Grid::setColFormat(int c, const QString& format)
{
    checkCol(c);
    model_->column(c).format = format;
    model_->columnChanged(c);
}

void Grid::setColAlignment(int c, Qt::Alignment alignment)
{
    checkCol(c);
    model_->column(c).alignment = alignment;
    model_->columnChanged(c);
}

// Parses entries divided by bars. "#1;Aperto|#2;Chiuso|Altro" gives the keys 1, 2 and Altro with
// the labels Aperto, Chiuso and Altro. An empty list removes the entries, and the column goes back
// to the plain editor.
void Grid::setColComboList(int c, const QString& list)
{
    checkCol(c);
    std::vector<ComboEntry> entries;
    for (const QString& part : list.split(u'|', Qt::SkipEmptyParts)) {
        if (part.startsWith(u'#')) {
            // The semicolon's position sets the key length: in "#12;X" it is 3, so two characters
            // are taken after the sign. Without one, key and label are the same.
            const qsizetype semi = part.indexOf(u';');
            const QString key = semi < 0 ? part.mid(1) : part.mid(1, semi - 1);
            entries.push_back({key, semi < 0 ? key : part.mid(semi + 1)});
        } else {
            entries.push_back({part, part});
        }
    }
    model_->column(c).combo = std::move(entries);
    model_->columnChanged(c);
}

// Widths are valid for one font, so a changed font discards them; otherwise those from earlier
// sizings are used again.
TextWidths& Grid::widthsFor(std::unique_ptr<TextWidths>& widths, const QFont& f)
{
    if (!widths || widths->font() != f)
        widths = std::make_unique<TextWidths>(f);
    return *widths;
}

// Sets the width of a run of columns to fit heading and texts; a negative lastCol means firstCol
// alone. It picks sample rows, estimates their texts cheaply, then measures exactly just the
// widest few per column. The result is stored as the column's width, replacing one set by hand.
void Grid::autoSize(int firstCol, int lastCol)
{
    if (lastCol < 0)
        lastCol = firstCol;
    checkCol(firstCol);
    checkCol(lastCol);
    TextWidths& plain = widthsFor(plainWidths_, font());
    QFont boldFont = font();
    boldFont.setBold(true);
    TextWidths& bold = widthsFor(boldWidths_, boldFont);
    TextWidths& header = widthsFor(headerWidths_, horizontalHeader()->font());
    // The rows on top, where the user looks first, and an even spread over the rest.
    const int dataRows = rows() - 1;
    std::vector<int> sample;
    const int top = std::min(dataRows, kAutoSizeSample / 2);
    for (int r = 1; r <= top; ++r) sample.push_back(r);
    const int rest = dataRows - top;
    if (rest > 0) {
        // With 3000 data rows the top 500 are taken, then every fifth from 505 to 3000. The step
        // rounds down, so the sample can pass 1000: with 1200 rows it is 1 and all are read.
        const int step = std::max(1, rest / (kAutoSizeSample / 2));
        for (int r = top + step; r <= dataRows; r += step) sample.push_back(r);
    }
    // A text to shape later: the cell's own, read again then, or the one a column shows.
    struct Candidate {
        int row;
        TextWidths* widths;
        int estimate;
        // Null when the cell's own text is meant, which is read again from the row; this spares a
        // copy for each sampled cell.
        QString text;
    };
    // Cells shows the stored text as it is, Other a text the model derives from it, and Nothing is
    // a check box column with no text to measure.
    enum class Shown { Cells, Other, Nothing };
    // Column 0 is left out: the vertical header keeps its own width, and a call for column 0 alone
    // ends with a count of 0.
    const int first = std::max(firstCol, 1);
    const int count = std::max(0, lastCol - first + 1);
    std::vector<int> widest(static_cast<std::size_t>(count), 0);
    std::vector<Shown> shown(static_cast<std::size_t>(count), Shown::Cells);
    std::vector<std::vector<Candidate>> candidates(static_cast<std::size_t>(count));
    bool others = false;
    for (int i = 0; i < count; ++i) {
        const int c = first + i;
        widest[std::size_t(i)] = header.exact(model_->column(c).header) + 2 * kCellPadding;
        candidates[std::size_t(i)].reserve(sample.size());
        if (model_->column(c).type == int(ColumnType::Boolean))
            shown[std::size_t(i)] = Shown::Nothing;
        else if (!model_->showsCellTexts(c))
            shown[std::size_t(i)] = Shown::Other;
        others = others || shown[std::size_t(i)] == Shown::Other;
    }
    // An empty text widens nothing: every column is as wide as its heading.
    const auto measure = [&](int r, int i, QAnyStringView text, QString owned) {
        if (text.isEmpty())
            return;
        TextWidths& widths = model_->style(r, first + i).bold ? bold : plain;
        const int estimate = widths.estimate(text);
        // No estimate is possible, so the text is measured at once and goes straight into the
        // width.
        if (estimate < 0) {
            const QString t = owned.isNull() ? text.toString() : owned;
            widest[std::size_t(i)] = std::max(widest[std::size_t(i)], widths.exact(t) + kCellPadding);
            return;
        }
        candidates[std::size_t(i)].push_back({r, &widths, estimate, std::move(owned)});
    };
    // One pass over each sampled row's cells gives the columns that show them as they are.
    for (int r : sample) {
        if (count == 0)
            break;
        model_->cells(r).chars(first, lastCol, [&](int c, QAnyStringView text) {
            if (shown[std::size_t(c - first)] == Shown::Cells)
                measure(r, c - first, text, QString());
        });
        if (!others)
            continue;
        for (int i = 0; i < count; ++i) {
            if (shown[std::size_t(i)] != Shown::Other)
                continue;
            QString text = model_->displayText(r, first + i);
            // The view is taken before the string is moved; moving a QString hands over its
            // buffer, so the view still points at the characters inside measure().
            const QAnyStringView view(text);
            measure(r, i, view, std::move(text));
        }
    }
    for (int i = 0; i < count; ++i) {
        const int c = first + i;
        int w = widest[std::size_t(i)];
        std::vector<Candidate>& column = candidates[std::size_t(i)];
        // The texts of the widest estimates are shaped (kerning takes a few pixels off a
        // text); past them the widest estimate left stands, which kerning hardly ever
        // exceeds.
        std::sort(column.begin(), column.end(), [](const Candidate& a, const Candidate& b) { return a.estimate > b.estimate; });
        std::vector<std::pair<QString, TextWidths*>> distinct;
        for (Candidate& k : column) {
            // The text is paired with its font's widths, so the same words in plain and bold count
            // as two.
            std::pair<QString, TextWidths*> text{k.text.isNull() ? model_->cells(k.row).text(c) : std::move(k.text), k.widths};
            if (std::find(distinct.begin(), distinct.end(), text) != distinct.end())
                continue;
            // The candidates are sorted from the widest estimate down, so the ninth distinct text
            // stands for those after it and the loop can stop.
            if (int(distinct.size()) >= kShapedPerColumn) {
                w = std::max(w, k.estimate + kCellPadding);
                break;
            }
            w = std::max(w, k.widths->exact(text.first) + kCellPadding);
            distinct.push_back(std::move(text));
        }
        // Check boxes have no measured text, so a narrow heading alone could leave them too little
        // space.
        if (model_->column(c).type == int(ColumnType::Boolean))
            w = std::max(w, 24);
        model_->column(c).widthTwips = pixelsToTwipsX(w);
        applyColumnWidth(c);
    }
}

int Grid::gridWidthTwips() const
{
    return widthTwips(this);
}

// Both corners are checked before anything is changed, so a bad one throws with the styles
// untouched. The function passed on sets one field, and the cells keep their text colour and bold;
// the next two setters work the same way.
void Grid::setCellBackColor(int row1, int col1, int row2, int col2, std::uint32_t color)
{
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    model_->changeStyles(row1, col1, row2, col2, [color](CellStyle& s) { s.back = color; });
}

void Grid::setCellForeColor(int row1, int col1, int row2, int col2, std::uint32_t color)
{
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    model_->changeStyles(row1, col1, row2, col2, [color](CellStyle& s) { s.fore = color; });
}

void Grid::setCellFontBold(int row1, int col1, int row2, int col2, bool bold)
{
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    model_->changeStyles(row1, col1, row2, col2, [bold](CellStyle& s) { s.bold = bold; });
}

// Puts the whole style back to its default, so colours and bold go together.
void Grid::clearCellStyles(int row1, int col1, int row2, int col2)
{
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    model_->changeStyles(row1, col1, row2, col2, [](CellStyle& s) { s = CellStyle(); });
}

std::int64_t Grid::cellBackColor(int r, int c) const
{
    checkRow(r);
    checkCol(c);
    return model_->style(r, c).back;
}

std::int64_t Grid::cellForeColor(int r, int c) const
{
    checkRow(r);
    checkCol(c);
    return model_->style(r, c).fore;
}

bool Grid::cellFontBold(int r, int c) const
{
    checkRow(r);
    checkCol(c);
    return model_->style(r, c).bold;
}

// The headers have fonts of their own and the model keeps a base font, so each is set. Stored
// column widths stay as they are; call autoSize again to have them follow the new size.
void Grid::setFontSize(double points)
{
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    horizontalHeader()->setFont(f);
    verticalHeader()->setFont(f);
    model_->setBaseFont(f);
    updateRowHeight();
    scheduleFit();
}

void Grid::setRowHeightMin(int twips)
{
    rowHeightMinTwips_ = std::max(twips, 0);
    updateRowHeight();
}

// The taller of the font height plus 4 pixels and the minimum wins: a font of 16 pixels with a
// minimum of 17 gives 20.
void Grid::updateRowHeight()
{
    const int h = std::max(QFontMetrics(font()).height() + 4, twipsToPixelsY(rowHeightMinTwips_));
    verticalHeader()->setDefaultSectionSize(h);
}

// The model's flag and the view's triggers have to agree, so both change here; edit() also reads
// editable_.
void Grid::setEditable(bool editable)
{
    editable_ = editable;
    model_->setEditable(editable);
    setEditTriggers(editable ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
}

// Forgetting the sorted column makes the first click after this call sort ascending.
void Grid::setSortByHeading(bool on)
{
    horizontalHeader()->setSectionsClickable(on);
    horizontalHeader()->setSortIndicatorShown(false);
    sortCol_ = -1;
}

// Qt calls this for many events, not just those that open an editor. Check box cells are toggled
// in place, and for the rest beforeEdit goes out only when the trigger is enabled, so listeners
// are not asked about plain clicks.
bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid() || !editable_ || state() == EditingState)
        return QTableView::edit(index, trigger, event);
    const int r = index.row() + 1;
    const int c = index.column() + 1;
    // Stands before the trigger test because the mouse release that toggles the box need not be an
    // edit trigger. The return value is false since no editor opens.
    if (model_->column(c).type == int(ColumnType::Boolean)) {
        bool toggle = false;
        if (event && event->type() == QEvent::MouseButtonRelease)
            toggle = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        else if (event && event->type() == QEvent::KeyPress)
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (toggle)
            toggleCheck(index);
        return false;
    }
    if (!(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    bool cancel = false;
    // Listeners answer through the pointer to a local variable, so they must be connected
    // directly; a queued one would write after the variable is gone.
    emit beforeEdit(r, c, &cancel);
    if (cancel)
        return false;
    // A persistent index follows its cell if rows are inserted or removed while the editor is
    // open.
    editing_ = index;
    committed_ = false;
    const bool started = QTableView::edit(index, trigger, event);
    if (!started)
        editing_ = QPersistentModelIndex();
    return started;
}

// Sends the same signals as an edit with an editor. A checked box is stored as "-1" and an
// unchecked one as "0".
void Grid::toggleCheck(const QModelIndex& index)
{
    const int r = index.row() + 1;
    const int c = index.column() + 1;
    bool cancel = false;
    emit beforeEdit(r, c, &cancel);
    if (cancel)
        return;
    const bool on = model_->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setText(r, c, on ? QStringLiteral("0") : QStringLiteral("-1"));
    emit afterEdit(r, c);
}

// Reached when the editor's value is handed over; the flag lets closeEditor tell that from an edit
// dropped with Escape.
void Grid::commitData(QWidget* editor)
{
    QTableView::commitData(editor);
    committed_ = true;
}

// The state is copied and cleared before Qt closes the editor, because a Tab can open the next
// cell's editor inside that call and set both fields anew. afterEdit comes last, with the editor
// closed, and is left out if nothing was committed or the cell has been removed.
void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex edited = editing_;
    const bool committed = committed_;
    editing_ = QPersistentModelIndex();
    committed_ = false;
    QTableView::closeEditor(editor, hint);
    if (committed && edited.isValid())
        emit afterEdit(edited.row() + 1, edited.column() + 1);
}

// Sent after Qt's own handling, so an edit started by the double click is already open when
// listeners run.
void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick();
}

} // namespace fx::ui
