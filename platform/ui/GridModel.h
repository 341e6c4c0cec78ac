#pragma once
// Storage of the grid: one vector of texts per row (column 0 included), cell styles only
// for rows that have any, column settings. Model row i is grid row i + 1, model column j
// grid column j + 1; grid row 0 is the horizontal header, grid column 0 the vertical one.
#include <QAbstractTableModel>
#include <QFont>
#include <cstdint>
#include <vector>

namespace fx::ui {

struct CellStyle {
    std::int64_t back = -1;   // Windows colour number, -1 for the grid's own
    std::int64_t fore = -1;
    bool bold = false;
    bool isDefault() const { return back < 0 && fore < 0 && !bold; }
};

struct GridRow {
    std::vector<QString> cells;
    std::vector<CellStyle> styles;   // empty, or one per column
};

struct ComboEntry {
    QString key;
    QString label;
};

struct GridColumn {
    QString header;
    QString key;
    int type = 0;                        // Grid::ColumnType
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<ComboEntry> combo;
    int widthTwips = -1;                 // -1: not set
    bool hidden = false;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Grid addressing (row 0 header, column 0 fixed).
    int gridRows() const { return int(rows_.size()) + 1; }
    int gridCols() const { return int(columns_.size()); }
    const QString& text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    void setGridRows(int rows);
    void setGridCols(int cols);
    void insertRow(int row, std::vector<QString> cells);
    void appendRows(std::vector<GridRow> rows);
    void removeGridRow(int row);
    // Replaces everything: header texts and keys of columns 1.., rows as given.
    void reset(std::vector<QString> headers, std::vector<GridRow> rows);

    GridColumn& column(int col) { return columns_[std::size_t(col)]; }
    const GridColumn& column(int col) const { return columns_[std::size_t(col)]; }
    void columnChanged(int col);

    CellStyle style(int row, int col) const;
    template <class F>
    void changeStyles(int row1, int col1, int row2, int col2, F change);

    void setEditable(bool e) { editable_ = e; }
    void setBaseFont(const QFont& f);

private:
    QString displayText(const GridColumn& c, const QString& text) const;

    std::vector<GridRow> rows_;
    std::vector<GridColumn> columns_ = std::vector<GridColumn>(1);
    bool editable_ = false;
    QFont font_;
    QFont boldFont_;
};

template <class F>
void GridModel::changeStyles(int row1, int col1, int row2, int col2, F change)
{
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    row1 = std::max(row1, 1);
    for (int r = row1; r <= row2; ++r) {
        GridRow& row = rows_[std::size_t(r - 1)];
        if (row.styles.empty()) row.styles.resize(columns_.size());
        for (int c = col1; c <= col2; ++c) change(row.styles[std::size_t(c)]);
    }
    if (row1 > row2) return;
    if (col1 == 0) emit headerDataChanged(Qt::Vertical, row1 - 1, row2 - 1);
    if (col2 >= 1) emit dataChanged(index(row1 - 1, std::max(col1, 1) - 1), index(row2 - 1, col2 - 1));
}

} // namespace fx::ui
