#pragma once
// The base of the list windows over a period (device transits, transport documents,
// spare-parts documents): a filter frame FrameFiltri with the two date boxes and the search
// button, above ListDialog's grid. A search runs the window's statement with its values on
// the window's connection and keeps it for the print and the re-read of a row; the grid's
// columns are laid out after every fill and resize. The window is its program's main window,
// not a dialog over another. The derived window lays out the frame's form and places the
// frame in top().
#include "platform/db/Statement.h"
#include "platform/ui/ListDialog.h"

class QLineEdit;

namespace fx::ui {

// What differs between the windows' filter frames.
struct DateRangeSetup {
    QString filterTitle = QStringLiteral("Filtri");
    QString searchText = QStringLiteral("C&erca");
};

class DateRangeListDialog : public ListDialog {
    Q_OBJECT
public:
    ~DateRangeListDialog() override;

    // The statement of the last search; empty before the first.
    const db::Statement& lastSearch() const { return lastSearch_; }

    QGroupBox* FrameFiltri;
    QLineEdit* txtDataDal;
    QLineEdit* txtDataAl;
    QPushButton* cmdCerca;

protected:
    DateRangeListDialog(QWidget* parent, const QString& objectName, const QString& title, const DateRangeSetup& range,
        const ListDialogSetup& setup = ListDialogSetup());

    virtual void cmdCerca_Click() = 0;
    // The grid's column widths and headings, after a fill and on every resize.
    virtual void layoutColumns() { }

    // Fills the grid with the statement's rows, keeps the statement and selects the first
    // row. Throws the database's errors.
    void search(const db::Statement& statement);

    void resizeEvent(QResizeEvent* e) override;

private:
    db::Statement lastSearch_;
};

} // namespace fx::ui
