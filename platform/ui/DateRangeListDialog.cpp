/*
 * Builds the filter frame, runs the derived window's statement and keeps the grid laid out. The
 * search button calls cmdCerca_Click(), whose override hands its statement to search().
 */
#include "platform/ui/DateRangeListDialog.h"

#include "platform/db/Connection.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::ui {

DateRangeListDialog::DateRangeListDialog(
    QWidget* parent, const QString& objectName, const QString& title, const DateRangeSetup& range, const ListDialogSetup& setup)
    : ListDialog(parent, objectName, title, setup)
{
    // Replaces the whole set of window flags, so the window is of type Qt::Window, not Qt::Dialog.
    setWindowFlags(Qt::Window);
    setModal(false);

    FrameFiltri = new QGroupBox(range.filterTitle, this);
    FrameFiltri->setObjectName(QStringLiteral("FrameFiltri"));
    txtDataDal = sized(box(FrameFiltri, QStringLiteral("txtDataDal"), 10), 10, Content::Date);
    txtDataAl = sized(box(FrameFiltri, QStringLiteral("txtDataAl"), 10), 10, Content::Date);
    cmdCerca = button(FrameFiltri, QStringLiteral("cmdCerca"), range.searchText);
    connect(cmdCerca, &QPushButton::clicked, this, [this] { cmdCerca_Click(); });
}

DateRangeListDialog::~DateRangeListDialog() = default;

void DateRangeListDialog::search(const db::Statement& statement)
{
    const auto rs = cn_->openRecordset(statement.sql, db::CursorType::ForwardOnly, statement.params);
    FG->fillFromRecordset(*rs);
    // Kept only once the query and the fill have succeeded: an error thrown above leaves the
    // previous statement in place.
    lastSearch_ = statement;
    layoutColumns();
    // Row 0 is the heading; a search that finds nothing has no row 1 to select.
    if (FG->rows() > 1)
        FG->select(1, 1);
    segnaCaricata(true);
}

void DateRangeListDialog::resizeEvent(QResizeEvent* e)
{
    ListDialog::resizeEvent(e);
    layoutColumns();
}

} // namespace fx::ui
