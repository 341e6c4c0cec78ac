#include "platform/ui/Grid.h"
#include "platform/ui/Twips.h"
#include "platform/ui/testing/MemoryRecordset.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using fx::Value;
using fx::db::ColumnKind;
using fx::db::FieldInfo;
using fx::ui::Grid;
using fx::ui::testing::MemoryRecordset;

namespace {

FieldInfo field(const char* name, ColumnKind kind)
{
    FieldInfo f;
    f.name = QString::fromUtf8(name);
    f.kind = kind;
    return f;
}

MemoryRecordset sampleRecordset()
{
    return MemoryRecordset(
        {field("ID", ColumnKind::AutoIncrement), field("Nome", ColumnKind::Text), field("Attivo", ColumnKind::Bit),
         field("Prezzo", ColumnKind::Money), field("Data Ingresso", ColumnKind::DateTime)},
        {
            {Value(1), Value("Rossi"), Value(true), Value(fx::Currency::parse("1234.5").value()), Value(QDate(2024, 3, 5))},
            {Value(2), Value("Bianchi"), Value(false), Value(12.25), Value::null()},
            {Value(3), Value::null(), Value(true), Value(0), Value(QDateTime(QDate(2024, 1, 2), QTime(10, 5)))},
        });
}

struct ShownGrid {
    QWidget window;
    Grid* grid;
    ShownGrid()
    {
        window.resize(800, 400);
        grid = new Grid(&window);
        grid->setObjectName("FG");
        grid->setGeometry(0, 0, 800, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QPoint cellCentre(int row, int col) const { return grid->visualRect(grid->model()->index(row - 1, col - 1)).center(); }
    void click(int row, int col, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cellCentre(row, col));
    }
};

} // namespace

TEST(Grid, FillsFromARecordsetWithHeaderRowAndFixedColumn)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    EXPECT_EQ(g.rows(), 4);   // header + 3 records
    EXPECT_EQ(g.cols(), 6);   // fixed column + 5 fields
    EXPECT_EQ(g.textMatrix(0, 1), "ID");
    EXPECT_EQ(g.textMatrix(0, 5), "Data Ingresso");
    EXPECT_EQ(g.colKey(2), "Nome");
    EXPECT_EQ(g.colIndex("Prezzo"), 4);
    EXPECT_EQ(g.textMatrix(1, 0), "");
    EXPECT_EQ(g.textMatrix(1, 1), "1");
    EXPECT_EQ(g.textMatrix(1, 3), "-1");
    EXPECT_EQ(g.textMatrix(2, 3), "0");
    EXPECT_EQ(g.textMatrix(1, 4), "1234,5");
    EXPECT_EQ(g.textMatrix(2, 4), "12,25");
    EXPECT_EQ(g.textMatrix(1, 5), "05/03/2024");
    EXPECT_EQ(g.textMatrix(2, 5), "");
    EXPECT_EQ(g.textMatrix(3, 2), "");
    EXPECT_EQ(g.textMatrix(3, 5), "02/01/2024 10:05:00");
    EXPECT_TRUE(rs.eof());

    // A second fill replaces every row and column.
    MemoryRecordset small({field("Codice", ColumnKind::Text)}, {{Value("A")}});
    g.fillFromRecordset(small);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cols(), 2);
    EXPECT_EQ(g.textMatrix(1, 1), "A");
}

TEST(Grid, AddressingOutsideTheGridThrows)
{
    Grid g;
    g.setCols(3);
    g.setRows(2);
    EXPECT_THROW(g.textMatrix(2, 0), std::out_of_range);
    EXPECT_THROW(g.textMatrix(0, 3), std::out_of_range);
    EXPECT_THROW(g.setTextMatrix(-1, 0, "x"), std::out_of_range);
    EXPECT_THROW(g.removeItem(0), std::out_of_range);
    EXPECT_THROW(g.addItem("x", 5), std::out_of_range);
    EXPECT_NO_THROW(g.setTextMatrix(1, 2, "ok"));
    Grid fixedOnly;                    // no data column: a row can still be named current
    fixedOnly.setRows(3);
    EXPECT_NO_THROW(fixedOnly.setRow(1));
}

TEST(Grid, RowsAndColsResizeKeepingTexts)
{
    Grid g;
    g.setCols(4);
    g.setRows(50);
    EXPECT_EQ(g.rows(), 50);
    g.setTextMatrix(0, 1, "Cod. Art.");
    g.setTextMatrix(49, 3, "ultima");
    g.setTextMatrix(2, 0, "fisso");
    g.setRows(g.rows() + 3);
    EXPECT_EQ(g.rows(), 53);
    EXPECT_EQ(g.textMatrix(49, 3), "ultima");
    EXPECT_EQ(g.textMatrix(52, 3), "");
    EXPECT_EQ(g.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "fisso");
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Cod. Art.");
    g.setRows(1);
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.textMatrix(0, 1), "Cod. Art.");
    g.setCols(9);
    EXPECT_EQ(g.cols(), 9);
    EXPECT_EQ(g.textMatrix(0, 1), "Cod. Art.");
}

TEST(Grid, InsertAndRemoveRows)
{
    Grid g;
    g.setCols(4);
    g.setRows(1);
    g.addItem("\ta\tb\tc");
    g.addItem("\td\te\tf");
    g.addItem("\tx\ty", 1);           // inserted on top; missing cells are empty
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(1, 1), "x");
    EXPECT_EQ(g.textMatrix(1, 3), "");
    EXPECT_EQ(g.textMatrix(2, 1), "a");
    EXPECT_EQ(g.textMatrix(3, 3), "f");
    g.addItem("\tm\tn\to", 3);
    EXPECT_EQ(g.textMatrix(3, 1), "m");
    EXPECT_EQ(g.textMatrix(4, 1), "d");
    g.removeItem(2);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(2, 1), "m");
    EXPECT_EQ(g.textMatrix(3, 1), "d");

    // Styles move with their row.
    g.setCellBackColor(3, 1, 3, 3, fx::ui::rgb(255, 0, 0));
    g.addItem("\tnew", 1);
    EXPECT_EQ(g.cellBackColor(4, 2), fx::ui::rgb(255, 0, 0));
    EXPECT_EQ(g.cellBackColor(3, 2), -1);
}

TEST(Grid, HiddenColumnsAndWidthsInTwips)
{
    ShownGrid s;
    Grid& g = *s.grid;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    g.setColHidden(1, true);
    EXPECT_TRUE(g.colHidden(1));
    EXPECT_TRUE(g.isColumnHidden(0));
    g.setColHidden(1, false);
    EXPECT_FALSE(g.isColumnHidden(0));

    g.setColWidth(2, 1500);
    EXPECT_EQ(g.colWidth(2), 1500);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), fx::ui::twipsToPixelsX(1500));
    g.setColWidth(3, 0);            // width 0: practically hidden, yet not flagged hidden
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_FALSE(g.colHidden(3));
    g.setColWidth(3, 600);
    EXPECT_FALSE(g.isColumnHidden(2));

    g.setColWidth(0, 500);
    EXPECT_EQ(g.verticalHeader()->width(), fx::ui::twipsToPixelsX(500));
    EXPECT_EQ(g.gridWidthTwips(), fx::ui::pixelsToTwipsX(800));

    // A hidden column keeps its texts.
    g.setColHidden(2, true);
    EXPECT_EQ(g.textMatrix(1, 2), "Rossi");
}

TEST(Grid, AutoSizeFitsTheTexts)
{
    Grid g;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 1, "C");
    g.setTextMatrix(0, 2, "C");
    for (int i = 0; i < 5000; ++i) g.addItem(QStringLiteral("\tx\tx"));
    g.setTextMatrix(2, 2, QString(80, u'W'));
    g.autoSize(1, 2);
    EXPECT_GT(g.colWidth(2), g.colWidth(1) * 5);
    EXPECT_GE(fx::ui::twipsToPixelsX(g.colWidth(2)), QFontMetrics(g.font()).horizontalAdvance(QString(80, u'W')));
}

TEST(Grid, CellColoursAndBoldOverARange)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    // Windows colour number: red in the low byte.
    g.setCellBackColor(1, 0, 2, 5, 0x00FFFF);   // yellow
    g.setCellForeColor(2, 2, 2, 2, 0xFF0000);   // blue
    g.setCellFontBold(1, 1, 1, 5, true);
    EXPECT_EQ(g.cellBackColor(2, 5), 0x00FFFF);
    EXPECT_EQ(g.cellBackColor(3, 5), -1);
    EXPECT_TRUE(g.cellFontBold(1, 3));
    EXPECT_FALSE(g.cellFontBold(2, 3));
    const QModelIndex i = g.model()->index(1, 1);
    EXPECT_EQ(g.model()->data(i, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_EQ(g.model()->data(i, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_TRUE(g.model()->data(g.model()->index(0, 0), Qt::FontRole).value<QFont>().bold());
    // Column 0 is the fixed column: its colour shows in the row header.
    EXPECT_EQ(g.model()->headerData(0, Qt::Vertical, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    g.clearCellStyles(1, 0, 1, 5);
    EXPECT_EQ(g.cellBackColor(1, 2), -1);
    EXPECT_FALSE(g.cellFontBold(1, 2));
}

TEST(Grid, CheckCellsShowTheirTextAndTurnOverOnClick)
{
    ShownGrid s;
    Grid& g = *s.grid;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    g.setColDataType(3, Grid::ColumnType::Boolean);
    const QModelIndex i1 = g.model()->index(0, 2);
    EXPECT_EQ(g.model()->data(i1, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(g.model()->data(g.model()->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(g.model()->data(i1, Qt::DisplayRole).isValid());

    // Not editable: a click changes nothing.
    s.click(1, 3);
    EXPECT_EQ(g.textMatrix(1, 3), "-1");

    g.setEditable(true);
    QSignalSpy after(&g, &Grid::afterEdit);
    s.click(1, 3);
    EXPECT_EQ(g.textMatrix(1, 3), "0");
    s.click(2, 3);
    EXPECT_EQ(g.textMatrix(2, 3), "-1");
    ASSERT_EQ(after.count(), 2);
    EXPECT_EQ(after.at(1).at(0).toInt(), 2);
    EXPECT_EQ(after.at(1).at(1).toInt(), 3);

    // A refused edit leaves the cell alone.
    QObject::connect(&g, &Grid::beforeEdit, [](int, int col, bool* cancel) { *cancel = col == 3; });
    s.click(2, 3);
    EXPECT_EQ(g.textMatrix(2, 3), "-1");
    EXPECT_EQ(after.count(), 2);
}

TEST(Grid, EditingEventsCancelAndMaximumLength)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(4);
    g.setRows(5);
    g.setEditable(true);
    std::vector<std::pair<int, int>> before;
    QObject::connect(&g, &Grid::beforeEdit, [&](int row, int col, bool* cancel) {
        before.emplace_back(row, col);
        if (col == 2) *cancel = true;
        g.setEditMaxLength(col == 1 ? 5 : 0);
    });
    QSignalSpy after(&g, &Grid::afterEdit);

    g.select(1, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 5);
    QTest::keyClicks(editor, "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits on its next turn
    EXPECT_EQ(g.textMatrix(1, 1), "ABCDE");
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.at(0).at(0).toInt(), 1);
    EXPECT_EQ(after.at(0).at(1).toInt(), 1);

    // Refused column: no editor opens, no after-edit.
    g.select(2, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(after.count(), 1);

    // Esc drops the edit: no after-edit, text unchanged.
    g.select(3, 3);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "zzz");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(g.textMatrix(3, 3), "");
    EXPECT_EQ(after.count(), 1);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1], std::make_pair(2, 2));

    // Typing starts an edit too; an after-edit handler may grow the grid.
    QObject::connect(&g, &Grid::afterEdit, [&](int row, int) {
        if (g.rows() == row + 3) g.setRows(g.rows() + 3);
    });
    g.select(2, 3);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_7);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits on its next turn
    EXPECT_EQ(g.textMatrix(2, 3), "7");
    EXPECT_EQ(g.rows(), 8);
}

TEST(Grid, ComboCellsShowTheLabelAndHoldTheKey)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(3);
    g.setColComboList(2, "|#NOIMPORT;NON IMPORTARE|#Modello;Modello|#SerialNumber;Seriale");
    g.setTextMatrix(1, 2, "SerialNumber");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::DisplayRole).toString(), "Seriale");
    EXPECT_EQ(g.textMatrix(1, 2), "SerialNumber");

    g.setEditable(true);
    g.select(2, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "NON IMPORTARE");
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.textMatrix(2, 2), "Modello");
}

TEST(Grid, DisplayFormatLeavesTheTextAlone)
{
    Grid g;
    g.setCols(2);
    g.setRows(3);
    g.setTextMatrix(1, 1, "1234,5");
    g.setTextMatrix(2, 1, "n/d");
    g.setColFormat(1, "#,##0.00");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 0), Qt::DisplayRole).toString(), "1.234,50");
    EXPECT_EQ(g.model()->data(g.model()->index(1, 0), Qt::DisplayRole).toString(), "n/d");
    EXPECT_EQ(g.textMatrix(1, 1), "1234,5");
}

TEST(Grid, DateColumnsShowRegionalDates)
{
    Grid g;
    g.setCols(2);
    g.setRows(4);
    g.setTextMatrix(1, 1, "2024-03-05");
    g.setTextMatrix(2, 1, "5/3/2024 10:30");
    g.setTextMatrix(3, 1, "non una data");
    g.setColDataType(1, Grid::ColumnType::Date);
    const auto shown = [&](int row) { return g.model()->data(g.model()->index(row - 1, 0), Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(1), "05/03/2024");
    EXPECT_EQ(shown(2), "05/03/2024 10:30:00");
    EXPECT_EQ(shown(3), "non una data");
    EXPECT_EQ(g.textMatrix(1, 1), "2024-03-05");
}

TEST(Grid, MultiRowSelection)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(1);
    for (int i = 1; i <= 10; ++i) g.addItem(QStringLiteral("\t%1\tx").arg(i));

    g.setSelectionMode(Grid::SelectionMode::ListBox);
    s.click(7, 1);
    s.click(2, 2);
    s.click(5, 1);
    EXPECT_EQ(g.selectedRows(), 3);
    EXPECT_EQ(g.selectedRow(0), 2);
    EXPECT_EQ(g.selectedRow(1), 5);
    EXPECT_EQ(g.selectedRow(2), 7);
    EXPECT_THROW(g.selectedRow(3), std::out_of_range);
    s.click(5, 2);                       // a second click turns the row's selection off
    EXPECT_FALSE(g.isSelected(5));
    EXPECT_EQ(g.selectedRows(), 2);
    EXPECT_EQ(g.row(), 5);               // yet it is the current row

    g.selectRows(1, g.rows() - 1);
    EXPECT_EQ(g.selectedRows(), 10);
    g.setIsSelected(4, false);
    EXPECT_EQ(g.selectedRows(), 9);
    EXPECT_FALSE(g.isSelected(4));

    // Removing a row renumbers the selection.
    g.removeItem(1);
    EXPECT_EQ(g.selectedRows(), 8);
    EXPECT_EQ(g.selectedRow(0), 1);
    EXPECT_FALSE(g.isSelected(3));
    g.addItem("\tnuova", 1);
    EXPECT_EQ(g.selectedRow(0), 2);
    EXPECT_FALSE(g.isSelected(1));

    g.setSelectionMode(Grid::SelectionMode::ByRow);
    s.click(3, 1);
    s.click(6, 1, Qt::ShiftModifier);
    EXPECT_EQ(g.selectedRowList(), (std::vector<int>{3, 4, 5, 6}));
}

TEST(Grid, CurrentCellAndHiddenRows)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(4);
    g.setRows(1);
    EXPECT_EQ(g.row(), 0);
    for (int i = 1; i <= 200; ++i) g.addItem(QStringLiteral("\t%1\tb\tc").arg(i));
    g.select(1, 2);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 2);
    g.setRow(3);
    EXPECT_EQ(g.row(), 3);
    EXPECT_EQ(g.col(), 2);
    g.setCol(1);
    EXPECT_EQ(g.col(), 1);
    g.setRow(0);
    EXPECT_EQ(g.row(), 0);

    g.setTopRow(150);
    EXPECT_EQ(g.topRow(), 150);
    g.setRowHidden(151, true);
    EXPECT_TRUE(g.rowHidden(151));
    EXPECT_TRUE(g.isRowHidden(150));
    g.setRowHidden(151, false);
    EXPECT_FALSE(g.rowHidden(151));

    QSignalSpy dbl(&g, &Grid::dblClick);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, s.cellCentre(150, 1));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(g.row(), 150);
}

TEST(Grid, HeadingClickAsksForASort)
{
    ShownGrid s;
    Grid& g = *s.grid;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    QSignalSpy sort(&g, &Grid::sortRequested);
    const auto clickHeading = [&](int col) {
        const int x = g.horizontalHeader()->sectionViewportPosition(col - 1) + 5;
        QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    clickHeading(2);
    EXPECT_EQ(sort.count(), 0);   // off by default
    g.setSortByHeading(true);
    clickHeading(2);
    clickHeading(2);
    clickHeading(4);
    ASSERT_EQ(sort.count(), 3);
    EXPECT_EQ(sort.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(sort.at(0).at(1).toBool());
    EXPECT_FALSE(sort.at(1).at(1).toBool());
    EXPECT_EQ(sort.at(2).at(0).toInt(), 4);
    EXPECT_TRUE(sort.at(2).at(1).toBool());
}
