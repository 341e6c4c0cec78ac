#pragma once
// The grid of the list windows and line editors. Addressing as the windows write it:
// row 0 is the fixed header row, column 0 the fixed selector column, data from row 1 and
// column 1; rows() and cols() count the fixed row and column too. Cells hold texts
// (Booleans "-1"/"0", numbers and dates as the regional settings write them). Widths are
// in twips, colours are Windows colour numbers.
//
// It holds its rows itself: a fill from a recordset copies the rows (their values typed,
// written as text when shown or read), after which rows can be inserted and removed
// without touching the database. Sorting and filtering are the owner's business (in SQL);
// the grid reports a click on a heading.
//
// A column keeps the width its owner gives; while the columns leave room in the grid, or a
// column that shows nothing is wider than its heading, a column whose heading or texts
// would be cut widens into that room.
#include "platform/ui/Colors.h"

#include <QDate>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace fx::db {
class Recordset;
}

namespace fx::ui {

class GridModel;
class TextWidths;

class Grid : public QTableView {
    Q_OBJECT
public:
    enum class ColumnType { Text, Boolean, Date };
    enum class SelectionMode {
        Free, // one cell or a range of cells
        ByRow, // whole rows, several with Shift/Ctrl
        ListBox, // whole rows, each click turns a row's selection over
    };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Size, fixed row and column included (at least 1 and 1).
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);

    // Text of a cell; throws std::out_of_range outside the grid.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The date of a cell: the date a recordset put there, or its text read as a regional
    // date; nullopt for anything else. Throws std::out_of_range outside the grid.
    std::optional<QDate> cellDate(int row, int col) const;

    // Appends a row (or inserts it at the given row, 1 or above) from one text whose
    // cells, from column 0, are separated by tab characters.
    void addItem(const QString& tabSeparated, int row = -1);
    void removeItem(int row);

    // Replaces every row with the recordset's rows from its current position to its end:
    // columns 1.. are its fields (headings and keys the field names), rows 1.. its records.
    // A yes/no field becomes a Boolean column (a check; its text stays "-1"/"0").
    void fillFromRecordset(fx::db::Recordset& rs);
    // The same for long lists shown while they arrive: the fill copies at most maxRows
    // rows, each append adds at most maxRows more; both return true while rows remain.
    bool fillFromRecordset(fx::db::Recordset& rs, int maxRows);
    bool appendFromRecordset(fx::db::Recordset& rs, int maxRows);

    // Current cell; row 0 when no data row is current.
    int row() const;
    int col() const;
    void setRow(int row);
    void setCol(int col);
    void select(int row, int col);
    void showCell(int row, int col);
    int topRow() const;
    void setTopRow(int row);

    void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const { return selectionMode_; }
    // Selected data rows in ascending order.
    const std::vector<int>& selectedRowList() const;
    int selectedRows() const { return int(selectedRowList().size()); }
    int selectedRow(int index) const;
    bool isSelected(int row) const;
    void setIsSelected(int row, bool selected);
    void selectRows(int firstRow, int lastRow);

    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);

    // Columns.
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int colWidth(int col) const; // twips
    void setColWidth(int col, int twips); // 0 makes a column invisible
    QString colKey(int col) const;
    void setColKey(int col, const QString& key);
    int colIndex(const QString& key) const; // -1 when no column has the key
    // Boolean columns show check boxes; date columns show any date text the regional way.
    void setColDataType(int col, ColumnType type);
    ColumnType colDataType(int col) const;
    // Display format of numeric cells ("#,##0.00"); the cell text stays as it is.
    void setColFormat(int col, const QString& format);
    void setColAlignment(int col, Qt::Alignment alignment);
    // Drop-down choice for editing: entries separated by "|", an entry "#key;label" shows
    // the label and puts the key in the cell, any other entry is its own key and label.
    void setColComboList(int col, const QString& list);
    // Fits the columns to their texts over a bounded sample of rows (long lists stay fast).
    void autoSize(int firstCol, int lastCol = -1);
    int gridWidthTwips() const;

    // Cell colours and weight over a range of cells.
    void setCellBackColor(int row1, int col1, int row2, int col2, std::uint32_t color);
    void setCellForeColor(int row1, int col1, int row2, int col2, std::uint32_t color);
    void setCellFontBold(int row1, int col1, int row2, int col2, bool bold);
    void clearCellStyles(int row1, int col1, int row2, int col2);
    // Colour of a cell, -1 when it has the grid's own.
    std::int64_t cellBackColor(int row, int col) const;
    std::int64_t cellForeColor(int row, int col) const;
    bool cellFontBold(int row, int col) const;

    void setFontSize(double points);
    void setRowHeightMin(int twips);

    // Editing in place: beforeEdit may refuse, afterEdit follows a change that was kept.
    // Boolean cells turn over between "-1" and "0" with a click or the space bar.
    void setEditable(bool editable);
    bool editable() const { return editable_; }
    // Longest text the editor accepts (0 = no limit); beforeEdit handlers set it per column.
    void setEditMaxLength(int length) { editMaxLength_ = length; }
    int editMaxLength() const { return editMaxLength_; }

    // A click on a heading asks for a sort: the first click ascending, the next on the
    // same column descending. Off by default.
    void setSortByHeading(bool on);

signals:
    void beforeEdit(int row, int col, bool* cancel);
    void afterEdit(int row, int col);
    void dblClick();
    void rowColChange();
    void sortRequested(int col, bool ascending);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class GridDelegate;
    void checkRow(int row) const;
    void checkCol(int col) const;
    QModelIndex indexOf(int row, int col) const;
    void applyColumnWidth(int col);
    void toggleCheck(const QModelIndex& index);
    void updateRowHeight();
    // Columns whose heading or texts are cut take the room the columns leave in the grid,
    // once per turn of the event loop after a change.
    void scheduleFit();
    void fitCutColumns();
    // Whether no row has a text in column c.
    bool showsNothing(int c) const;
    // The widths of texts in a font, kept while the font stays.
    static TextWidths& widthsFor(std::unique_ptr<TextWidths>& widths, const QFont& font);

    GridModel* model_;
    SelectionMode selectionMode_ = SelectionMode::Free;
    bool editable_ = false;
    int editMaxLength_ = 0;
    int rowHeightMinTwips_ = 0;
    int storedCol_ = 1;
    // Selected rows, worked out once per change of the selection or of the rows.
    mutable std::vector<int> selectedCache_;
    mutable bool selectedCacheValid_ = false;
    QPersistentModelIndex editing_;
    bool committed_ = false;
    int sortCol_ = -1;
    bool sortAscending_ = true;
    bool fitPending_ = false;
    // Per section, the width the owner gave and the width the fit showed (-1: none).
    std::vector<std::pair<int, int>> fitted_;
    std::unique_ptr<TextWidths> plainWidths_;
    std::unique_ptr<TextWidths> boldWidths_;
    std::unique_ptr<TextWidths> headerWidths_;
};

} // namespace fx::ui
