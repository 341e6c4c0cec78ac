/*
 * Drives the grid widget through its own calls, through its model's roles and with simulated mouse
 * and keyboard input, and checks texts, styles, widths, selection and signals. Cells have two
 * numberings here: grid calls count the header row and the fixed column, so grid cell (1, 1) is
 * model index (0, 0). Tests that need clicks, focus or a real layout use a grid in an exposed
 * window, the others a bare one. Records come from in-memory recordsets, which a fill reads
 * forward. Editors commit and column widths settle in the event loop, so such tests process events
 * before they read the result.
 */
#include "platform/types/ItalianFormat.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/testing/MemoryRecordset.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <numeric>

using fx::Value;
using fx::db::ColumnKind;
using fx::db::FieldInfo;
using fx::ui::Grid;
using fx::ui::testing::MemoryRecordset;

namespace {

// The name is decoded as UTF-8; whatever else FieldInfo holds keeps its defaults.
FieldInfo field(const char* name, ColumnKind kind)
{
    FieldInfo f;
    f.name = QString::fromUtf8(name);
    f.kind = kind;
    return f;
}

// The fields land in grid columns 1 to 5. Record 1 has a value in every field, record 2 has a
// double in the money field and a Null date, record 3 has a Null text and a date with a time. Many
// tests count on these exact values and positions, so a change here moves their expectations too.
// Each call makes a new recordset, which matters because a fill leaves its recordset at the end.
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

// The grid fills a shown window of 800 by 400 pixels, so that cells have real rectangles to click
// and editors can take the focus.
struct ShownGrid {
    QWidget window;
    // A child of window, which deletes it; nothing here may delete it as well.
    Grid* grid;
    ShownGrid()
    {
        window.resize(800, 400);
        grid = new Grid(&window);
        grid->setObjectName("FG");
        grid->setGeometry(0, 0, 800, 400);
        window.show();
        // An EXPECT rather than an ASSERT, since a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Takes grid numbers from 1 up and gives viewport coordinates: cell (1, 3) is model index (0,
    // 2). The header row and the fixed column are not cells of the view, and a row must be
    // scrolled into sight before its centre can be clicked.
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
    EXPECT_EQ(g.rows(), 4); // header + 3 records
    EXPECT_EQ(g.cols(), 6); // fixed column + 5 fields
    EXPECT_EQ(g.textMatrix(0, 1), "ID");
    EXPECT_EQ(g.textMatrix(0, 5), "Data Ingresso");
    EXPECT_EQ(g.colKey(2), "Nome");
    EXPECT_EQ(g.colIndex("Prezzo"), 4);
    EXPECT_EQ(g.textMatrix(1, 0), "");
    EXPECT_EQ(g.textMatrix(1, 1), "1");
    // A true flag reads as the text -1 and a false one as 0, not as words.
    EXPECT_EQ(g.textMatrix(1, 3), "-1");
    EXPECT_EQ(g.textMatrix(2, 3), "0");
    // The stored text has the decimal comma but no thousands separator and no padding zeros;
    // grouping is a matter of the column format.
    EXPECT_EQ(g.textMatrix(1, 4), "1234,5");
    EXPECT_EQ(g.textMatrix(2, 4), "12,25");
    EXPECT_EQ(g.textMatrix(1, 5), "05/03/2024");
    EXPECT_EQ(g.textMatrix(2, 5), "");
    EXPECT_EQ(g.textMatrix(3, 2), "");
    EXPECT_EQ(g.textMatrix(3, 5), "02/01/2024 10:05:00");
    // Without a row limit the fill reads the recordset through to its end.
    EXPECT_TRUE(rs.eof());

    // A second fill replaces every row and column.
    MemoryRecordset small({field("Codice", ColumnKind::Text)}, {{Value("A")}});
    // Going from 4 rows by 6 columns down to 2 by 2 shows that nothing of the first fill survives
    // beside the new list.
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
    // With 2 rows and 3 columns the valid rows are 0 and 1 and the valid columns 0 to 2, so these
    // two calls name the first row and the first column past the end.
    EXPECT_THROW(g.textMatrix(2, 0), std::out_of_range);
    EXPECT_THROW(g.textMatrix(0, 3), std::out_of_range);
    EXPECT_THROW(g.setTextMatrix(-1, 0, "x"), std::out_of_range);
    // Row 0 is the header, which can be written but not removed.
    EXPECT_THROW(g.removeItem(0), std::out_of_range);
    EXPECT_THROW(g.addItem("x", 5), std::out_of_range);
    EXPECT_NO_THROW(g.setTextMatrix(1, 2, "ok"));
    Grid fixedOnly; // no data column: a row can still be named current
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
    // The count includes the header: 50 rows end at row 49, and 53 rows end at row 52, which
    // starts out empty.
    g.setRows(g.rows() + 3);
    EXPECT_EQ(g.rows(), 53);
    EXPECT_EQ(g.textMatrix(49, 3), "ultima");
    EXPECT_EQ(g.textMatrix(52, 3), "");
    // The model numbers its headers from the first data row and column: vertical section 1 is grid
    // row 2, horizontal section 0 is grid column 1.
    EXPECT_EQ(g.model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "fisso");
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Cod. Art.");
    // One row means the header alone. Its texts belong to the columns, so they outlive the removal
    // of every data row and a later change in the number of columns.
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
    // Tabs separate the cells and the first one is column 0, so the leading tab leaves the fixed
    // column empty and puts a in column 1.
    g.addItem("\ta\tb\tc");
    g.addItem("\td\te\tf");
    g.addItem("\tx\ty", 1); // inserted on top; missing cells are empty
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(1, 1), "x");
    EXPECT_EQ(g.textMatrix(1, 3), "");
    EXPECT_EQ(g.textMatrix(2, 1), "a");
    EXPECT_EQ(g.textMatrix(3, 3), "f");
    // Inserted before the row now numbered 3, so the order becomes x, a, m, d; removing row 2 then
    // takes out a and leaves x, m, d.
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
    // The red row was row 3 and the insertion on top made it row 4; row 3 is now the unstyled m
    // row, which must not inherit the colour left at its number.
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
    // The view counts columns from 0 without the fixed one, so grid column 1 is its column 0.
    EXPECT_TRUE(g.isColumnHidden(0));
    g.setColHidden(1, false);
    EXPECT_FALSE(g.isColumnHidden(0));

    g.setColWidth(2, 1500);
    // The width is read back in the twips it was given, while the header section holds its
    // equivalent in pixels.
    EXPECT_EQ(g.colWidth(2), 1500);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), fx::ui::twipsToPixelsX(1500));
    g.setColWidth(3, 0); // width 0: practically hidden, yet not flagged hidden
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_FALSE(g.colHidden(3));
    g.setColWidth(3, 600);
    EXPECT_FALSE(g.isColumnHidden(2));

    g.setColWidth(0, 500);
    // Column 0 is drawn by the vertical header, so its width is that header's width and not a
    // section of the horizontal one.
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
    // One long text among 5000 short ones has to decide the width of its column; column 1, with x
    // in every row, is the measure to compare with.
    g.setTextMatrix(2, 2, QString(80, u'W'));
    g.autoSize(1, 2);
    EXPECT_GT(g.colWidth(2), g.colWidth(1) * 5);
    EXPECT_GE(fx::ui::twipsToPixelsX(g.colWidth(2)), QFontMetrics(g.font()).horizontalAdvance(QString(80, u'W')));
}

// Columns filled from a recordset are sized from their cells as shown: whole numbers with
// their sign, dates the regional way, texts past the short length, a bold row; a second
// sizing of the same texts gives the same widths.
TEST(Grid, AutoSizeFitsTheShownTextsOfARecordset)
{
    const QString lunga = QString(300, u'W');
    // The smallest 32-bit integer is written as -2147483647 - 1 because 2147483648 does not fit an
    // int literal. The first amount falls back to a zero Currency if its text cannot be parsed;
    // the width checks hold either way, as they measure whatever text the grid gives back.
    MemoryRecordset rs({field("Numero", ColumnKind::Integer), field("Data", ColumnKind::DateTime),
                           field("Testo", ColumnKind::Text), field("Importo", ColumnKind::Money)},
        {
            {Value(7), Value(QDate(2024, 3, 5)), Value("breve"), Value(fx::Currency::parse("1,5").value_or(fx::Currency()))},
            {Value(-2147483647 - 1), Value(QDate(987, 1, 2)), Value(lunga), Value(fx::Currency::parse("1234567.25").value())},
            {Value(123456), Value(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))), Value("Città"), Value::null()},
        });
    Grid g;
    g.fillFromRecordset(rs);
    // Bold covers a single cell, row 3 of column 1, so 123456 has to be measured with the wider
    // font while the rest of its row stays plain.
    g.setCellFontBold(3, 1, 3, 1, true);
    g.autoSize(1, 4);
    QFont boldFont = g.font();
    boldFont.setBold(true);
    const QFontMetrics plain(g.font()), bold(boldFont);
    // Each cell is measured in the font it is drawn with, and the pixel width of its column must
    // be no less than that.
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 3; ++r) {
            const QFontMetrics& fm = g.cellFontBold(r, c) ? bold : plain;
            EXPECT_GE(fx::ui::twipsToPixelsX(g.colWidth(c)), fm.horizontalAdvance(g.textMatrix(r, c))) << r << "," << c;
        }
    EXPECT_EQ(g.textMatrix(2, 1), "-2147483648");
    EXPECT_EQ(g.textMatrix(2, 2), fx::italian::formatDate(QDate(987, 1, 2)));
    // Kept to compare with a second sizing, which would differ if widths grew from one call to the
    // next.
    const std::vector<int> first{g.colWidth(1), g.colWidth(2), g.colWidth(3), g.colWidth(4)};
    g.autoSize(1, 4);
    EXPECT_EQ((std::vector<int>{g.colWidth(1), g.colWidth(2), g.colWidth(3), g.colWidth(4)}), first);
}

TEST(Grid, CellColoursAndBoldOverARange)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    // Windows colour number: red in the low byte.
    g.setCellBackColor(1, 0, 2, 5, 0x00FFFF); // yellow
    g.setCellForeColor(2, 2, 2, 2, 0xFF0000); // blue
    g.setCellFontBold(1, 1, 1, 5, true);
    // Both corners of a range are included: rows 1 and 2 up to column 5 are yellow, and row 3 is
    // untouched.
    EXPECT_EQ(g.cellBackColor(2, 5), 0x00FFFF);
    EXPECT_EQ(g.cellBackColor(3, 5), -1);
    EXPECT_TRUE(g.cellFontBold(1, 3));
    EXPECT_FALSE(g.cellFontBold(2, 3));
    // Model index (1, 1) is grid cell (2, 2), the one cell that has both a background and a text
    // colour.
    const QModelIndex i = g.model()->index(1, 1);
    // 0x00FFFF read from the low byte up is red 255, green 255, blue 0; in the same way 0xFF0000
    // is red 0, green 0, blue 255.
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
    // Grid row 1, column 3: the flag of the first record, which is true.
    const QModelIndex i1 = g.model()->index(0, 2);
    EXPECT_EQ(g.model()->data(i1, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(g.model()->data(g.model()->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A check column gives no display text, so -1 is not drawn beside the check; the text itself
    // is still there for textMatrix.
    EXPECT_FALSE(g.model()->data(i1, Qt::DisplayRole).isValid());

    // Not editable: a click changes nothing.
    s.click(1, 3);
    EXPECT_EQ(g.textMatrix(1, 3), "-1");

    g.setEditable(true);
    QSignalSpy after(&g, &Grid::afterEdit);
    s.click(1, 3);
    // A click turns the stored text over as well as the check: -1 becomes 0 here, and 0 becomes -1
    // in row 2 below.
    EXPECT_EQ(g.textMatrix(1, 3), "0");
    s.click(2, 3);
    EXPECT_EQ(g.textMatrix(2, 3), "-1");
    ASSERT_EQ(after.count(), 2);
    // The signal carries the grid row and column, so the second click reports (2, 3) and not model
    // numbers.
    EXPECT_EQ(after.at(1).at(0).toInt(), 2);
    EXPECT_EQ(after.at(1).at(1).toInt(), 3);

    // A refused edit leaves the cell alone.
    QObject::connect(&g, &Grid::beforeEdit, [](int, int col, bool* cancel) { *cancel = col == 3; });
    // The handler sets the flag behind cancel for column 3, so the click reaches the cell but
    // neither changes it nor emits afterEdit; the count stays at 2.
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
        if (col == 2)
            *cancel = true;
        // The limit is set from inside beforeEdit, so it has to reach the editor that is about to
        // open: 5 characters for column 1, and 0 for the others.
        g.setEditMaxLength(col == 1 ? 5 : 0);
    });
    QSignalSpy after(&g, &Grid::afterEdit);

    g.select(1, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    // An open editor holds the focus, so the focus widget is how the test finds it; the grid needs
    // the focus first for F2 to reach it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fx::ui::maxLength(editor), 5);
    QTest::keyClicks(editor, "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on its next turn
    // Of the eight characters typed the first five are kept; the rest are refused as they are
    // typed.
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
    // beforeEdit was asked for (1, 1), (2, 2) and (3, 3): the refused edit and the one dropped
    // with Esc count as well, though neither gave an afterEdit.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1], std::make_pair(2, 2));

    // Typing starts an edit too; an after-edit handler may grow the grid.
    QObject::connect(&g, &Grid::afterEdit, [&](int row, int) {
        // True for the edit below: it ends in row 2 of a grid of 5 rows, and 2 + 3 = 5, so the
        // grid grows to 8 while the signal is still being handled.
        if (g.rows() == row + 3)
            g.setRows(g.rows() + 3);
    });
    g.select(2, 3);
    g.setFocus();
    // The key that opens the editor is also its first character, so Return straight after it
    // stores 7.
    QTest::keyClick(&g, Qt::Key_7);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on its next turn
    EXPECT_EQ(g.textMatrix(2, 3), "7");
    EXPECT_EQ(g.rows(), 8);
}

TEST(Grid, ComboCellsShowTheLabelAndHoldTheKey)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(3);
    // Entries are parted by a bar, and each is a # and its key, then a semicolon and its label.
    // The bar in front makes no empty entry: the list has 3 items.
    g.setColComboList(2, "|#NOIMPORT;NON IMPORTARE|#Modello;Modello|#SerialNumber;Seriale");
    g.setTextMatrix(1, 2, "SerialNumber");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::DisplayRole).toString(), "Seriale");
    // The cell holds the key, which is what a caller writes and reads; the label Seriale exists
    // only in what is shown.
    EXPECT_EQ(g.textMatrix(1, 2), "SerialNumber");

    g.setEditable(true);
    g.select(2, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "NON IMPORTARE");
    // Item 1 counts from 0, so this picks Modello, whose key is written into a cell that was empty
    // until now.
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
    // The pattern is written with a comma for grouping and a point for decimals, whatever the
    // regional signs are: 1234,5 is shown as 1.234,50.
    g.setColFormat(1, "#,##0.00");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 0), Qt::DisplayRole).toString(), "1.234,50");
    // A text that is no number passes through the format as it is, rather than turning into a zero
    // or an empty cell.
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
    // Set after the texts were written: the type alters what is shown, so cells filled earlier
    // follow it too.
    g.setColDataType(1, Grid::ColumnType::Date);
    const auto shown = [&](int row) { return g.model()->data(g.model()->index(row - 1, 0), Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(1), "05/03/2024");
    // The day comes first: 5/3/2024 is 5 March. Day and month are padded to two digits, and a time
    // written without seconds is shown with them.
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
    // In this mode plain clicks add rows one by one, without the earlier ones being dropped.
    s.click(7, 1);
    s.click(2, 2);
    s.click(5, 1);
    EXPECT_EQ(g.selectedRows(), 3);
    // selectedRow counts from 0 through the selected rows in grid order, not in the order of the
    // clicks: 7, 2, 5 are given as 2, 5, 7.
    EXPECT_EQ(g.selectedRow(0), 2);
    EXPECT_EQ(g.selectedRow(1), 5);
    EXPECT_EQ(g.selectedRow(2), 7);
    EXPECT_THROW(g.selectedRow(3), std::out_of_range);
    s.click(5, 2); // a second click turns the row's selection off
    EXPECT_FALSE(g.isSelected(5));
    EXPECT_EQ(g.selectedRows(), 2);
    EXPECT_EQ(g.row(), 5); // yet it is the current row

    // The last row number is one less than rows(), because the header is counted: 11 rows end at
    // row 10.
    g.selectRows(1, g.rows() - 1);
    EXPECT_EQ(g.selectedRows(), 10);
    g.setIsSelected(4, false);
    EXPECT_EQ(g.selectedRows(), 9);
    EXPECT_FALSE(g.isSelected(4));

    // Removing a row renumbers the selection.
    g.removeItem(1);
    // The row removed was itself selected, so 9 becomes 8, and the unselected row 4 is now row 3.
    EXPECT_EQ(g.selectedRows(), 8);
    EXPECT_EQ(g.selectedRow(0), 1);
    EXPECT_FALSE(g.isSelected(3));
    g.addItem("\tnuova", 1);
    // The new row on top pushes the first selected row from 1 to 2 and is not selected itself.
    EXPECT_EQ(g.selectedRow(0), 2);
    EXPECT_FALSE(g.isSelected(1));

    g.setSelectionMode(Grid::SelectionMode::ByRow);
    s.click(3, 1);
    // Shift extends from the row clicked before: 3 to 6, both ends included. What was selected in
    // the earlier mode is gone.
    s.click(6, 1, Qt::ShiftModifier);
    EXPECT_EQ(g.selectedRowList(), (std::vector<int>{3, 4, 5, 6}));
}

TEST(Grid, CurrentCellAndHiddenRows)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(4);
    g.setRows(1);
    // With the header alone there is no data row to be current, and 0 stands for that.
    EXPECT_EQ(g.row(), 0);
    for (int i = 1; i <= 200; ++i) g.addItem(QStringLiteral("\t%1\tb\tc").arg(i));
    g.select(1, 2);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 2);
    g.setRow(3);
    EXPECT_EQ(g.row(), 3);
    // Changing the row keeps the current column, and the reverse; a caller may set the two in
    // either order.
    EXPECT_EQ(g.col(), 2);
    g.setCol(1);
    EXPECT_EQ(g.col(), 1);
    g.setRow(0);
    EXPECT_EQ(g.row(), 0);

    // Also puts row 150 inside the viewport, which the double click further down relies on to hit
    // it.
    g.setTopRow(150);
    EXPECT_EQ(g.topRow(), 150);
    g.setRowHidden(151, true);
    EXPECT_TRUE(g.rowHidden(151));
    // Grid row 151 is row 150 in the view's own numbering.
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
    // Clicks 5 pixels in from the left edge of the section. The position is asked for at each
    // click, since it follows the widths and the scrolling of the header.
    const auto clickHeading = [&](int col) {
        const int x = g.horizontalHeader()->sectionViewportPosition(col - 1) + 5;
        QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    clickHeading(2);
    // The click made while sorting is off leaves no trace either: the first click after it is
    // switched on counts as a first one and asks with true.
    EXPECT_EQ(sort.count(), 0); // off by default
    g.setSortByHeading(true);
    clickHeading(2);
    clickHeading(2);
    clickHeading(4);
    ASSERT_EQ(sort.count(), 3);
    EXPECT_EQ(sort.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(sort.at(0).at(1).toBool());
    // A second click on the same heading turns the direction over, and a click on another heading
    // starts again from true.
    EXPECT_FALSE(sort.at(1).at(1).toBool());
    EXPECT_EQ(sort.at(2).at(0).toInt(), 4);
    EXPECT_TRUE(sort.at(2).at(1).toBool());
}

// Every kind of value a recordset gives reads back as the regional text of that value,
// and shows so unless its column is a check column.
TEST(Grid, TypedCellsReadAsTheirRegionalTexts)
{
    // Chosen at the edges of what a cell can hold: an integer past 32 bits, years of three and
    // five digits, times on 30 December 1899 (the day zero of OLE dates), texts within and outside
    // Latin-1, and texts longer than 255 and than 65535 characters. Null, an unset value and an
    // empty string are separate entries.
    const std::vector<Value> values = {
        Value(0),
        Value(-42),
        Value(7000000000LL),
        Value(12.25),
        Value(1.0 / 3.0),
        Value(fx::Currency::parse("-1234.5").value()),
        Value(fx::Currency::fromRaw(1)),
        Value(true),
        Value(false),
        Value(QDate(2024, 2, 29)),
        Value(QDate(999, 1, 2)),
        Value(QDate(10000, 1, 1)),
        Value(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))),
        Value(QDateTime(QDate(1899, 12, 30), QTime(10, 30))),
        Value(QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
        Value::null(),
        Value(),
        Value(QString()),
        Value("Àpple è"),
        Value(QStringLiteral("€ 5 – Città ✓")),
        Value(QString(300, u'x') + QStringLiteral("ÿ")),
        Value(QString(70000, u'Ж')),
        Value("A\tB\nC"),
        Value(QByteArray("bytes")),
    };
    std::vector<std::vector<Value>> rows;
    std::vector<FieldInfo> fields;
    // Every field is declared as text, so no column becomes a check column and even the flags show
    // their text.
    for (std::size_t i = 0; i < values.size(); ++i) fields.push_back(field("F", ColumnKind::Text));
    rows.push_back(values);
    // The same values in reverse order, so each has other neighbours in the row and is reached
    // after cells of other sizes.
    rows.push_back(std::vector<Value>(values.rbegin(), values.rend()));
    MemoryRecordset rs(fields, rows);
    Grid g;
    g.fillFromRecordset(rs);
    ASSERT_EQ(g.rows(), 3);
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) {
        const QString expected = fx::italian::text(values[std::size_t(i)]);
        EXPECT_EQ(g.textMatrix(1, i + 1), expected) << i;
        // Value i sits in column i + 1 of the first row and n - i of the second: with 24 values,
        // the first is in column 1 and then in column 24.
        EXPECT_EQ(g.textMatrix(2, n - i), expected) << i;
        EXPECT_EQ(g.model()->data(g.model()->index(0, i), Qt::DisplayRole).toString(), expected) << i;
        EXPECT_EQ(g.model()->data(g.model()->index(0, i), Qt::EditRole).toString(), expected) << i;
    }
    EXPECT_EQ(g.textMatrix(1, 0), "");
    // One pass over a row, whole or a part of it, gives what each of its cells shows.
    const auto* model = dynamic_cast<const fx::ui::GridModel*>(g.model());
    ASSERT_NE(model, nullptr);
    std::vector<QString> shown;
    // The whole row, a stretch from the middle and the last column alone. The same vector serves
    // every call, going from 24 texts to 6 and to 1, so leftovers of a longer result would show in
    // its size.
    for (const auto& [first, last] : {std::pair{1, n}, std::pair{4, 9}, std::pair{n, n}})
        for (int r = 1; r <= 2; ++r) {
            model->displayTexts(r, first, last, shown);
            ASSERT_EQ(int(shown.size()), last - first + 1);
            for (int c = first; c <= last; ++c)
                EXPECT_EQ(
                    shown[std::size_t(c - first)], g.model()->data(g.model()->index(r - 1, c - 1), Qt::DisplayRole).toString())
                    << r << ' ' << c;
        }
}

TEST(Grid, CheckCellsFollowTheTypedValue)
{
    // Numbers count as checked by being other than 0 and not by their whole part, hence -0.5 and
    // the smallest Currency. A date is not checked, although it is neither empty nor 0.
    const struct {
        Value value;
        bool checked;
    } cases[] = {
        {Value(true), true},
        {Value(false), false},
        {Value(5), true},
        {Value(0), false},
        {Value(-0.5), true},
        {Value(0.0), false},
        {Value("-1"), true},
        {Value("0"), false},
        {Value("True"), true},
        {Value("no"), false},
        {Value::null(), false},
        {Value(QDate(2024, 1, 1)), false},
        {Value(fx::Currency::fromRaw(1)), true},
        {Value(fx::Currency::fromRaw(0)), false},
    };
    std::vector<std::vector<Value>> rows;
    for (const auto& c : cases) rows.push_back({c.value});
    MemoryRecordset rs({field("Flag", ColumnKind::Bit)}, rows);
    Grid g;
    g.fillFromRecordset(rs);
    g.setColDataType(1, Grid::ColumnType::Boolean);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QModelIndex cell = g.model()->index(int(i), 0);
        EXPECT_EQ(g.model()->data(cell, Qt::CheckStateRole).toInt(), cases[i].checked ? Qt::Checked : Qt::Unchecked) << i;
        EXPECT_FALSE(g.model()->data(cell, Qt::DisplayRole).isValid()) << i;
    }
}

TEST(Grid, ACellWrittenOverKeepsTheRestOfItsRow)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    // Longer than the text it replaces, so the cells after it cannot stay where they were in the
    // row's buffer; the checks below read the cells on both sides of it.
    g.setTextMatrix(1, 2, "Verdi Giuseppe");
    g.setTextMatrix(1, 0, "*");
    g.setTextMatrix(3, 2, "");
    EXPECT_EQ(g.textMatrix(1, 0), "*");
    EXPECT_EQ(g.textMatrix(1, 1), "1");
    EXPECT_EQ(g.textMatrix(1, 2), "Verdi Giuseppe");
    EXPECT_EQ(g.textMatrix(1, 3), "-1");
    EXPECT_EQ(g.textMatrix(1, 4), "1234,5");
    // The date is still a typed date after two writes to other cells of its row.
    EXPECT_EQ(g.cellDate(1, 5), QDate(2024, 3, 5));
    EXPECT_EQ(g.textMatrix(3, 2), "");
    EXPECT_EQ(g.textMatrix(3, 5), "02/01/2024 10:05:00");

    // Rows made by the grid itself hold no cells until written; a written cell past the
    // others leaves them empty.
    g.setRows(6);
    g.setTextMatrix(4, 5, "ultima");
    // The write to column 5 has to add the cells before it, and they read as empty, like those of
    // row 5, which was not written at all.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g.textMatrix(4, c), "") << c;
    EXPECT_EQ(g.textMatrix(4, 5), "ultima");
    EXPECT_EQ(g.textMatrix(5, 3), "");
}

TEST(Grid, CellDatesComeFromTheTypedValueOrTheText)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    EXPECT_EQ(g.cellDate(1, 5), QDate(2024, 3, 5));
    EXPECT_EQ(g.cellDate(3, 5), QDate(2024, 1, 2)); // the time of day does not move the day
    EXPECT_EQ(g.cellDate(2, 5), std::nullopt); // Null
    EXPECT_EQ(g.cellDate(1, 1), std::nullopt); // a number
    EXPECT_EQ(g.cellDate(1, 3), std::nullopt); // a flag
    EXPECT_EQ(g.cellDate(1, 2), std::nullopt); // a text that is no date
    // The cell was Null and now holds a text, read day first: 7 August, not 8 July.
    g.setTextMatrix(2, 5, "7/8/2023");
    EXPECT_EQ(g.cellDate(2, 5), QDate(2023, 8, 7));
    // Three records make rows 0 to 3 and five fields make columns 0 to 5, so row 4 and column 6
    // are the first ones outside.
    EXPECT_THROW(g.cellDate(4, 1), std::out_of_range);
    EXPECT_THROW(g.cellDate(1, 6), std::out_of_range);
}

// Colours and weight over overlapping ranges come out as if each cell kept its own.
TEST(Grid, StylesOverRangesMatchCellByCellStyles)
{
    constexpr int Rows = 6, Cols = 7;
    Grid g;
    g.setCols(Cols);
    g.setRows(Rows);
    struct Style {
        std::int64_t back = -1, fore = -1;
        bool bold = false;
    };
    // The plain model to compare with: one style per cell, with no runs. A cell not touched yet
    // gets the defaults when it is first looked up.
    std::map<std::pair<int, int>, Style> expected;
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failure comes back at the same step on every run.
    // The unsigned arithmetic wraps by design, and the high bits are used because the low ones of
    // such a generator repeat quickly. The result is from 0 to n - 1.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % std::uint32_t(n));
    };
    for (int step = 0; step < 400; ++step) {
        // Rows run from 1 to 5 and columns from 0 to 6. The corners come in any order and go to
        // the grid unsorted, so swapped ranges are tested too, while the model sorts them itself.
        const int r1 = next(Rows - 1) + 1, r2 = next(Rows - 1) + 1, c1 = next(Cols), c2 = next(Cols);
        // Just four colours, so that neighbouring ranges often get the same one and their runs
        // meet or merge. One of them is 0, black, which must stay distinct from -1, no colour.
        const std::uint32_t colour = std::uint32_t(next(4)) * 0x100000u;
        const int op = next(4);
        for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) {
                Style& s = expected[{r, c}];
                if (op == 0)
                    s.back = colour;
                if (op == 1)
                    s.fore = colour;
                if (op == 2)
                    s.bold = !s.bold;
                if (op == 3)
                    s = Style();
            }
        if (op == 0)
            g.setCellBackColor(r1, c1, r2, c2, colour);
        if (op == 1)
            g.setCellForeColor(r1, c1, r2, c2, colour);
        // Turning bold over gives cells of one range different values, so they are set one at a
        // time. The model was updated above and already holds the new value.
        if (op == 2)
            for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) g.setCellFontBold(r, c, r, c, expected[{r, c}].bold);
        if (op == 3)
            g.clearCellStyles(r1, c1, r2, c2);
        // All 35 cells are compared after each step, not just the range that changed, so a run
        // that spills over its ends is caught at once; the message names the step.
        for (int r = 1; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const Style s = expected[{r, c}];
                ASSERT_EQ(g.cellBackColor(r, c), s.back) << step << " " << r << "," << c;
                ASSERT_EQ(g.cellForeColor(r, c), s.fore) << step << " " << r << "," << c;
                ASSERT_EQ(g.cellFontBold(r, c), s.bold) << step << " " << r << "," << c;
            }
    }
}

TEST(Grid, FewerColumnsDropTheCellsAndStylesPastTheLast)
{
    Grid g;
    auto rs = sampleRecordset();
    g.fillFromRecordset(rs);
    g.setCellBackColor(1, 0, 1, 5, 0x00FFFF);
    // Keeps columns 0 to 2, and so cuts through the middle of a coloured run that went from 0 to
    // 5.
    g.setCols(3);
    EXPECT_EQ(g.textMatrix(1, 2), "Rossi");
    EXPECT_EQ(g.cellBackColor(1, 2), 0x00FFFF);
    // Widened again to see that the old cells and colours were dropped and not merely out of
    // reach: columns 3 to 5 come back empty, while column 2 keeps its part of the run.
    g.setCols(6);
    EXPECT_EQ(g.textMatrix(1, 4), "");
    EXPECT_EQ(g.textMatrix(1, 5), "");
    EXPECT_EQ(g.cellDate(1, 5), std::nullopt);
    EXPECT_EQ(g.cellBackColor(1, 4), -1);
    EXPECT_EQ(g.cellBackColor(1, 2), 0x00FFFF);
}

// Sizing: every column is wide enough for the widest text of the sampled rows, in the
// font it is shown with, and for its whole header.
TEST(Grid, AutoSizeShowsTheWidestSampledTextAndTheWholeHeader)
{
    ShownGrid s;
    Grid& g = *s.grid;
    const struct {
        const char* header;
        std::vector<QString> texts; // the last one the widest
        bool boldWidest;
    } columns[] = {
        {"Numero", {"1", "22", "333", "4444"}, false},
        {"Una intestazione molto più lunga dei testi", {"a", "bb"}, false},
        {"Kern", {"WWWWWWWW", "AVAVAVAVAVAVAVAVAVAV", "ToToToToToToToToToToTo"}, false},
        {"Misti", {"Città", "iiiiiiiiiiiiiiiiiiiiiiiiiii", "MMMMMMMMMMMMM"}, false},
        {"Grassetto", {"xxxxxxxxxx", "xxxxxxxxxxx"}, true},
        {"Altri", {"abc", "日本語のテキスト日本語のテキスト"}, false},
        {"Vuota", {"", ""}, false},
    };
    const int cols = int(std::size(columns));
    g.setCols(cols + 1);
    g.setRows(1);
    for (int c = 0; c < cols; ++c) g.setTextMatrix(0, c + 1, QString::fromUtf8(columns[c].header));
    constexpr int Rows = 3000;
    for (int r = 0; r < Rows; ++r) g.addItem(QString());
    // The widest text in the rows on top for some columns, in the spread over the rest for
    // the others.
    for (int c = 0; c < cols; ++c) {
        const auto& texts = columns[c].texts;
        // For even c the widest text is in row 7; for odd c in row 500 + 2500 / 500 * 3 = 515. It
        // has to be a row that the sizing measures, so this formula must move together with the
        // way rows are sampled.
        const int widestRow = c % 2 == 0 ? 7 : 500 + (Rows - 500) / 500 * 3;
        // The other rows take turns with every text but the last: three texts give r % 2, two give
        // r % 1, which is 0.
        for (int r = 1; r <= Rows; ++r)
            g.setTextMatrix(r, c + 1, r == widestRow ? texts.back() : texts[std::size_t(r) % (texts.size() - 1)]);
        if (columns[c].boldWidest)
            g.setCellFontBold(widestRow, c + 1, widestRow, c + 1, true);
    }
    g.autoSize(1, cols);
    QFont bold = g.font();
    bold.setBold(true);
    for (int c = 0; c < cols; ++c) {
        // The widest text of the bold column is measured in bold; the plain font would ask too
        // little of the width.
        const QFontMetrics fm(columns[c].boldWidest ? bold : g.font());
        const int width = fx::ui::twipsToPixelsX(g.colWidth(c + 1));
        EXPECT_GE(width, fm.horizontalAdvance(columns[c].texts.back())) << columns[c].header;
        EXPECT_GE(width, QFontMetrics(g.horizontalHeader()->font()).horizontalAdvance(QString::fromUtf8(columns[c].header)))
            << columns[c].header;
    }
    // A column of short texts under a long header is as wide as the header, not wider.
    const int header = QFontMetrics(g.horizontalHeader()->font()).horizontalAdvance(QString::fromUtf8(columns[1].header));
    // The 40 pixels leave room for margins around the heading, without letting the column grow far
    // past it.
    EXPECT_LE(fx::ui::twipsToPixelsX(g.colWidth(2)), header + 40);
}

// A column given too narrow a width for its heading or texts widens into the room the
// columns leave; the width it was given stays its own, and without room nothing moves.
TEST(Grid, ACutColumnTakesTheRoomLeftAndKeepsItsGivenWidth)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(4);
    g.setRows(1);
    g.setTextMatrix(0, 1, "Prz Ult Acq");
    g.setTextMatrix(0, 2, "Cod. Barre");
    g.setTextMatrix(0, 3, "Q");
    g.addItem(QStringLiteral("\t1,00\t800123456789012\t1"));
    // 300 twips are too few for either the heading of column 1 or the text in column 2, while
    // column 3 has 600 for a single letter.
    g.setColWidth(1, 300);
    g.setColWidth(2, 300);
    g.setColWidth(3, 600);
    // Sizes are read after the events are processed, so that a widening left for the event loop
    // has been done.
    QApplication::processEvents();
    QHeaderView* h = g.horizontalHeader();
    const QFontMetrics fm(g.font());
    EXPECT_GE(h->sectionSize(0), QFontMetrics(h->font()).horizontalAdvance(QStringLiteral("Prz Ult Acq")));
    EXPECT_GE(h->sectionSize(1), fm.horizontalAdvance(QStringLiteral("800123456789012")));
    EXPECT_EQ(h->sectionSize(2), fx::ui::twipsToPixelsX(600)) << "a column that shows its texts keeps its width";
    // colWidth still answers with the width given, although the section on screen is wider; code
    // that saves widths does not pick up the widened one.
    EXPECT_EQ(g.colWidth(1), 300);

    // Columns wider than the grid: each keeps what it was given.
    g.setColWidth(3, fx::ui::pixelsToTwipsX(2000));
    QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(0), fx::ui::twipsToPixelsX(300));
    EXPECT_EQ(h->sectionSize(1), fx::ui::twipsToPixelsX(300));

    // Little room: the cut columns share it and the columns fill the grid.
    g.setColWidth(3, fx::ui::pixelsToTwipsX(g.viewport()->width() - 2 * fx::ui::twipsToPixelsX(300) - 10));
    QApplication::processEvents();
    // Column 3 was set so that 10 pixels stay free. The two cut columns use up exactly those, with
    // no gap and no scrolling, and the checks below see that both got a part.
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), g.viewport()->width());
    EXPECT_GT(h->sectionSize(0), fx::ui::twipsToPixelsX(300));
    EXPECT_GT(h->sectionSize(1), fx::ui::twipsToPixelsX(300));
}

// A column that shows nothing gives what it has beyond its heading to a cut column beside
// it; once a row shows a text in it, it has its width back.
TEST(Grid, ACutColumnTakesWhatAnEmptyColumnLeavesBeyondItsHeading)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 1, "Data");
    g.setTextMatrix(0, 2, "Committente");
    g.addItem(QStringLiteral("\t16/12/2026\t"));
    QHeaderView* h = g.horizontalHeader();
    const int larghezza = fx::ui::pixelsToTwipsX(g.viewport()->width());
    // Wide enough for 16/12 but not for the whole date, so this column is cut.
    g.setColWidth(1, fx::ui::pixelsToTwipsX(QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("16/12"))));
    // The two widths add up to the viewport, so no free room is left; the only source is what the
    // empty column has beyond its heading.
    g.setColWidth(2, larghezza - g.colWidth(1));
    QApplication::processEvents();
    const int data = h->sectionSize(0);
    // Called through the base class because sizeHintForColumn is public in QAbstractItemView but
    // protected in QTableView.
    EXPECT_GE(data, static_cast<QAbstractItemView&>(g).sizeHintForColumn(0)) << "the date shows whole";
    EXPECT_GE(h->sectionSize(1), h->sectionSizeHint(1)) << "the empty column keeps its heading";
    EXPECT_LE(h->sectionSize(0) + h->sectionSize(1), g.viewport()->width());
    EXPECT_EQ(g.colWidth(2), larghezza - g.colWidth(1)) << "its given width stays its own";

    g.setTextMatrix(1, 2, QStringLiteral("Alfa Srl"));
    QApplication::processEvents();
    // With a text to show, column 2 takes back the width it was given, and the date column has to
    // shrink again.
    EXPECT_EQ(h->sectionSize(1), fx::ui::twipsToPixelsX(g.colWidth(2)));
    EXPECT_LT(h->sectionSize(0), data);
}

// A yes/no field of a recordset shows a check, as the job list shows it; its text stays.
TEST(Grid, AYesNoFieldShowsACheck)
{
    auto rs = sampleRecordset();
    Grid g;
    g.fillFromRecordset(rs);
    // No call sets the type here: it follows from the field's kind during the fill, and the text
    // field beside it stays a text column.
    EXPECT_EQ(g.colDataType(3), Grid::ColumnType::Boolean);
    EXPECT_EQ(g.colDataType(2), Grid::ColumnType::Text);
    EXPECT_EQ(g.textMatrix(1, 3), QStringLiteral("-1"));
    EXPECT_FALSE(g.model()->data(g.model()->index(0, 2), Qt::DisplayRole).isValid());
    EXPECT_EQ(g.model()->data(g.model()->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// A column given a few twips is kept out of sight on purpose: it does not widen.
TEST(Grid, AColumnOfAFewTwipsStaysOutOfSight)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 1, "ID");
    g.setTextMatrix(0, 2, "Nome");
    g.addItem(QStringLiteral("\t12345\tRossi"));
    // At 1440 twips to the inch, 10 twips are less than a pixel on a 96 dpi screen. The text is
    // cut and there is plenty of room, so this column would widen if its tiny width did not exempt
    // it.
    g.setColWidth(1, 10);
    g.setColWidth(2, 1500);
    QApplication::processEvents();
    EXPECT_EQ(g.horizontalHeader()->sectionSize(0), fx::ui::twipsToPixelsX(10));
}

TEST(Grid, TheCellEditorShowsAStoredTextLongerThanItsLimitWholeAndKeepsIt)
{
    ShownGrid s;
    Grid& g = *s.grid;
    g.setCols(3);
    g.setRows(4);
    g.setEditable(true);
    // Applies to typing in the editors, not to setTextMatrix, which stores 22 characters just
    // below.
    g.setEditMaxLength(5);
    const QString lungo = QStringLiteral("Invio a Centro Esterno");
    g.setTextMatrix(1, 1, lungo);
    QSignalSpy after(&g, &Grid::afterEdit);

    // Opened and closed unedited: the cell keeps its whole text.
    g.select(1, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), lungo);
    // Asked through the helper and not through QLineEdit's own maxLength, which would cut the text
    // to its limit.
    EXPECT_EQ(fx::ui::maxLength(editor), 5);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.textMatrix(1, 1), lungo);
    // Return ends the edit with an afterEdit even when nothing was typed.
    EXPECT_EQ(after.count(), 1);

    // Edited: shortened, never lengthened past the stored text.
    g.select(1, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Puts the cursor at the end and drops any selection, so that X would be added to the text
    // rather than replace it.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "X");
    EXPECT_EQ(editor->text(), lungo);
    // From 22 characters to 21: still over the limit of 5, yet accepted, because it shortens the
    // text.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.textMatrix(1, 1), lungo.chopped(1));

    // A short cell is typed up to the limit.
    g.select(2, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.textMatrix(2, 1), "ABCDE");
}

TEST(Grid, RowsReadTogetherStayWholeWhateverHappensToTheirNeighbours)
{
    // Rows read from a recordset share their storage a batch at a time: rows removed, written
    // over, cut or dropped on either side of a batch's end leave every other row as it was read.
    constexpr int Righe = 2600;
    std::vector<std::vector<Value>> valori;
    for (int i = 1; i <= Righe; ++i) valori.push_back({Value(i), Value(QStringLiteral("Cliente %1").arg(i)), Value(i % 2 == 0)});
    MemoryRecordset rs(
        {field("ID", ColumnKind::AutoIncrement), field("Nome", ColumnKind::Text), field("Attivo", ColumnKind::Bit)}, valori);
    Grid g;
    // True means that the limit of 1500 was reached with records still to read; the append goes on
    // from there, takes the other 1100 and returns false at the end.
    EXPECT_TRUE(g.fillFromRecordset(rs, 1500));
    EXPECT_FALSE(g.appendFromRecordset(rs, 2000));
    ASSERT_EQ(g.rows(), Righe + 1);

    // Entry r - 1 holds the ID expected in grid row r. Every change to the grid's rows is made
    // here as well, so the two stay in step.
    std::vector<int> attese(Righe);
    std::iota(attese.begin(), attese.end(), 1);
    const auto togli = [&](int riga) {
        g.removeItem(riga);
        attese.erase(attese.begin() + (riga - 1));
    };
    // Each number refers to the grid as the earlier removals left it: 1024 twice takes out IDs
    // 1024 and 1025, and after row 1 is gone, row 1500 holds ID 1503.
    for (int riga : {1024, 1024, 1, 1500, 2048, 2049}) togli(riga);
    g.setTextMatrix(1023, 2, QStringLiteral("Scritta"));
    // Grid row 1023, which holds ID 1026 by now. The row is remembered by its ID, so that it is
    // still recognised if its number changes.
    const int scritta = attese[1022];
    g.setRows(2400);
    // One less than the 2400 rows of the grid, which include the header.
    attese.resize(2399);
    // colonne counts the fixed column too: 4 covers the flags in column 3, while after the cut to
    // 3 columns that one may no longer be read. A failed ASSERT leaves this lambda only, and the
    // test goes on.
    const auto controlla = [&](int colonne) {
        ASSERT_EQ(g.rows(), int(attese.size()) + 1);
        for (int r = 1; r < g.rows(); ++r) {
            const int id = attese[std::size_t(r - 1)];
            ASSERT_EQ(g.textMatrix(r, 1), QString::number(id)) << r;
            ASSERT_EQ(g.textMatrix(r, 2), id == scritta ? QStringLiteral("Scritta") : QStringLiteral("Cliente %1").arg(id)) << r;
            if (colonne > 3) {
                ASSERT_EQ(g.textMatrix(r, 3), id % 2 == 0 ? "-1" : "0") << r;
            }
        }
    };
    controlla(4);
    g.setCols(3);
    controlla(3);

    // A new list replaces the old one whole.
    MemoryRecordset altro({field("ID", ColumnKind::AutoIncrement)}, {{Value(7)}, {Value(8)}});
    // Two records are fewer than the limit, so nothing is left to read and the fill returns false;
    // the rows appended before are gone along with the first ones.
    EXPECT_FALSE(g.fillFromRecordset(altro, 1500));
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(1, 1), "7");
    EXPECT_EQ(g.textMatrix(2, 1), "8");
}
