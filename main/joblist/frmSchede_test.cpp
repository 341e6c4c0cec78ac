/*
 * Drives the job list window through its own widgets and checks the rows shown, the texts left in
 * the boxes, the rows stored in the database and what other windows are handed. A typical test
 * alters settings or cards first, calls apri() so that the window reads them while opening, then
 * fills boxes, clicks commands and compares numeri() and totale(). Opening twice in one test goes
 * through finestra_.reset(), after which grid pointers must be fetched again. Message boxes are
 * answered and recorded by a DialogScript, while modal windows are handled by the second function
 * given to ConModale. The window tests run once per database engine, and one separate test starts
 * this program again on simulated screens.
 */
#include "main/joblist/FinestraElencoDiProva.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sqlite3.h>

using namespace fx;
using namespace fx::joblist;
using prova::data;
using prova::JobListWindow;
using prova::Oggi;

namespace {

TEST_P(JobListWindow, OpensWithTheResetFiltersAndListsNewestFirst)
{
    ui::DialogScript dialoghi;
    apri();
    EXPECT_TRUE(dialoghi.messages().empty());
    // The from date expected at opening is data(180). Card 206 lies before it, which is why five
    // cards are listed here and six when the from date is 01/01/2000.
    EXPECT_EQ(box("txtDataIngressoDal")->text(), data(180));
    EXPECT_EQ(box("txtDataIngressoAl")->text(), QStringLiteral("31/12/") + QString::number(Oggi.year()));
    EXPECT_EQ(box("txtDataRipAl")->text(), box("txtDataIngressoAl")->text());
    EXPECT_EQ(c<QComboBox>("cboFatturata")->count(), 3);
    // Position 0 means no state filter and position 3 holds state 3. Later tests choose states
    // with setCurrentIndex(), so they depend on this order.
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->itemText(0), QStringLiteral("0 - TUTTI - TUTTI"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->itemText(3), QStringLiteral("3 - RIPARATO - Riparato, pronto per il ritiro"));
    EXPECT_EQ(c<QComboBox>("cboMarca")->itemText(0), QStringLiteral("Non specificato - 0"));
    EXPECT_EQ(c<QTabWidget>("SSTabFiltri")->tabText(1), QStringLiteral("*** FILTRI AGGIUNTIVI ***"));
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    EXPECT_TRUE(finestra_->windowTitle().startsWith(QStringLiteral("Elenco Schede - Prog. ver: ")));
    // The title ends with the current operator's name. None is set here, so nothing follows the
    // last colon; the test of the main window's command expects ": Anna" in the same place.
    EXPECT_TRUE(finestra_->windowTitle().endsWith(QStringLiteral(": ")));
    // Row 0 of the grid holds the headings, so cards start at row 1.
    EXPECT_EQ(grid()->textMatrix(0, 3), QStringLiteral("Num"));
    EXPECT_EQ(grid()->textMatrix(0, 7), QStringLiteral("Stato_Rip"));
    // The SMS mark, the card's ID and the columns marked not visible are hidden.
    for (int col : {1, 2, 5, 6, 14, 17}) EXPECT_TRUE(grid()->colHidden(col)) << col;
    for (int col : {3, 4, 7, 13}) EXPECT_FALSE(grid()->colHidden(col)) << col;
    // The first card is selected as soon as the list is filled. Tests that need an empty or
    // different selection have to undo this first.
    EXPECT_EQ(grid()->row(), 1);
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, TheStoredDefaultFilterIsRestoredWithTheNames)
{
    // The stored filter is eight fields parted by "$": from date, to date, serial, card number,
    // customer key, state position, centre key and device type position. Here the serial and card
    // number are empty, the customer is 10, the state is 2, the centre is centro_ and the type is
    // 0.
    db().execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = ?"),
        {QStringLiteral("01/01/2000$31/12/2099$$$10$2$%1$0").arg(centro_)});
    apri();
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QStringLiteral("01/01/2000"));
    // The setting holds only the keys, so the window has to look up the names for the customer and
    // centre boxes when it opens.
    EXPECT_EQ(box("txtCommittente")->text(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(box("txtID_CentroAss")->text(), QStringLiteral("Centro Nord"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 2);
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1"));
}

TEST_P(JobListWindow, ASavedPositionPastTheListFallsBackToTheFirstItem)
{
    // State position 77 and device type position 9 do not exist in their lists. Both must fall
    // back to item 0, which filters nothing, so with the wide dates all six cards appear.
    db().execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = '01/01/2000$31/12/2099$$$0$77$0$9'"));
    apri();
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 0);
    EXPECT_EQ(c<QComboBox>("cboTipoApparecchio")->currentIndex(), 0);
    EXPECT_EQ(numeri().size(), 6u);
}

TEST_P(JobListWindow, SearchAndResetStoreTheDefaultFilter)
{
    apri();
    // The serial contains the character that parts the fields of the stored filter, so it must be
    // escaped on storing or every later field would shift by one.
    box("txtNumeroSeriale")->setText(QStringLiteral("S2$03"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(2);
    click("cmdCerca");
    EXPECT_EQ(numeri(), (std::vector<int>{}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 0"));
    // An empty result leaves only the heading row, so rows() is 1 and not 0.
    EXPECT_EQ(grid()->rows(), 1);
    // The "$" of the serial is stored as "%24". QString::arg() replaces just the lowest numbered
    // marker, here %1 for the year, so the "%24" in the expected text stays as written.
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$S2%2403$$0$2$0$0").arg(Oggi.year()));
    // The "$" typed in the serial comes back in its own box at the next opening.
    finestra_.reset();
    apri();
    EXPECT_EQ(box("txtNumeroSeriale")->text(), QStringLiteral("S2$03"));
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 2);
    // These two boxes are not among the eight stored fields, and the reset leaves them ticked.
    c<QCheckBox>("chkClienteFullText")->setChecked(true);
    c<QCheckBox>("chkEscludiRiconsegnati")->setChecked(true);
    click("cmdResetFiltri");
    EXPECT_TRUE(box("txtNumeroSeriale")->text().isEmpty());
    EXPECT_TRUE(c<QCheckBox>("chkClienteFullText")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("chkEscludiRiconsegnati")->isChecked());
    // The reset also searches. Card 205, the returned one, is absent because the exclude box is
    // still ticked, while the serial and state filters are gone.
    EXPECT_EQ(numeri(), (std::vector<int>{204, 203, 202, 201}));
    // After the reset the serial and card number are empty and the four positions or keys are 0,
    // which gives "$$$0$0$0$0" after the year.
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
}

// A mark that another connection's commit on the database changes: the engine's own
// counter of committed writes (SQLite), the row version of the settings row (PostgreSQL).
class MarcaScritture {
public:
    // Opens its own read-only SQLite connection on the same file and keeps it for the life of the
    // object. For the other engine sqlite_ stays null, and adesso() uses that to choose its way of
    // reading the mark. The database is held by reference and must outlive this object.
    explicit MarcaScritture(test::TestDatabase& database) : database_(database)
    {
        if (database.engine() != db::Engine::SQLite)
            return;
        const QByteArray file = db::ConnectionString::parse(database.connectionString()).dataSource.toUtf8();
        EXPECT_EQ(sqlite3_open_v2(file.constData(), &sqlite_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    // sqlite3_close() accepts a null pointer and does nothing, so the destructor needs no test for
    // the other engine.
    ~MarcaScritture() { sqlite3_close(sqlite_); }
    // Returns the mark as text, or an empty string when the SQLite step gives no row. Two marks
    // are comparable only when read through the same object, because SQLite's data_version has
    // meaning only within one connection: it changes when a different connection has committed.
    QString adesso() const
    {
        if (!sqlite_)
            return database_.db().scalar(QStringLiteral("Select xmin From TImpostazioni")).toString();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sqlite_, "PRAGMA data_version", -1, &st, nullptr);
        const QString v = sqlite3_step(st) == SQLITE_ROW ? QString::number(sqlite3_column_int64(st, 0)) : QString();
        // The value is copied into a QString before the statement is finalized, since column data
        // belongs to the statement.
        sqlite3_finalize(st);
        return v;
    }

private:
    test::TestDatabase& database_;
    sqlite3* sqlite_ = nullptr;
};

TEST_P(JobListWindow, SearchingAgainWithTheStoredFilterWritesNothing)
{
    // Built before the window opens, so that its connection is there throughout and the window's
    // commits come from a different one, which data_version requires.
    const MarcaScritture marca(database());
    apri();
    // This first search makes sure the default filter is stored. Without it, a write by the later
    // commands could simply be the first storing of the filter.
    click("cmdCerca");
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
    // Opened again on the stored filter, the list searches and resets without a write (the
    // mark is taken after the close, which empties SQLite's log into the file).
    finestra_.reset();
    const QString prima = marca.adesso();
    // Two empty marks would compare equal and let the check below pass without having read
    // anything, so an unreadable mark stops the test here.
    ASSERT_FALSE(prima.isEmpty());
    apri();
    click("cmdCerca");
    // The second tab has its own search button; it must follow the same rule and skip the write
    // when the filter is unchanged.
    click("cmdCerca2");
    click("cmdResetFiltri");
    EXPECT_EQ(marca.adesso(), prima);
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
    // A changed filter is stored.
    box("txtNumScheda")->setText(QStringLiteral("203"));
    click("cmdCerca");
    // This also proves that the mark reacts to a write by the window, which gives the equality
    // above its value.
    EXPECT_NE(marca.adesso(), prima);
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$203$0$0$0$0").arg(Oggi.year()));
}

TEST_P(JobListWindow, YesNoColumnsShowChecksAndKeepTheirTexts)
{
    db().execute(QStringLiteral("Update TApparecchi Set isInGaranzia = True Where NumeroScheda = 203"));
    apri();
    ui::Grid* g = grid();
    const int riconsegnato = finestra_->colonne().ColRiconsegnato;
    // The column is found by its heading and not by a fixed position. The check that it is above 0
    // guards the model index below, which subtracts one from it.
    const int garanzia = g->colIndex(QStringLiteral("Garanzia"));
    ASSERT_GT(garanzia, 0);
    // Reads the model behind the grid. The grid counts its heading row and its column 0, the model
    // does not: a card in grid row 3, column 7 is at model index (2, 6).
    const auto mostrato
        = [&](int numero, int col, int ruolo) { return g->model()->data(g->model()->index(rigaDi(numero) - 1, col - 1), ruolo); };
    const struct {
        int numero, col;
        bool si;
    } casi[] = {{205, riconsegnato, true}, {201, riconsegnato, false}, {203, garanzia, true}, {202, garanzia, false}};
    // Within this loop the name c is the case being checked and hides the fixture's c<T>() helper.
    for (const auto& c : casi) {
        EXPECT_EQ(g->colDataType(c.col), ui::Grid::ColumnType::Boolean) << c.numero;
        EXPECT_EQ(mostrato(c.numero, c.col, Qt::CheckStateRole).toInt(), c.si ? Qt::Checked : Qt::Unchecked) << c.numero;
        const QString testo = mostrato(c.numero, c.col, Qt::DisplayRole).toString();
        // The painted text must not show the raw value beside the check mark, while textMatrix()
        // must still give "-1" or "0" to code that reads the cell.
        EXPECT_NE(testo, QStringLiteral("-1")) << c.numero;
        EXPECT_NE(testo, QStringLiteral("0")) << c.numero;
        EXPECT_EQ(g->textMatrix(rigaDi(c.numero), c.col), c.si ? QStringLiteral("-1") : QStringLiteral("0")) << c.numero;
    }
    EXPECT_EQ(g->colDataType(finestra_->colonne().ColNumeroScheda), ui::Grid::ColumnType::Text);
    EXPECT_EQ(g->colDataType(finestra_->colonne().ColDataIngresso), ui::Grid::ColumnType::Text);

    // A row read again after its card was opened keeps the check.
    const int riga = rigaDi(205);
    g->select(riga, 3);
    // Closing the job card makes the list read that one row again, a different path from the
    // search, and it must set up the check just as the search does.
    test::ConModale([&] { click("cmdModifica"); }, [&](QWidget* w) { w->close(); });
    EXPECT_EQ(mostrato(205, riconsegnato, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(g->textMatrix(riga, riconsegnato), QStringLiteral("-1"));
}

TEST_P(JobListWindow, SettingsTickTheExcludeBoxAndAMissingRepairedStateIsReported)
{
    db().execute(QStringLiteral("Update TImpostazioni Set EscludiRiconsegnati = True"));
    // The repaired state is found by its short name, so renaming it to FATTO makes the lookup fail
    // although the row with ID 3 is still there.
    db().execute(QStringLiteral("Update TStatoRip Set DescrBreve = 'FATTO' Where ID = 3"));
    ui::DialogScript dialoghi;
    apri();
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Impossibile determinare lo stato corrispondente a RIPARATO"));
    EXPECT_EQ(dialoghi.last().title, QStringLiteral("Attenzione"));
    // -1 means that no state was found. The window reports it once and still opens and lists its
    // cards.
    EXPECT_EQ(finestra_->IDStatoRiparato(), -1);
    EXPECT_TRUE(c<QCheckBox>("chkEscludiRiconsegnati")->isChecked());
    // The setting ticks the exclude box before the first search, so card 205 is already missing
    // from the opening list.
    EXPECT_EQ(numeri(), (std::vector<int>{204, 203, 202, 201}));
}

TEST_P(JobListWindow, RowsAreColouredByAgeAndCardsWithSmsMarked)
{
    // DimFontElencoSchede is set to Null as well, so the opening also has to cope with a setting
    // that has no value.
    db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 7, EvidEntrataGG2 = 30, "
                                "EvidEntrataColor1 = 1193046, EvidEntrataColor2 = 6636321, DimFontElencoSchede = Null"));
    apri();
    ui::Grid* g = grid();
    const int colId = finestra_->colonne().ColID;
    EXPECT_EQ(g->cellBackColor(rigaDi(201), colId), -1);
    EXPECT_EQ(g->cellBackColor(rigaDi(202), colId), 1193046);
    // The age colour covers the row from the ID column to the last one, so both ends are checked.
    EXPECT_EQ(g->cellBackColor(rigaDi(202), g->cols() - 1), 1193046);
    EXPECT_EQ(g->cellBackColor(rigaDi(203), colId), 6636321);
    EXPECT_EQ(g->cellBackColor(rigaDi(204), colId), -1); // repaired
    EXPECT_EQ(g->cellBackColor(rigaDi(205), colId), -1); // returned
    EXPECT_EQ(g->cellBackColor(rigaDi(202), 0), std::int64_t(ColoreSms));
    // The mark in column 0 does not depend on the age colour: 204 has the mark with no row colour,
    // 203 has a row colour with no mark, and 202 has both.
    EXPECT_EQ(g->cellBackColor(rigaDi(204), 0), std::int64_t(ColoreSms));
    EXPECT_EQ(g->cellBackColor(rigaDi(203), 0), -1);

    // With EvidEntrataGG2 at 999 no row is coloured and the marks in column 0 go too, so 202 and
    // 204 must also read -1.
    db().execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG2 = 999"));
    // Destroying the window invalidates g, so the loop below calls grid() again. colId is a plain
    // number copied earlier and can still be used.
    finestra_.reset();
    apri();
    for (int r = 1; r < grid()->rows(); ++r) {
        EXPECT_EQ(grid()->cellBackColor(r, colId), -1);
        EXPECT_EQ(grid()->cellBackColor(r, 0), -1);
    }
}

TEST_P(JobListWindow, EnterInTheSerialBoxResetsTheOtherFiltersAndSearchesFrom2000)
{
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(3);
    box("txtNumeroSeriale")->setText(QStringLiteral("OLD"));
    // The key is handled by the box that has the focus, and its own text is the one filter that
    // survives. The group and state set above must be gone afterwards.
    box("txtNumeroSeriale")->setFocus();
    QTest::keyClick(box("txtNumeroSeriale"), Qt::Key_Return);
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(c<QComboBox>("cboStatoRip")->currentIndex(), 0);
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QStringLiteral("01/01/2000"));
    EXPECT_EQ(box("txtNumeroSeriale")->text(), QStringLiteral("OLD"));
    // Card 206 is older than the default from date, so it is found only because Enter moves that
    // date back to 01/01/2000.
    EXPECT_EQ(numeri(), (std::vector<int>{206}));
    // The text is left selected, so the next serial typed or scanned replaces it without clearing
    // the box first.
    EXPECT_EQ(box("txtNumeroSeriale")->selectedText(), QStringLiteral("OLD"));

    box("txtNumScheda")->setText(QStringLiteral("203"));
    QTest::keyClick(box("txtNumScheda"), Qt::Key_Return);
    // Enter in another box applies the same rule the other way round: the card number stays and
    // the serial is cleared.
    EXPECT_TRUE(box("txtNumeroSeriale")->text().isEmpty());
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
}

TEST_P(JobListWindow, EnterInTheBarcodeBoxOpensThatCard)
{
    ui::DialogScript dialoghi;
    db().execute(QStringLiteral("Update TApparecchi Set CodiceBarreEtich = '12345678901234567890' Where NumeroScheda = 202"));
    apri();
    // The code set above has exactly 20 characters, the most the box takes, so the whole of it
    // must fit.
    EXPECT_EQ(ui::maxLength(box("txtFilterCodBarre")), 20);
    box("txtFilterCodBarre")->setFocus();
    QTest::keyClicks(box("txtFilterCodBarre"), QStringLiteral("12345678901234567890"));
    long long aperta = -1;
    const QString nome = test::ConModale([&] { QTest::keyClick(box("txtFilterCodBarre"), Qt::Key_Return); },
        [&](QWidget* w) {
            auto* s = qobject_cast<jobcard::frmScheda*>(w);
            // When the window is not a job card it still has to be closed before leaving, or the
            // click that opened it would never return.
            if (!s) {
                ADD_FAILURE() << "no job card";
                w->close();
                return;
            }
            // The ID is copied out while the card exists and is compared after it has closed.
            aperta = s->IDScheda;
            EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("txtNumScheda"))->text(), QStringLiteral("202"));
            s->cmdChiudi_Click();
        });
    EXPECT_EQ(aperta, id[202]);
    // The list behind the card has been narrowed to the scanned card and stays so once the card is
    // closed.
    EXPECT_EQ(numeri(), (std::vector<int>{202}));
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, ModifyRefreshesItsOwnRowCellByCell)
{
    ui::DialogScript dialoghi;
    apri();
    const int riga = rigaDi(203);
    grid()->select(riga, 3);
    test::ConModale([&] { click("cmdModifica"); },
        [&](QWidget* w) {
            // The list has let go of its connection and hidden its buttons meanwhile.
            EXPECT_FALSE(c<QFrame>("FrameBottoni")->isVisible());
            EXPECT_FALSE(grid()->isEnabled());
            // The change is made through a separate connection while the card is open, so the new
            // serial can reach the grid only if the list reads the row again after closing.
            database().openAnother()->execute(
                QStringLiteral("Update TApparecchi Set SerialNumber = ? Where ID = ?"), {QStringLiteral("A\tB\nC"), id[203]});
            w->close();
        });
    EXPECT_EQ(rigaDi(203), riga);
    // The serial contains a tab and a line break. Were the row refilled from one text split at
    // such characters, the cells after it would shift; the customer column next to it is checked
    // for that reason.
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColSeriale), QStringLiteral("A\tB\nC"));
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColID), QString::number(id[203]));
    EXPECT_EQ(grid()->textMatrix(riga, finestra_->colonne().ColSeriale + 1), QStringLiteral("Rossi Srl"));
    EXPECT_TRUE(grid()->colHidden(2));
    // The card keeps its row, the selection and the total, so the user goes on from the same
    // place.
    EXPECT_EQ(grid()->row(), riga);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
}

TEST_P(JobListWindow, InsertResetsTheFiltersOpensANewCardAndListsAgain)
{
    ui::DialogScript dialoghi;
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    click("cmdCerca");
    // The list is emptied first, so the rows seen at the end can only come from the reset and the
    // new search.
    EXPECT_TRUE(numeri().empty());
    long long nuova = -1;
    test::ConModale([&] { click("cmdInserisci"); },
        [&](QWidget* w) {
            auto* s = qobject_cast<jobcard::frmScheda*>(w);
            if (!s) {
                ADD_FAILURE() << "no job card";
                w->close();
                return;
            }
            // An ID of 0 is how the list tells the job card to start a new card instead of opening
            // an existing one.
            nuova = s->IDScheda;
            // Stands in for saving the new card: 207 is entered with today's date by another
            // connection, so it must come first when the list is searched again.
            database().openAnother()->execute(
                QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (207, ?)"), {Oggi});
            s->cmdChiudi_Click();
        });
    EXPECT_EQ(nuova, 0);
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(numeri(), (std::vector<int>{207, 205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 6"));
    EXPECT_EQ(filtroSalvato(), data(180) + QStringLiteral("$31/12/%1$$$0$0$0$0").arg(Oggi.year()));
}

TEST_P(JobListWindow, IdentificationRefusedOpensNoCard)
{
    // With both flags on, commands that open a card first ask the operator to identify himself.
    contesto_.blnGestioneOperatori = contesto_.blnAuthUserPerAction = true;
    apri();
    box("txtGruppo")->setText(QStringLiteral("ZZ"));
    // Closing the input box without an answer counts as a refusal. The name returned shows that
    // this box came up and not a job card.
    const QString nome = test::ConModale([&] { click("cmdInserisci"); }, [](QWidget* w) { w->close(); });
    EXPECT_EQ(nome, QStringLiteral("frmInputBox"));
    // The reset, the search and the stored filter come before the identification.
    EXPECT_TRUE(box("txtGruppo")->text().isEmpty());
    EXPECT_EQ(numeri().size(), 5u);
    grid()->select(1, 3);
    EXPECT_EQ(test::ConModale([&] { click("cmdModifica"); }, [](QWidget* w) { w->close(); }), QStringLiteral("frmInputBox"));
    // The refusal must also give back what the command had disabled, so the grid can be used
    // again.
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, DeleteIsTheAdministratorsConfirmedAndLogged)
{
    // Gives card 203 a dependent row, linked by card number and not by ID, so the test can see
    // that it is deleted along with the card.
    db().execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (203, 1, True)"));
    apri();
    grid()->select(rigaDi(203), 3);
    {
        // Each script lives in its own block, so its count of requests starts from zero for that
        // one click.
        ui::DialogScript dialoghi;
        dialoghi.answer(ui::MsgBoxResult::No);
        click("cmdElimina");
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Confermi la cancellazione della riga selezionata?"));
        EXPECT_EQ(dialoghi.last().title, QStringLiteral("Conferma"));
        EXPECT_EQ(numeri().size(), 5u);
    }
    {
        ui::DialogScript dialoghi;
        dialoghi.answer(ui::MsgBoxResult::Yes);
        click("cmdElimina");
        EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
        // The row is taken out of the grid without a new search, so the total still shows the
        // number from the last search: 5, with 4 rows left.
        EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 5"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTestCQSchede Where NumScheda = 203")).toInt(), 0);
    QFile log(log_.path() + QStringLiteral("/logcmd.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log must contain the delete statement with the real ID written in it, not a parameter
    // mark.
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral(" |  - Delete From TApparecchi Where ID = ") + QString::number(id[203])));

    contesto_.NomeOperatoreCorrente = QStringLiteral("Mario");
    grid()->select(1, 3);
    ui::DialogScript dialoghi;
    click("cmdElimina");
    // For an operator other than the administrator the command ends before the question: nothing
    // is asked, reported or deleted.
    EXPECT_TRUE(dialoghi.requests().empty());
    EXPECT_EQ(numeri().size(), 4u);
}

// Operators managed: each search lists the device types of the operator current at it. Who
// identifies for "Modifica" is the operator of the next "Cerca", with no reset between: an
// operator after the administrator sees only his types, the administrator after an operator
// every type again.
TEST_P(JobListWindow, EachSearchListsTheDeviceTypesOfTheOperatorCurrentAtIt)
{
    frame::ModificheOperatori operatori;
    operatori.nomi[0] = QStringLiteral("admin");
    operatori.passwordDigitate[0] = QStringLiteral("Capo");
    operatori.nomi[1] = QStringLiteral("Luca");
    operatori.passwordDigitate[1] = QStringLiteral("l1");
    frame::SalvaOperatori(db(), frame::CaricaOperatori(db()), operatori);
    // Type 2 is now allowed to Anna only and cards 202 and 204 are moved to it. Luca therefore
    // sees 205, 203 and 201, while the administrator sees all five.
    db().execute(QStringLiteral("Update TTipiApparecchi Set UtentiAut = 'Anna' Where Codice = 2"));
    db().execute(QStringLiteral("Update TApparecchi Set Cod_TipoApparecchio = 2 Where NumeroScheda In (202, 204)"));
    contesto_.blnGestioneOperatori = contesto_.blnAuthUserPerAction = true;
    // The card opened by the command closes at once.
    frame::Finestre::registraScheda([](const frame::ParametriScheda&, QWidget*) {});
    const struct {
        const char* primo;
        const char* password;
        const char* secondo;
        std::vector<int> prima, dopo;
    } casi[] = {
        {"admin", "l1", "Luca", {205, 204, 203, 202, 201}, {205, 203, 201}},
        {"Luca", "Capo", "admin", {205, 203, 201}, {205, 204, 203, 202, 201}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.primo);
        contesto_.NomeOperatoreCorrente = QString::fromLatin1(caso.primo);
        ui::DialogScript dialoghi;
        apri();
        EXPECT_EQ(numeri(), caso.prima);
        grid()->select(1, 3);
        const QString identificazione = test::ConModale([&] { click("cmdModifica"); },
            [&](QWidget* w) {
                // The box takes only a password, and the operator it belongs to becomes the
                // current one: "l1" gives Luca, "Capo" gives admin.
                w->findChild<QLineEdit*>(QStringLiteral("txtInputString"))->setText(QString::fromLatin1(caso.password));
                w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
        EXPECT_EQ(identificazione, QStringLiteral("frmInputBox"));
        EXPECT_EQ(contesto_.NomeOperatoreCorrente, QString::fromLatin1(caso.secondo));
        // No reset comes between, so the search itself must work out the allowed types from the
        // operator current now and not reuse those found at opening.
        click("cmdCerca");
        EXPECT_EQ(numeri(), caso.dopo);
        EXPECT_EQ(totale(), QStringLiteral("Schede elencate: %1").arg(caso.dopo.size()));
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    }
}

// The search keeps the connection string it was made with, whatever becomes of its caller's.
TEST_P(JobListWindow, TheSearchKeepsTheConnectionStringItWasMadeWith)
{
    // Built in this order because the grid uses the state and the parent widget, and the search
    // uses the grid and the state; destruction runs in reverse, so what they lean on goes last.
    StatoElenco stato;
    QWidget finestra;
    GrigliaElenco griglia(&finestra, stato);
    auto stringa = std::make_unique<QString>(database().connectionString());
    RicercaElenco ricerca(*stringa, griglia, stato);
    // The caller's string is destroyed before the search is first used. If the search held only a
    // reference to it, the calls below would read freed memory.
    stringa.reset();
    EXPECT_EQ(ricerca.stringaConnessione(), database().connectionString());
    // The connection must work with the kept string, and reading the string again afterwards shows
    // that connecting has not altered it.
    EXPECT_EQ(ricerca.connessione().scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 6);
    EXPECT_EQ(ricerca.stringaConnessione(), database().connectionString());
}

// The modify command's own trap: a plain box with the error's number, its description and
// the line, 0 for this command; the list is usable again afterwards.
TEST_P(JobListWindow, ModifyShowsItsErrorInAPlainBoxWithTheLine)
{
    apri();
    // Replaces the job card with a function that throws, so the error arises inside the modify
    // command after the list has disabled itself.
    frame::Finestre::registraScheda([](const frame::ParametriScheda&, QWidget*) {
        throw fx::Error(3021, QStringLiteral("frmScheda"), QStringLiteral("Nessun record corrente"));
    });
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    click("cmdModifica");
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("3021 Nessun record corrente Line: 0"));
    // The style is compared whole: an OK button and no icon, unlike the search errors, which carry
    // the critical flag.
    EXPECT_EQ(dialoghi.last().style, ui::OkOnly);
    EXPECT_EQ(dialoghi.last().title, ui::programTitle());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_TRUE(c<QFrame>("FrameBottoni")->isVisible());
    click("cmdCerca");
    // The count is still 1 after a new search, so the error left nothing behind that makes the
    // next command fail.
    EXPECT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(numeri().size(), 5u);
}

// One letter per command on each tab; Alt+E searches, pressed twice it still searches and
// never reaches the delete button.
TEST_P(JobListWindow, EveryMnemonicIsUniqueAndAltESearches)
{
    ui::DialogScript dialoghi;
    apri();
    auto* tab = c<QTabWidget>("SSTabFiltri");
    for (int t = 0; t < tab->count(); ++t) {
        tab->setCurrentIndex(t);
        std::map<QChar, QStringList> lettere;
        for (const QAbstractButton* b : finestra_->findChildren<QAbstractButton*>()) {
            // Gives the Alt combination taken from the "&" in the button's text, or an empty
            // sequence when there is none.
            const QKeySequence m = QKeySequence::mnemonic(b->text());
            // isVisibleTo() leaves out buttons on the tab that is not current. The same letter may
            // therefore serve on both tabs, as E does for the two search buttons.
            if (!m.isEmpty() && b->isVisibleTo(finestra_.get()))
                lettere[QChar(char16_t(m[0].key()))] << b->objectName();
        }
        for (const auto& [lettera, bottoni] : lettere)
            EXPECT_EQ(bottoni.size(), 1) << QString(lettera).toStdString() << ": " << bottoni.join(", ").toStdString();
        // Indexing the map with a letter no button uses adds an empty list, so a lost mnemonic
        // shows up here as a mismatch.
        EXPECT_EQ(lettere[QChar('E')], QStringList{t == 0 ? "cmdCerca" : "cmdCerca2"});
        // The Part's letters where nothing collides.
        for (const auto& [lettera, bottone] :
            std::initializer_list<std::pair<char, const char*>>{{'C', "cmdChiudi"}, {'I', "cmdInserisci"}, {'M', "cmdModifica"}})
            EXPECT_EQ(lettere[QChar(lettera)], QStringList{bottone});
    }
    tab->setCurrentIndex(0);
    EXPECT_EQ(QKeySequence::mnemonic(c<QPushButton>("cmdResetFiltri")->text()), QKeySequence(Qt::ALT | Qt::Key_R));

    // Qt delivers shortcuts only in the active window, so the keys below would be lost if sent
    // earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra_.get()));
    const struct {
        const char* numero;
        std::vector<int> attesi;
    } volte[] = {{"203", {203}}, {"", {205, 204, 203, 202, 201}}};
    for (const auto& v : volte) {
        box("txtNumScheda")->setText(QString::fromLatin1(v.numero));
        // The focus is put back in a text box each time, so the key press starts from where a user
        // types and not from the button just used.
        box("txtGruppo")->setFocus();
        QTest::keyClick(box("txtGruppo"), Qt::Key_E, Qt::AltModifier);
        // A mnemonic clicks its button as a short animation: wait for the search.
        ASSERT_TRUE(QTest::qWaitFor([&] { return numeri() == v.attesi; })) << "Alt+E did not search for " << v.numero;
        // If E belonged to two buttons, a press could move the focus between them instead of
        // clicking, which is how the delete button might be reached.
        EXPECT_NE(QApplication::focusWidget(), c<QPushButton>("cmdElimina"));
    }
    EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
    // Counts the table itself: the six cards include 206, which the list does not show.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 6);
}

// The list opens at the place its screen gives it: centred across the screen, 200 twips from
// the top of a screen lower than 15000 twips and a tenth of the height of a taller one, when
// it fits there; always inside the available area with its title bar, its commands and the
// IMEI box in sight.
TEST_P(JobListWindow, OpensInsideItsScreen)
{
    apri();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(finestra_.get()));
    const QScreen* s = finestra_->screen();
    ASSERT_NE(s, nullptr);
    const QRect schermo = s->geometry(), disponibile = s->availableGeometry();
    // This line is read by the test that starts the program again: it looks for "schermo 1366x768"
    // to know that the simulated screen was in use. Wording and format must change in both places
    // together.
    std::cout << "schermo " << schermo.width() << "x" << schermo.height() << std::endl;
    const QRect cornice = finestra_->frameGeometry();
    // A screen smaller than the window's least size (the platform's default) keeps its top left corner.
    if (!disponibile.size()
             .expandedTo(finestra_->minimumSize() + (cornice.size() - finestra_->size()))
             .boundedTo(disponibile.size())
             .isValid()
        || finestra_->minimumSizeHint().width() > disponibile.width()
        || finestra_->minimumSizeHint().height() > disponibile.height()) {
        EXPECT_GE(cornice.top(), disponibile.top());
        EXPECT_GE(cornice.left(), disponibile.left());
        return;
    }
    EXPECT_TRUE(disponibile.contains(cornice))
        << cornice.x() << "," << cornice.y() << " " << cornice.width() << "x" << cornice.height();
    const double twips = ui::twipsPerPixelY();
    // At 15 twips a pixel, a 768 pixel screen is 11520 twips high, below 15000, so the top is 200
    // / 15, rounded to 13 pixels. A 1440 pixel screen is 21600 twips high, so the top is a tenth,
    // 144 pixels.
    const int alto = schermo.height() * twips < 15000 ? qRound(200 / twips) : qRound(schermo.height() / 10.0);
    const QPoint parte(schermo.left() + (schermo.width() - cornice.width()) / 2, schermo.top() + alto);
    // The frame is known only once shown: a few pixels of it may differ from the estimate.
    if (disponibile.contains(QRect(parte, cornice.size()).adjusted(0, 0, 0, 40))) {
        EXPECT_LE((cornice.topLeft() - parte).manhattanLength(), 4)
            << cornice.x() << "," << cornice.y() << " instead of " << parte.x() << "," << parte.y();
    }
    for (const char* nome : {"cmdCerca", "cmdChiudi", "txtNumeroSeriale"}) {
        // The widget's position is relative to its parent, so it is mapped to screen coordinates
        // before being compared with the available area.
        const QWidget* w = c<QWidget>(nome);
        EXPECT_TRUE(disponibile.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << nome;
    }
}

// The same on a 1366 x 768 screen and on a large one: the test program runs that test again
// on the offscreen platform given each screen.
TEST(JobListScreens, TheListOpensInsideASmallAndALargeScreen)
{
    // Holds the screen descriptions; it is removed at the end of the test, after each child
    // process has been waited for.
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    for (const QSize& dimensioni : {QSize(1366, 768), QSize(2560, 1440)}) {
        const QString nome = QStringLiteral("%1x%2").arg(dimensioni.width()).arg(dimensioni.height());
        // Logical and base DPI are equal and the pixel ratio is 1, so sizes are not scaled and the
        // child sees exactly the pixels given here.
        const QJsonObject schermo{{"name", nome}, {"x", 0}, {"y", 0}, {"width", dimensioni.width()},
            {"height", dimensioni.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
        QFile file(cartella.filePath(nome + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{schermo}}}).toJson());
        // Closing writes out what is still buffered; the child must find the complete file when it
        // starts.
        file.close();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The offscreen platform reads its screens from this file. The variable is set in the
        // child's environment only, so this process keeps its own platform.
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + file.fileName());
        QProcess programma;
        programma.setProcessEnvironment(ambiente);
        // Errors and normal output come back in one text, which is shown whole when a check fails.
        programma.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same executable with a filter for a single test. The name joins the prefix
        // given at the instantiation, the suite, the test and the engine, so renaming any of them
        // means changing it here. This test does not match the filter, so the child does not start
        // further processes.
        programma.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=Engines/JobListWindow.OpensInsideItsScreen/SQLite")});
        ASSERT_TRUE(programma.waitForFinished(180000)) << nome.toStdString();
        const QString uscita = QString::fromLocal8Bit(programma.readAll());
        EXPECT_TRUE(uscita.contains(QStringLiteral("schermo ") + nome)) << uscita.toStdString();
        // A filter that matches nothing also ends without failures but reports 0 tests, so the
        // count of 1 is needed besides the exit code.
        EXPECT_TRUE(uscita.contains(QStringLiteral("[  PASSED  ] 1 test"))) << uscita.toStdString();
        EXPECT_EQ(programma.exitCode(), 0) << uscita.toStdString();
    }
}

TEST_P(JobListWindow, TheSmsCommandHandsTheSelectedCards)
{
    apri();
    QString ricevuto;
    int volte = 0;
    // Takes the place of the SMS window and records the text handed over and how often it was
    // called.
    frame::Finestre::registraInvioSms([&](const QString& s) {
        ricevuto = s;
        ++volte;
    });
    // Opening the list selects row 1, card 205, which would otherwise be handed over with the
    // others.
    grid()->setIsSelected(1, false);
    grid()->setIsSelected(rigaDi(204), true);
    grid()->setIsSelected(rigaDi(202), true);
    click("cmdInvioSms");
    // Each ID, the last included, is followed by ";". These are database IDs and not card numbers.
    EXPECT_EQ(ricevuto, QString::number(id[204]) + u';' + QString::number(id[202]) + u';');
    grid()->setIsSelected(rigaDi(204), false);
    grid()->setIsSelected(rigaDi(202), false);
    grid()->clearSelection();
    click("cmdInvioSms");
    // Without a selection the receiver is not called at all, rather than called with an empty
    // text.
    EXPECT_EQ(volte, 1);
}

TEST_P(JobListWindow, ClearingKeysOfTheLookupBoxes)
{
    apri();
    // These boxes show a name and keep the key of the chosen row in their tag. A tag of 0 means no
    // filter, so clearing must reset both.
    const auto riempi = [&](const char* nome) {
        box(nome)->setText(QStringLiteral("x"));
        ui::setTag(box(nome), QStringLiteral("5"));
    };
    riempi("txtCommittente");
    riempi("txtID_CentroAss");
    riempi("txtNomeOperatore");
    QTest::keyClick(box("txtCommittente"), Qt::Key_Backspace);
    QTest::keyClick(box("txtID_CentroAss"), Qt::Key_Backspace);
    QTest::keyClick(box("txtNomeOperatore"), Qt::Key_Backspace);
    EXPECT_TRUE(box("txtCommittente")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtCommittente")), QStringLiteral("0"));
    // Backspace clears the key of the customer box but not that of the service centre box, whose
    // tag still holds 5.
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QStringLiteral("5"));
    // Filled again so that Delete starts from a known text and key, whatever Backspace left in the
    // box.
    riempi("txtID_CentroAss");
    QTest::keyClick(box("txtID_CentroAss"), Qt::Key_Delete);
    QTest::keyClick(box("txtNomeOperatore"), Qt::Key_Delete);
    EXPECT_TRUE(box("txtID_CentroAss")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QStringLiteral("0"));
    EXPECT_TRUE(box("txtNomeOperatore")->text().isEmpty());
}

TEST_P(JobListWindow, DateCycleButtonsCountApart)
{
    apri();
    const QString oggi = Oggi.toString(QStringLiteral("dd/MM/yyyy"));
    // The button goes round four steps. The first sets today, the second starts from the first of
    // the month, the fourth ends on 31/12, and the fifth click gives today again.
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), oggi);
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), QDate(Oggi.year(), Oggi.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    // The second button belongs to the return dates and has its own count: pressed between the
    // second and third click of the first one, it starts at today and does not disturb the other's
    // cycle.
    click("cmdOggi2");
    EXPECT_EQ(box("txtDataRiconsegnaAl")->text(), oggi);
    click("cmdOggi");
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoAl")->text(), QStringLiteral("31/12/") + QString::number(Oggi.year()));
    click("cmdOggi");
    EXPECT_EQ(box("txtDataIngressoDal")->text(), oggi);
    EXPECT_EQ(box("txtDataIngressoAl")->text(), oggi);
    EXPECT_EQ(numeri().size(), 5u); // the buttons do not search
}

TEST_P(JobListWindow, PrintListComposesTheParametersLine)
{
    apri();
    // No search is run after these changes, so the heading must come from the boxes as they stand
    // and not from the listed cards.
    box("txtDataIngressoDal")->setText(QStringLiteral("01/01/2024"));
    box("txtDataIngressoAl")->setText(QStringLiteral("31/12/2024"));
    box("txtCommittente")->setText(QStringLiteral("Rossi Srl"));
    c<QComboBox>("cboStatoRip")->setCurrentIndex(3);
    click("cmdStampaSelezione");
    // The state appears by its short name, without the number shown in the combo, and a centre
    // left empty is written as "Tutti".
    EXPECT_EQ(finestra_->strTitoloStampa(),
        QStringLiteral("Dal 01/01/2024 al 31/12/2024 - Committente: Rossi Srl - "
                       "Stato riparazione: RIPARATO - Centri assistenza: Tutti"));
    auto* menu = c<QMenu>("MenuStampa");
    EXPECT_TRUE(menu->isVisible());
    QStringList voci;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            voci << a->text();
    EXPECT_EQ(voci,
        (QStringList{
            "Stampa Lista x Committente", "Stampa Lista x Centro di Assistenza", "Stampa con Annotazioni sulla Riparazione"}));
    // The click returns with the menu still open, so it has to be closed here.
    menu->close();
}

TEST_P(JobListWindow, CustomerLookupNarrowsByTheTypedNameAndKeepsTheKey)
{
    apri();
    box("txtNomeCliente")->setText(QStringLiteral("D'Ang"));
    test::ConModale([&] { click("cmdSelezCliente"); },
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Elenco Clienti"));
            // The apostrophe typed is turned into a backquote before the lookup, because the names
            // are stored that way; otherwise "D'Ang" would not find "D`Angelo Luca".
            EXPECT_EQ(box("txtNomeCliente")->text(), QStringLiteral("D`Ang"));
            auto* g = w->findChild<QTableView*>(QStringLiteral("FG"));
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->model()->rowCount(), 1);
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 1));
            // Return on the current row makes the choice, which closes the lookup and lets
            // ConModale go on.
            QTest::keyClick(g, Qt::Key_Return);
        });
    EXPECT_EQ(box("txtNomeCliente")->text(), QStringLiteral("D`Angelo Luca"));
    EXPECT_EQ(ui::tag(box("txtNomeCliente")), QString::number(cliente_));
    click("cmdCerca");
    // The search uses the key kept in the tag, set by the lookup together with the name.
    EXPECT_EQ(numeri(), (std::vector<int>{203}));
    // Closed without a choice: the customer filter goes.
    test::ConModale([&] { click("cmdSelezCliente"); }, [](QWidget* w) { w->close(); });
    EXPECT_TRUE(box("txtNomeCliente")->text().isEmpty());
    EXPECT_EQ(ui::tag(box("txtNomeCliente")), QStringLiteral("0"));
}

TEST_P(JobListWindow, ServiceCentreLookupClosedWithoutAChoiceKeepsTheCentre)
{
    apri();
    box("txtID_CentroAss")->setText(QStringLiteral("Centro Nord"));
    ui::setTag(box("txtID_CentroAss"), QString::number(centro_));
    // Here leaving without a choice keeps both name and key, whereas the customer lookup clears
    // its filter in the same case.
    test::ConModale([&] { click("cmdCercaCentroAssistenza"); }, [](QWidget* w) { w->close(); });
    EXPECT_EQ(box("txtID_CentroAss")->text(), QStringLiteral("Centro Nord"));
    EXPECT_EQ(ui::tag(box("txtID_CentroAss")), QString::number(centro_));
}

TEST_P(JobListWindow, AFailedSearchGivesBackTheGridAndTheCursor)
{
    apri();
    // The repair dates take part in the search only when this box is ticked; without it the bad
    // date would not be read.
    c<QCheckBox>("chkAttivaFiltroDataRip")->setChecked(true);
    box("txtDataRipDal")->setText(QStringLiteral("non è una data"));
    ui::DialogScript dialoghi;
    click("cmdCerca");
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("Tipo non corrispondente")));
    EXPECT_TRUE(grid()->isEnabled());
    // The search must take away its override cursor on the error path too, since Qt keeps those on
    // a stack and one left there would cover the whole program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The error comes before the grid is emptied, so the rows of the previous search are still
    // shown.
    EXPECT_EQ(numeri().size(), 5u);
}

TEST_P(JobListWindow, ATypeMismatchOfTheSearchReachesTheMessageBoxWithItsOwnNumber)
{
    apri();
    c<QCheckBox>("chkSchedeNonLavorateGiorni")->setChecked(true);
    box("txtNumGiorniNonLavorate")->setText(QStringLiteral("quindici"));
    {
        ui::DialogScript dialoghi;
        click("cmdCerca");
        ASSERT_EQ(dialoghi.requests().size(), 1u);
        EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("13 Tipo non corrispondente"));
        // The style combines flags, so only the critical bit is tested. The prompt starts with the
        // error's own number, 13.
        EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    }
    EXPECT_EQ(numeri().size(), 5u);
    // The months of the returns, from the second tab's own command.
    c<QCheckBox>("chkSchedeNonLavorateGiorni")->setChecked(false);
    c<QCheckBox>("chkRientri")->setChecked(true);
    box("txtNumeroMesiRientri")->setText(QStringLiteral("sei"));
    ui::DialogScript dialoghi;
    click("cmdCerca2");
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("13 Tipo non corrispondente"));
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_P(JobListWindow, LongListsFillWhileTheWindowRuns)
{
    // Adds cards 1000 to 2199. With the five listed by default that makes 1205 cards, and 1206
    // grid rows with the heading.
    for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    apri();
    // The rest of the rows follow between window events, until the list says it is complete.
    QSignalSpy completo(finestra_.get(), &frmSchede::elencoCompleto);
    EXPECT_LT(grid()->rows(), 1206);
    EXPECT_GT(grid()->rows(), 1);
    // The first part loaded is already the head of the sorted list, so the newest card is in row 1
    // before loading ends.
    EXPECT_EQ(grid()->textMatrix(1, finestra_->colonne().ColNumeroScheda), QStringLiteral("2199"));
    ASSERT_TRUE(completo.wait(60000));
    EXPECT_EQ(completo.count(), 1);
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1205"));
    box("txtNumScheda")->clear();
    click("cmdCerca");
    // Loads the remaining rows at once, without waiting for events. Code that needs the whole list
    // calls this before reading the grid.
    finestra_->completaCaricamento();
    EXPECT_EQ(grid()->rows(), 1206);
    EXPECT_EQ(grid()->textMatrix(1205, finestra_->colonne().ColNumeroScheda), QStringLiteral("201"));
}

TEST_P(JobListWindow, TheMainWindowsCommandOpensOneListAndClosesIt)
{
    // The command opens the list with the program's context.
    frame::ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("Anna");
    frame::Finestre::azzera();
    // Registers the function that opens the list; mostra() can open it only after this.
    RegistraElencoSchede();
    ASSERT_TRUE(frame::Finestre::mostra(frame::Finestra::ElencoSchede));
    // Counts visible windows only, so one that is closed but not yet destroyed is not taken for an
    // open list.
    auto elenchi = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSchede") && w->isVisible())
                ++n;
        return n;
    };
    EXPECT_EQ(elenchi(), 1);
    // A second request must find the list already open and not create another one.
    ASSERT_TRUE(frame::Finestre::mostra(frame::Finestra::ElencoSchede));
    EXPECT_EQ(elenchi(), 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmSchede") && w->isVisible()) {
            EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(": Anna"))) << w->windowTitle().toStdString();
        }
    }
    frame::Finestre::chiudi(frame::Finestra::ElencoSchede);
    // No event loop runs here, so objects marked with deleteLater() are destroyed only when these
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elenchi(), 0);
    frame::Finestre::azzera();
}

TEST_P(JobListWindow, ThePrintMenuPrintsEveryListedCard)
{
    apri();
    // Moves the from date back so that card 206 is listed too and all six numbers can be looked
    // for in the print.
    box("txtDataIngressoDal")->setText(QStringLiteral("01/01/2000"));
    click("cmdCerca");
    click("cmdStampaSelezione");
    c<QMenu>("MenuStampa")->close();
    QStringList pagine;
    QString titolo;
    // The hook receives the preview in place of the user: it writes the document to a PDF, takes
    // the text of its pages and closes the window. The temporary folder goes when the hook
    // returns, so the text must be read before that.
    report::setPreviewHook([&](report::Preview& p) {
        titolo = p.windowTitle();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        report::writePdf(p.document(), pdf);
        pagine = report::test::pdfPages(pdf);
        p.close();
    });
    finestra_->findChild<QAction*>(QStringLiteral("mnuListaPerCommittente"))->trigger();
    // Keeps the text of the first print, because the second one overwrites pagine through the same
    // hook.
    const QString tutto = pagine.join(u'\n');
    EXPECT_TRUE(tutto.contains(QStringLiteral("Elenco Apparecchiature per Committente"))) << tutto.toStdString();
    EXPECT_TRUE(tutto.contains(finestra_->strTitoloStampa())) << tutto.toStdString();
    for (const char* n : {"201", "202", "203", "204", "205", "206"}) EXPECT_TRUE(tutto.contains(QString::fromLatin1(n))) << n;
    // The notes print keeps the line it composed.
    finestra_->findChild<QAction*>(QStringLiteral("mnuStampaAnnotazioniSullaRiparazione"))->trigger();
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    report::setPreviewHook({});
    // The notes print replaces the line composed by the print command with its own shorter one,
    // which names only dates and state.
    EXPECT_EQ(
        finestra_->strTitoloStampa(), QStringLiteral("Dal 01/01/2000 al 31/12/%1 - Stato Riparazione: Tutti").arg(Oggi.year()));
    EXPECT_TRUE(pagine.join(u'\n').contains(QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione")));
}
// Runs each test of the suite once per engine listed by engines(). The prefix "Engines" and the
// engine name at the end form the full test name used in the filter of the screens test.
INSTANTIATE_TEST_SUITE_P(Engines, JobListWindow, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
