#pragma once
// Storage of the grid. A row keeps its cells in one buffer: values typed as the recordset
// gave them (numbers, flags, dates, texts) and turned into text only when a cell is shown
// or read. The rows read from a recordset share a block a batch, so a long list costs one
// allocation, and its release one free, per batch of rows rather than per row. Cell styles
// are kept per row as runs of columns that share a style, only for rows that have any.
// Model row i is grid row i + 1, model column j grid column j + 1; grid row 0 is the
// horizontal header, grid column 0 the vertical one.
#include "platform/types/Value.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QDate>
#include <QFont>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fx::ui {

struct CellStyle {
    std::int64_t back = -1; // Windows colour number, -1 for the grid's own
    std::int64_t fore = -1;
    bool bold = false;
    bool isDefault() const { return back < 0 && fore < 0 && !bold; }
    bool operator==(const CellStyle&) const = default;
};

// The cells of one row, column 0 first: a tag byte per cell and its value after it. Cells
// past the last one stored read as empty.
class PackedCells {
public:
    PackedCells() = default;
    PackedCells(PackedCells&& o) noexcept : data_(std::exchange(o.data_, nullptr)), block_(std::exchange(o.block_, nullptr)) { }
    PackedCells& operator=(PackedCells&& o) noexcept
    {
        if (this != &o) {
            release();
            data_ = std::exchange(o.data_, nullptr);
            block_ = std::exchange(o.block_, nullptr);
        }
        return *this;
    }
    ~PackedCells() { release(); }

    int count() const;
    // The text of a cell as the regional settings write its value (italian::text).
    QString text(int col) const;
    // The texts of columns first to last in one pass over the row.
    void texts(int first, int last, std::vector<QString>& out) const;
    // The characters of the cells from first to last as text() writes them, handed to
    // f(col, chars) in one pass; Latin-1 texts, whole numbers and dates without a string
    // made. Cells past the last one stored are not visited.
    void chars(int first, int last, const std::function<void(int, QAnyStringView)>& f) const;
    // A date cell's date; a text cell read as a regional date; nullopt otherwise.
    std::optional<QDate> date(int col) const;
    bool isDate(int col) const;
    // A cell that holds a yes/no value (a recordset's flag), whatever its text.
    bool isFlag(int col) const;
    // A check cell's state: a true flag, a number other than 0, or a text that reads so.
    bool checked(int col) const;
    // A copy with one cell replaced by a text (empty cells added up to it when needed).
    PackedCells withText(int col, const QString& text) const;
    // A copy of the first cells only.
    PackedCells truncated(int count) const;

    // Builds rows cell by cell in a buffer kept from one row to the next: finish() makes the
    // row alone; endRow() sets it aside and finishRows() makes the rows set aside so far, in
    // one block they share.
    class Builder {
    public:
        void add(const Value& value);
        void addText(const QString& text);
        PackedCells finish();
        void endRow();
        std::vector<PackedCells> finishRows();

    private:
        friend class PackedCells;
        void addRaw(const std::byte* cell, std::size_t size);
        std::vector<std::byte> buf_;
        int count_ = 0;
        std::vector<std::byte> rows_; // the rows set aside, each as a row's buffer is
        std::vector<std::size_t> starts_; // where each starts in rows_; none for an empty row
    };

private:
    // The buffer of one row or of a batch of rows, freed with the last row on it. Counted
    // without atomics: a grid's rows live on the thread of its widgets.
    struct Block {
        std::size_t rows;
    };
    static Block* newBlock(std::size_t bytes, std::size_t rows);
    static std::byte* bytesOf(Block* b) { return reinterpret_cast<std::byte*>(b + 1); }
    void release() noexcept;
    const std::byte* cell(int col) const;
    static QString textOf(const std::byte* cell);
    const std::byte* data_ = nullptr; // the cell count (2 bytes), then the cells
    Block* block_ = nullptr; // what holds data_
};

// Columns first to last sharing one style.
struct StyleRun {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    CellStyle style;
};

struct GridRow {
    PackedCells cells;
    std::vector<StyleRun> styles; // runs in column order; empty when the row has no style
};

struct ComboEntry {
    QString key;
    QString label;
};

struct GridColumn {
    QString header;
    QString key;
    int type = 0; // Grid::ColumnType
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<ComboEntry> combo;
    int widthTwips = -1; // -1: not set
    bool hidden = false;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) { }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Grid addressing (row 0 header, column 0 fixed).
    int gridRows() const { return int(rows_.size()) + 1; }
    int gridCols() const { return int(columns_.size()); }
    QString text(int row, int col) const;
    // What data rows 1.. show in columns firstCol to lastCol (empty for check columns), one
    // pass over the row's cells.
    void displayTexts(int row, int firstCol, int lastCol, std::vector<QString>& out) const;
    // What data row row shows in column col (empty for a check column).
    QString displayText(int row, int col) const;
    // Whether a column shows its cells' texts as they are (no choice list, format or date type).
    bool showsCellTexts(int col) const;
    const PackedCells& cells(int row) const { return rows_[std::size_t(row - 1)].cells; }
    std::optional<QDate> date(int row, int col) const;
    bool isFlag(int row, int col) const { return row >= 1 && rows_[std::size_t(row - 1)].cells.isFlag(col); }
    void setText(int row, int col, const QString& text);
    void setGridRows(int rows);
    void setGridCols(int cols);
    void insertRow(int row, const std::vector<QString>& cells);
    void appendRows(std::vector<GridRow> rows);
    void removeGridRow(int row);
    // Replaces everything: header texts and keys of columns 1.., rows as given.
    void reset(std::vector<QString> headers, std::vector<GridRow> rows);

    GridColumn& column(int col) { return columns_[std::size_t(col)]; }
    const GridColumn& column(int col) const { return columns_[std::size_t(col)]; }
    void columnChanged(int col);

    CellStyle style(int row, int col) const;
    template <class F> void changeStyles(int row1, int col1, int row2, int col2, F change);

    void setEditable(bool e) { editable_ = e; }
    void setBaseFont(const QFont& f);

private:
    QString displayText(const GridColumn& c, const GridRow& row, int col) const;
    QString displayText(const GridColumn& c, const GridRow& row, int col, QString text) const;
    // The row's styles column by column into the scratch line, and back into runs.
    std::vector<CellStyle>& expandStyles(const GridRow& row);
    void packStyles(GridRow& row);

    std::vector<GridRow> rows_;
    std::vector<GridColumn> columns_ = std::vector<GridColumn>(1);
    std::vector<CellStyle> scratch_;
    bool editable_ = false;
    QFont font_;
    QFont boldFont_;
};

template <class F> void GridModel::changeStyles(int row1, int col1, int row2, int col2, F change)
{
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, 1);
    CellStyle probe;
    change(probe);
    const bool changesDefault = !probe.isDefault();
    for (int r = row1; r <= row2; ++r) {
        GridRow& row = rows_[std::size_t(r - 1)];
        if (row.styles.empty() && !changesDefault)
            continue;
        std::vector<CellStyle>& line = expandStyles(row);
        for (int c = col1; c <= col2; ++c) change(line[std::size_t(c)]);
        packStyles(row);
    }
    if (row1 > row2)
        return;
    if (col1 == 0)
        emit headerDataChanged(Qt::Vertical, row1 - 1, row2 - 1);
    if (col2 >= 1)
        emit dataChanged(index(row1 - 1, std::max(col1, 1) - 1), index(row2 - 1, col2 - 1));
}

} // namespace fx::ui
