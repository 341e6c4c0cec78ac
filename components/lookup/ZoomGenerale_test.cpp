/*
 * Drives the real lookup window over a temporary SQLite database and checks the answer, the grid
 * and the searches. Avvia blocks in a modal loop, so each test queues its actions on a zero timer
 * beforehand and they run inside that loop. The actions must end by closing the window or choosing
 * a row, or the call never returns. The lookup's values are process-wide: SetUp resets them
 * between tests, while some tests run several lookups in a row to see what carries over.
 */
#include "components/lookup/ZoomGenerale.h"

#include "components/lookup/ModVarCond.h"
#include "components/lookup/frmZoomGenerale.h"
#include "platform/db/Connection.h"
#include "platform/ui/Twips.h"
#include "testsupport/TempInstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using fx::Dictionary;
using fx::Value;
using fx::lookup::frmZoomGenerale;
using fx::lookup::ZoomGenerale;
using fx::ui::Grid;

// Must stay in the global namespace, where QString lives: GoogleTest finds it by
// argument-dependent lookup and then prints readable text when a comparison fails.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A database with a few articles; the lookup lists them like the card's article search.
class Lookup : public ::testing::Test {
protected:
    // Builds a new database for each test and resets the shared values; without the reset, a
    // multiple choice switched on by one test would still be on in the next.
    void SetUp() override
    {
        conn = fx::db::ConnectionString::sqlite(install.databasePath());
        auto cn = fx::db::Connection::create(conn);
        using fx::db::ColumnDef;
        using fx::db::ColumnKind;
        // The auto-increment column is also made the primary key, so the table list below needs no
        // separate flag for it.
        auto col = [](const char* name, ColumnKind kind, int size = 0) {
            ColumnDef d;
            d.name = QString::fromLatin1(name);
            d.kind = kind;
            d.size = size;
            d.primaryKey = kind == ColumnKind::AutoIncrement;
            return d;
        };
        cn->catalog().createTable("TPezziSchedario",
            {col("ID", ColumnKind::AutoIncrement), col("Codice", ColumnKind::Text, 20), col("Descrizione", ColumnKind::Text, 100),
                col("Annotazioni", ColumnKind::Memo), col("PrzList1", ColumnKind::Money)});
        // Inserted in this order the rows get the ids 1 to 4. Ordered by Descrizione without
        // regard to case, the grid shows BAT02, CON03, DSP04, DSP01, that is ids 2, 3, 4, 1; the
        // row numbers in the tests rest on this.
        const char* rows[][4] = {
            {"DSP01", "Display iPhone", "nero", "89.9"},
            {"BAT02", "Batteria Samsung", "", "25"},
            {"CON03", "Connettore di carica", "micro usb", "7.5"},
            {"DSP04", "display Huawei", "", "120"},
        };
        // The price goes in unquoted, as a number, while the other three are quoted text.
        for (const auto& r : rows) {
            cn->execute(QStringLiteral(
                "Insert Into TPezziSchedario (Codice, Descrizione, Annotazioni, PrzList1) Values ('%1', '%2', '%3', %4)")
                            .arg(r[0], r[1], r[2], r[3]));
        }
        // Process-wide values start as at load.
        fx::lookup::varCond() = fx::lookup::ModVarCond();
    }

    // Leaves out strMultiSelect and strColWidths on purpose, so a lookup with these parameters
    // keeps whatever an earlier one in the same test set.
    Dictionary params(const QString& sql = kSql) const
    {
        Dictionary d;
        d.set("StrConn", conn);
        d.set("strSqlSelectGenerica", sql);
        d.set("strTitoloGenerico", "Ricambi");
        return d;
    }

    // Runs the lookup; `act` drives the window once it shows.
    QString run(const Dictionary& d, std::function<void(frmZoomGenerale*)> act)
    {
        // Tells a lookup that was really driven from one that returned without its window being
        // acted on. The lambda may hold references to these locals because Avvia does not return
        // until the window has closed.
        bool acted = false;
        QTimer::singleShot(0, [&]() {
            auto* w = qobject_cast<frmZoomGenerale*>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "no lookup window";
                return;
            }
            acted = true;
            // The grid's cell and heading positions are used for mouse clicks, so the window has
            // to be on screen before act starts.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            act(w);
        });
        ZoomGenerale z;
        z.Avvia(d);
        EXPECT_TRUE(acted);
        return z.GetCodiceSelezionato().toString();
    }

    static Grid* grid(frmZoomGenerale* w) { return w->findChild<Grid*>("FG"); }
    static void key(QWidget* w, Qt::Key k)
    {
        // Enter and Esc act differently in the grid and in the search box, so the focus is moved
        // to the intended widget first.
        w->setFocus();
        QTest::keyClick(w, k);
    }
    static void dblClick(Grid* g, int row, int col)
    {
        // The grid counts its heading as row 0 and has a column 0 before the fields, while the
        // model has neither: grid cell (2, 3) is model index (1, 2).
        const QRect r = g->visualRect(g->model()->index(row - 1, col - 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void clickHeading(Grid* g, int col)
    {
        // Header sections count from 0 too, so grid column 5 is section 4; the click lands 5
        // pixels inside its left edge.
        const int x = g->horizontalHeader()->sectionViewportPosition(col - 1) + 5;
        QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }

    // The last field has a bracketed alias with a blank, which lets the sort test cover a heading
    // that could not stand as a bare name in an Order By.
    static inline const QString kSql = QStringLiteral(
        "Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario Order by Descrizione");
    fx::test::TempInstall install;
    QString conn;
};

} // namespace

TEST_F(Lookup, ShowsTheRowsUnderTheirHeadings)
{
    run(params(), [](frmZoomGenerale* w) {
        EXPECT_EQ(w->windowTitle(), "Ricambi");
        Grid* g = grid(w);
        // Four articles and the heading row make 5; five fields and column 0 make 6.
        EXPECT_EQ(g->rows(), 5);
        EXPECT_EQ(g->cols(), 6);
        EXPECT_EQ(g->textMatrix(0, 5), "Listino 1");
        EXPECT_EQ(g->colKey(2), "Codice");
        EXPECT_EQ(g->textMatrix(1, 2), "BAT02"); // the statement's own order
        // A row is current as soon as the window opens, so pressing Enter straight away answers
        // the first one.
        EXPECT_EQ(g->row(), 1);
        EXPECT_EQ(g->col(), 2);
        EXPECT_NE(w->findChild<QLineEdit*>("txtTesto"), nullptr);
        EXPECT_NE(w->findChild<QCheckBox*>("chkSearchFullText"), nullptr);
        w->findChild<QPushButton*>("cmdChiudi")->click();
    });
}

TEST_F(Lookup, EnterOnARowAnswersItsCode)
{
    QString id;
    const QString answer = run(params(), [&](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // Row 3 is not the row current at opening, so an answer that ignored the selection would
        // fail here.
        g->select(3, 2);
        // Column 1 holds the statement's first field, the one the lookup answers with. It is read
        // before the key press because Enter closes the window.
        id = g->textMatrix(3, 1);
        key(g, Qt::Key_Return);
    });
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(answer, id);
}

TEST_F(Lookup, ScegliCodiceOpensTheStatementUnderItsTitleAndAnswersTheCode)
{
    QString title;
    QString id;
    int rows = 0;
    // scegliCodice creates its own ZoomGenerale and calls Avvia itself, so run() cannot be used
    // and the timer is set up here in the same way.
    QTimer::singleShot(0, [&]() {
        auto* w = qobject_cast<frmZoomGenerale*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no lookup window";
            return;
        }
        title = w->windowTitle();
        Grid* g = grid(w);
        rows = g->rows();
        g->select(2, 2);
        id = g->textMatrix(2, 1);
        key(g, Qt::Key_Return);
    });
    const QString answer = fx::lookup::scegliCodice(conn,
        QStringLiteral("Select ID, Codice From TPezziSchedario Where Codice Like 'D%' Order by Codice"),
        QStringLiteral("Display"));
    EXPECT_EQ(title, "Display");
    // DSP01 and DSP04 match 'D%', and the heading row makes three. Row 2 is therefore DSP04.
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(answer, id);
}

TEST_F(Lookup, DoubleClickAnswersTheRowsCodeAndTheHeadingDoesNothing)
{
    QString id;
    const QString answer = run(params(), [&](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // Section 1 is grid column 2, the Codice heading.
        const int x = g->horizontalHeader()->sectionViewportPosition(1) + 5;
        QTest::mouseDClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        EXPECT_TRUE(w->isVisible());
        // Read after the double click on the heading, so the comparison holds whatever order the
        // rows are in by then.
        id = g->textMatrix(2, 1);
        dblClick(g, 2, 3);
    });
    EXPECT_EQ(answer, id);
}

TEST_F(Lookup, EscAndChiudiAnswerNothing)
{
    // Three ways of leaving without a choice: Esc in the grid, the button, and closing the window
    // itself. Each must give empty text.
    EXPECT_EQ(run(params(), [](frmZoomGenerale* w) { key(grid(w), Qt::Key_Escape); }), "");
    EXPECT_EQ(run(params(), [](frmZoomGenerale* w) { w->findChild<QPushButton*>("cmdChiudi")->click(); }), "");
    EXPECT_EQ(run(params(), [](frmZoomGenerale* w) { w->close(); }), "");
    // Esc in the search box does not close the window.
    EXPECT_EQ(run(params(),
                  [](frmZoomGenerale* w) {
                      key(w->findChild<QLineEdit*>("txtTesto"), Qt::Key_Escape);
                      EXPECT_TRUE(w->isVisible());
                      // Choosing a row afterwards shows that the window still works after that
                      // Esc; row 1 is BAT02, whose id is 2.
                      Grid* g = grid(w);
                      g->select(1, 1);
                      key(g, Qt::Key_Return);
                  }),
        "2");
}

TEST_F(Lookup, MultipleChoiceAnswersTheMarkedCodesInRowOrder)
{
    Dictionary d = params();
    d.set("strMultiSelect", true);
    QString first, third;
    const QString answer = run(d, [&](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // Row 3 is marked before row 1, so an answer in marking order would come out as 4 then 2
        // instead of 2 then 4.
        g->select(3, 2);
        key(g, Qt::Key_Return);
        // With multiple choice Enter only marks the row; in a single lookup the same key would
        // have closed the window.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(g->cellBackColor(3, 0), 8454016);
        EXPECT_TRUE(g->cellFontBold(3, 1));
        g->select(1, 2);
        key(g, Qt::Key_Return);
        g->select(2, 2);
        key(g, Qt::Key_Return);
        key(g, Qt::Key_Return); // marking twice takes the mark off
        EXPECT_FALSE(g->cellFontBold(2, 1));
        EXPECT_EQ(g->cellBackColor(2, 1), fx::ui::WindowBackground);
        first = g->textMatrix(1, 1);
        third = g->textMatrix(3, 1);
        w->findChild<QPushButton*>("cmdChiudi")->click();
    });
    // Ids 2 and 4 give "2§4§": row 2 is missing because its mark was taken off, and the last code
    // has its sign too.
    EXPECT_EQ(answer, first + u'\u00a7' + third + u'\u00a7');

    // Esc keeps the marks too; a key left out keeps the earlier lookup's multiple choice.
    const QString again = run(params(), [&](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // Row 4 is DSP01 with id 1. The answer "1§" shows both that multiple choice is still on
        // and that the earlier marks are gone.
        g->select(4, 2);
        key(g, Qt::Key_Return);
        first = g->textMatrix(4, 1);
        key(g, Qt::Key_Escape);
    });
    EXPECT_EQ(again, first + u'\u00a7');

    // Closing with nothing marked answers empty text.
    EXPECT_EQ(run(params(), [](frmZoomGenerale* w) { key(grid(w), Qt::Key_Escape); }), "");
}

TEST_F(Lookup, LeftOutKeysKeepTheirValues)
{
    // This first lookup only fills the shared values that the next two rely on.
    run(params(), [](frmZoomGenerale* w) { w->close(); });
    Dictionary only;
    only.set("strTitoloGenerico", "Altro titolo");
    // Avvia compares each key with the names it knows and passes over the rest, so an unknown one
    // is no error.
    only.set("chiave sconosciuta", "ignorata");
    run(only, [](frmZoomGenerale* w) {
        EXPECT_EQ(w->windowTitle(), "Altro titolo");
        EXPECT_EQ(grid(w)->rows(), 5); // same connection and statement as before
        w->close();
    });
    Dictionary wrongCase;
    // Keys are compared with regard to case, so this one counts as unknown and the title of the
    // previous lookup stays.
    wrongCase.set("strtitologenerico", "no");
    run(wrongCase, [](frmZoomGenerale* w) {
        EXPECT_EQ(w->windowTitle(), "Altro titolo");
        w->close();
    });
}

TEST_F(Lookup, SortByHeadingIncludingABracketedAliasWithABlank)
{
    Dictionary d = params();
    d.set("strMultiSelect", true);
    const QString answer = run(d, [](frmZoomGenerale* w) {
        Grid* g = grid(w);
        g->select(1, 2); // BAT02 marked before the sort
        key(g, Qt::Key_Return);
        // Prices ascend as numbers: 7.5, 25, 89.9, 120. Sorted as text, 120 would have come first.
        clickHeading(g, 5); // "Listino 1"
        QStringList codes;
        for (int r = 1; r < g->rows(); ++r) codes << g->textMatrix(r, 2);
        EXPECT_EQ(codes, QStringList({"CON03", "BAT02", "DSP01", "DSP04"}));
        // BAT02 was marked in row 1 and is now in row 2, so the mark belongs to the record and not
        // to the grid position.
        EXPECT_TRUE(g->cellFontBold(2, 1)); // the mark followed its row
        // A second click on the same heading turns the order round.
        clickHeading(g, 5);
        codes.clear();
        for (int r = 1; r < g->rows(); ++r) codes << g->textMatrix(r, 2);
        EXPECT_EQ(codes, QStringList({"DSP04", "DSP01", "BAT02", "CON03"}));
        // Another heading starts ascending again, although the last sort was descending.
        clickHeading(g, 2);
        EXPECT_EQ(g->textMatrix(1, 2), "BAT02");
        w->close();
    });
    // The mark made before three sorts still counts, and BAT02 answers its id 2.
    EXPECT_EQ(answer, "2\u00a7");
}

TEST_F(Lookup, SearchSelectsTheFirstRowBeginningWithTheText)
{
    run(params(), [](frmZoomGenerale* w) {
        Grid* g = grid(w);
        auto* txt = w->findChild<QLineEdit*>("txtTesto");
        // Column 1 holds ids, none of which begins with "dsp"; the search then goes on to the
        // codes, and lower case matches DSP04.
        txt->setText("dsp"); // no match in column 1, found in column 2
        w->findChild<QPushButton*>("cmdCerca")->click();
        EXPECT_EQ(g->textMatrix(g->row(), 2), "DSP04"); // "display Huawei" sorts first
        // The match was in column 2, yet the selection is put in column 1.
        EXPECT_EQ(g->col(), 1);
        txt->setText("connettore"); // column 3, through Enter in the box
        // Enter in the box searches and must not choose the row, which is why the window is
        // checked to be visible below.
        key(txt, Qt::Key_Return);
        EXPECT_EQ(g->textMatrix(g->row(), 2), "CON03");
        EXPECT_TRUE(w->isVisible());
        g->select(1, 1);
        txt->setText("zzz"); // nothing found: nothing changes
        w->findChild<QPushButton*>("cmdCerca")->click();
        EXPECT_EQ(g->row(), 1);
        w->close();
    });
}

TEST_F(Lookup, FullTextSearchHidesRowsOfTheCurrentColumn)
{
    run(params(), [](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // With the box ticked the search filters the rows instead of moving the selection, and it
        // looks only in the current column, so column 3 is selected first.
        w->findChild<QCheckBox*>("chkSearchFullText")->setChecked(true);
        g->select(1, 3); // Descrizione
        auto* txt = w->findChild<QLineEdit*>("txtTesto");
        txt->setText("DISPLAY");
        w->findChild<QPushButton*>("cmdCerca")->click();
        int shown = 0;
        for (int r = 1; r < g->rows(); ++r) {
            if (!g->rowHidden(r)) {
                ++shown;
                EXPECT_TRUE(g->textMatrix(r, 3).contains("display", Qt::CaseInsensitive));
            }
        }
        // Display iPhone and display Huawei remain; upper case in the search text makes no
        // difference.
        EXPECT_EQ(shown, 2);
        txt->setText("nessuna riga");
        w->findChild<QPushButton*>("cmdCerca")->click();
        // With no match all rows are hidden, unlike the plain search, which leaves the grid as it
        // was.
        for (int r = 1; r < g->rows(); ++r) EXPECT_TRUE(g->rowHidden(r));
        txt->clear();
        // Searching for empty text is the way to bring the hidden rows back.
        w->findChild<QPushButton*>("cmdCerca")->click();
        for (int r = 1; r < g->rows(); ++r) EXPECT_FALSE(g->rowHidden(r));
        w->close();
    });
}

TEST_F(Lookup, ColumnWidthsInPerCent)
{
    Dictionary d = params();
    d.set("strColWidths", "5;20;40");
    run(d, [](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // The integer division drops the fraction, so one twip of slack allows for a width that
        // was rounded instead.
        EXPECT_NEAR(g->colWidth(3), g->gridWidthTwips() * 40 / 100, 1);
        EXPECT_NEAR(g->colWidth(1), g->gridWidthTwips() * 5 / 100, 1);
        w->close();
    });
}

TEST_F(Lookup, ResizeFollowsTheWindowAndKeepsTheSearchControlsInPlace)
{
    run(params(), [](frmZoomGenerale* w) {
        QWidget* hint = w->findChild<QWidget*>("lblIstruzioni");
        QWidget* search = w->findChild<QWidget*>("txtTesto");
        const QPoint hintAt = hint->pos();
        const QPoint searchAt = search->pos();
        // The grid and the button must follow the new size, while the hint and the search box keep
        // the positions noted above.
        w->resize(w->width() + 150, w->height() + 90);
        Grid* g = grid(w);
        // Sizes are whole pixels turned into twips, so the margins are checked to within two
        // pixels.
        EXPECT_NEAR(fx::ui::widthTwips(g), fx::ui::widthTwips(w) - 200, 2 * fx::ui::twipsPerPixelX());
        EXPECT_NEAR(fx::ui::heightTwips(g), fx::ui::heightTwips(w) - 1500, 2 * fx::ui::twipsPerPixelY());
        EXPECT_NEAR(fx::ui::pixelsToTwipsY(w->findChild<QWidget*>("cmdChiudi")->y()), fx::ui::heightTwips(w) - 1000,
            2 * fx::ui::twipsPerPixelY());
        EXPECT_EQ(hint->pos(), hintAt);
        EXPECT_EQ(search->pos(), searchAt);
        w->close();
    });
}

TEST_F(Lookup, EmptyResultAllowsNoChoice)
{
    // No row has id 0, since the ids start at 1, so the statement is valid and returns nothing.
    const QString answer = run(params("Select ID, Codice From TPezziSchedario Where ID = 0"), [](frmZoomGenerale* w) {
        Grid* g = grid(w);
        // Only the heading is left, and Enter must not take it for a row to choose.
        EXPECT_EQ(g->rows(), 1);
        key(g, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        w->close();
    });
    EXPECT_EQ(answer, "");
}

TEST_F(Lookup, DatabaseErrorsFailTheCallBeforeTheWindowShows)
{
    ZoomGenerale z;
    // The error comes out of loading, before exec, so no timer is needed to close a window.
    EXPECT_THROW(z.Avvia(params("Select Niente From TabellaAssente")), fx::db::DbError);
    EXPECT_EQ(z.GetCodiceSelezionato().toString(), "");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Dictionary bad = params();
    // Nothing creates this file, so the failure comes from opening the database and not from the
    // statement, which is valid.
    bad.set("StrConn", fx::db::ConnectionString::sqlite(install.path("Archivi/manca.db")));
    EXPECT_THROW(z.Avvia(bad), fx::db::DbError);
}
