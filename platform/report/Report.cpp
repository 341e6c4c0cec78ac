/*
 * Builds the sections and controls of a report and drives its run: rows come one at a time from a
 * RowSource, and each band goes to the Composer, which lays it out into the Document. The row
 * being printed is a copy in row_, so the source can already stand on the next row while the
 * footers of the old one print. Group changes are found by comparing the keys of neighbouring
 * rows, so the data must arrive sorted by the group columns. run() serves the main report;
 * runBody() holds the sequence of bands and can also print a report inside another one's composer.
 */
#include "platform/report/Report.h"

#include "platform/report/Barcode.h"
#include "platform/report/Composer.h"
#include "platform/report/Format.h"

#include <algorithm>

namespace fx::report {

void Picture::load(const QString& path)
{
    // Clearing first makes an empty path remove the picture shown before. A file that can't be
    // read leaves a null image and raises no error.
    image = QImage();
    if (!path.isEmpty())
        image.load(path);
}

SubReport::SubReport(QString name) : Control(Kind::SubReport, std::move(name)) { }
SubReport::~SubReport() = default;

Label& Section::addLabel(const QString& name, Twips l, Twips t, Twips w, Twips h, const QString& text)
{
    auto& c = add<Label>(name);
    c.setRect(l, t, w, h);
    c.text = text;
    return c;
}

Field& Section::addField(
    const QString& name, Twips l, Twips t, Twips w, Twips h, const QString& dataField, const QString& outputFormat)
{
    auto& c = add<Field>(name);
    c.setRect(l, t, w, h);
    c.dataField = dataField;
    c.outputFormat = outputFormat;
    // The text starts out as the control's own name, whether or not a dataField is given.
    c.text = name;
    return c;
}

CheckBox& Section::addCheckBox(
    const QString& name, Twips l, Twips t, Twips w, Twips h, const QString& caption, const QString& dataField)
{
    auto& c = add<CheckBox>(name);
    c.setRect(l, t, w, h);
    c.caption = caption;
    c.dataField = dataField;
    return c;
}

Shape& Section::addShape(const QString& name, Twips l, Twips t, Twips w, Twips h)
{
    auto& c = add<Shape>(name);
    c.setRect(l, t, w, h);
    return c;
}

Line& Section::addLine(const QString& name, Twips x1, Twips y1, Twips x2, Twips y2)
{
    auto& c = add<Line>(name);
    c.setPoints(x1, y1, x2, y2);
    return c;
}

Picture& Section::addPicture(const QString& name, Twips l, Twips t, Twips w, Twips h)
{
    auto& c = add<Picture>(name);
    c.setRect(l, t, w, h);
    return c;
}

Barcode& Section::addBarcode(const QString& name, Twips l, Twips t, Twips w, Twips h, Barcode::Symbology symbology)
{
    auto& c = add<Barcode>(name);
    c.setRect(l, t, w, h);
    c.symbology = symbology;
    return c;
}

PageBreak& Section::addPageBreak(const QString& name, Twips t)
{
    auto& c = add<PageBreak>(name);
    // Only the top position counts for a break, so left, width and height are zero.
    c.setRect(0, t, 0, 0);
    return c;
}

SubReport& Section::addSubReport(const QString& name, Twips l, Twips t, Twips w, Twips h)
{
    auto& c = add<SubReport>(name);
    c.setRect(l, t, w, h);
    return c;
}

// Ignores case and returns the first match in the order of adding, or null when the section has no
// such control.
Control* Section::find(const QString& name) const
{
    for (const auto& c : controls_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

Report::Report()
    : reportHeader_(SectionKind::ReportHeader, QStringLiteral("ReportHeader")),
      pageHeader_(SectionKind::PageHeader, QStringLiteral("PageHeader")),
      detail_(SectionKind::Detail, QStringLiteral("Detail"), 1440),
      pageFooter_(SectionKind::PageFooter, QStringLiteral("PageFooter")),
      reportFooter_(SectionKind::ReportFooter, QStringLiteral("ReportFooter"))
{
    // 1440 twips are one inch, here for the margins and above for the initial height of the
    // detail; the other sections start at height 0.
    page.setMargins(1440);
}

Report::~Report() = default;

Group& Report::addGroup(
    const QString& headerName, const QString& footerName, Twips headerHeight, Twips footerHeight, const QString& column)
{
    // Each group is held by pointer, so the reference returned here stays valid when later groups
    // make the vector grow.
    groups_.push_back(std::make_unique<Group>(headerName, footerName, headerHeight, footerHeight));
    groups_.back()->column = column;
    return *groups_.back();
}

// Searches the five fixed sections first, then the groups from the outermost inwards, header
// before footer. Null means not found; control<T>() turns that into a ReportError.
Control* Report::findControl(const QString& name) const
{
    for (const Section* s : {&reportHeader_, &pageHeader_, &detail_, &pageFooter_, &reportFooter_})
        if (Control* c = s->find(name))
            return c;
    for (const auto& g : groups_) {
        if (Control* c = g->header.find(name))
            return c;
        if (Control* c = g->footer.find(name))
            return c;
    }
    return nullptr;
}

Section* Report::findSection(const QString& name)
{
    for (Section* s : {&reportHeader_, &pageHeader_, &detail_, &pageFooter_, &reportFooter_})
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    for (const auto& g : groups_) {
        if (g->header.name().compare(name, Qt::CaseInsensitive) == 0)
            return &g->header;
        if (g->footer.name().compare(name, Qt::CaseInsensitive) == 0)
            return &g->footer;
    }
    return nullptr;
}

void Report::setDataSource(fx::db::Connection& connection, const QString& sql)
{
    // Only the address is kept, so the connection must outlive its use by the report. The
    // statement is not opened here but in runBody(), hence its errors come out of run().
    connection_ = &connection;
    rows_ = std::make_unique<SqlRows>(connection, sql);
}

void Report::setDataSource(fx::db::Connection& connection, const fx::db::Statement& statement)
{
    connection_ = &connection;
    rows_ = std::make_unique<SqlRows>(connection, statement);
}

void Report::setRows(std::unique_ptr<RowSource> rows)
{
    // Replaces the rows alone: connection() still returns whatever an earlier setDataSource()
    // stored.
    rows_ = std::move(rows);
}

Value Report::field(const QString& column) const
{
    // Without a row even an unknown column gives Null, so handlers may ask for fields while the
    // report header prints or when there is no data. Once a row is loaded, an unknown name throws.
    if (!hasRow_)
        return Value::null();
    const auto it = columnIndex_.constFind(column.toLower());
    if (it == columnIndex_.cend())
        throw ReportError(QStringLiteral("Campo inesistente: ") + column);
    return row_[size_t(*it)];
}

int Report::pageNumber() const
{
    // Gives 0 as long as the report has not been run.
    return composer_ ? composer_->pageNumber() : 0;
}

void Report::loadRow()
{
    // runBody() has sized row_ to the number of columns, so positions here match those in
    // columnIndex_.
    const int n = int(row_.size());
    for (int i = 0; i < n; ++i) row_[size_t(i)] = rows_->value(i);
    hasRow_ = true;
}

std::vector<Value> Report::groupKeys() const
{
    // Reads from rows_ and not from row_, so after moveNext() it gives the keys of the coming row
    // while field() still answers with the previous one. The source must stand on a row.
    std::vector<Value> keys;
    keys.reserve(groups_.size());
    for (const auto& g : groups_) {
        if (g->column.isEmpty()) {
            // A group without a column gets the same default value for every row, so it never
            // causes a change by itself.
            keys.emplace_back();
            continue;
        }
        const auto it = columnIndex_.constFind(g->column.toLower());
        if (it == columnIndex_.cend())
            throw ReportError(QStringLiteral("Campo di raggruppamento inesistente: ") + g->column);
        keys.push_back(rows_->value(*it));
    }
    return keys;
}

Document Report::run()
{
    // Unusable page settings throw here, before any event runs or the data is opened.
    page.validate();
    Document doc;
    doc.page = page;
    doc.caption = caption;
    doc.documentName = documentName;
    doc.printerName = printerName;
    Composer composer(*this, doc);
    // With endEvent false the body leaves onReportEnd to this method, which calls it after
    // finish() has completed the pages.
    runBody(composer, 0, false);
    composer.finish();
    if (onReportEnd)
        onReportEnd();
    return doc;
}

void Report::runBody(Composer& composer, Twips offsetX, bool endEvent)
{
    composer_ = &composer;
    hasRow_ = false;
    // Runs before the data source is looked at, so a handler can still set or replace it.
    if (onReportStart)
        onReportStart();
    columnIndex_.clear();
    row_.clear();
    rowCount_ = 0;
    if (rows_) {
        rows_->open();
        const QStringList cols = rows_->columns();
        // Lower-case keys make the lookup ignore case. Of two columns with the same lower-case
        // name, the later one wins.
        for (int i = 0; i < cols.size(); ++i) columnIndex_.insert(cols[i].toLower(), i);
        row_.resize(size_t(cols.size()));
        rowCount_ = rows_->rowCount();
    }
    // Column names and rowCount() are known by now, but no row is loaded: field() still returns
    // Null.
    if (onDataInitialize)
        onDataInitialize();

    composer.place(*this, reportHeader_, offsetX);
    const int levels = int(groups_.size());
    // Without a source every band prints once. A source with no rows skips this branch and the
    // next, leaving only the report header and footer.
    if (!rows_) {
        for (int g = 0; g < levels; ++g) composer.place(*this, groups_[size_t(g)]->header, offsetX);
        composer.place(*this, detail_, offsetX);
        for (int g = levels - 1; g >= 0; --g) composer.place(*this, groups_[size_t(g)]->footer, offsetX);
    } else if (!rows_->eof()) {
        std::vector<Value> keys = groupKeys();
        loadRow();
        for (int g = 0; g < levels; ++g) composer.place(*this, groups_[size_t(g)]->header, offsetX);
        for (;;) {
            composer.place(*this, detail_, offsetX);
            rows_->moveNext();
            if (rows_->eof()) {
                for (int g = levels - 1; g >= 0; --g) composer.place(*this, groups_[size_t(g)]->footer, offsetX);
                break;
            }
            std::vector<Value> next = groupKeys();
            // Index of the outermost group whose key changed. With two groups, going from (A, 1)
            // to (A, 2) gives 1 and only the inner group closes and reopens; going to (B, 1) gives
            // 0 and both do, although the inner key is equal. Equal keys give 2, and neither loop
            // below runs.
            const int changed = int(std::mismatch(keys.begin(), keys.end(), next.begin()).first - keys.begin());
            // The footers still see the last row of their group.
            for (int g = levels - 1; g >= changed; --g) composer.place(*this, groups_[size_t(g)]->footer, offsetX);
            // Must come after the old footers and before the new headers, which already show the
            // first row of their group.
            loadRow();
            for (int g = changed; g < levels; ++g) composer.place(*this, groups_[size_t(g)]->header, offsetX);
            keys = std::move(next);
        }
    }
    // The last row is still loaded, so fields in the report footer read its values.
    composer.place(*this, reportFooter_, offsetX);
    if (endEvent && onReportEnd)
        onReportEnd();
    if (rows_)
        rows_->close();
}

} // namespace fx::report
