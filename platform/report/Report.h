#pragma once
// A banded report: report header, page header, group headers, detail (once per row),
// group footers, page footer and report footer. A layout is a subclass that builds its
// sections in its constructor and handles its events; every print uses a fresh instance.
#include "platform/report/Controls.h"
#include "platform/report/Document.h"
#include "platform/report/PageSettings.h"
#include "platform/report/RowSource.h"
#include "platform/types/Value.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::report {

class Composer;

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

class Section {
public:
    Section(SectionKind kind, QString name, Twips h = 0) : height(h), kind_(kind), name_(std::move(name)) { }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    SectionKind kind() const { return kind_; }
    const QString& name() const { return name_; }

    // Adds a control; the section owns it. Names are unique within the report.
    template <class T> T& add(const QString& name)
    {
        auto c = std::make_unique<T>(name);
        T& ref = *c;
        controls_.push_back(std::move(c));
        return ref;
    }
    Label& addLabel(const QString& name, Twips left, Twips top, Twips width, Twips height, const QString& text);
    Field& addField(const QString& name, Twips left, Twips top, Twips width, Twips height, const QString& dataField = QString(),
        const QString& outputFormat = QString());
    CheckBox& addCheckBox(const QString& name, Twips left, Twips top, Twips width, Twips height, const QString& caption,
        const QString& dataField = QString());
    Shape& addShape(const QString& name, Twips left, Twips top, Twips width, Twips height);
    Line& addLine(const QString& name, Twips x1, Twips y1, Twips x2, Twips y2);
    Picture& addPicture(const QString& name, Twips left, Twips top, Twips width, Twips height);
    Barcode& addBarcode(const QString& name, Twips left, Twips top, Twips width, Twips height, Barcode::Symbology symbology);
    PageBreak& addPageBreak(const QString& name, Twips top);
    SubReport& addSubReport(const QString& name, Twips left, Twips top, Twips width, Twips height);

    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* find(const QString& name) const;

    Twips height; // may change at run time, also in the Format event
    bool visible = true; // a hidden section takes no space
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = Qt::white;
    bool canGrow = true; // grows to hold the controls that grew with their text
    // Runs before each printing of the section; it may change every control, the height,
    // the background, or hide the section for this printing.
    std::function<void()> onFormat;

private:
    SectionKind kind_;
    QString name_;
    std::vector<std::unique_ptr<Control>> controls_;
};

// A group header and footer around the rows that share the value of a column. Null and
// the empty text are values of their own. Without a column the whole data is one group.
class Group {
public:
    Group(const QString& headerName, const QString& footerName, Twips headerHeight, Twips footerHeight)
        : header(SectionKind::GroupHeader, headerName, headerHeight), footer(SectionKind::GroupFooter, footerName, footerHeight)
    {
    }
    Section header;
    Section footer;
    QString column; // may be set at run time, before the report runs
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSettings page;
    Twips printWidth = 9026; // width of the sections, independent of paper minus margins
    QString caption; // title of the preview window
    QString documentName; // name of the print job
    QString printerName; // empty: the default printer

    Section& reportHeader() { return reportHeader_; }
    Section& pageHeader() { return pageHeader_; }
    Section& detail() { return detail_; }
    Section& pageFooter() { return pageFooter_; }
    Section& reportFooter() { return reportFooter_; }
    // Groups nest in the order they are added: the first is the outermost.
    Group& addGroup(const QString& headerName, const QString& footerName, Twips headerHeight, Twips footerHeight,
        const QString& column = QString());
    Group& group(int index) { return *groups_.at(size_t(index)); }
    int groupCount() const { return int(groups_.size()); }

    // Controls of every section by name; throws ReportError when there is none of that kind.
    Control* findControl(const QString& name) const;
    template <class T> T& control(const QString& name) const
    {
        auto* c = dynamic_cast<T*>(findControl(name));
        if (!c)
            throw ReportError(QStringLiteral("Controllo inesistente: ") + name);
        return *c;
    }
    Section* findSection(const QString& name);

    // Data: a statement on an open connection (the report's connection for lookups and
    // temporary print tables), or rows of any source. Without data the detail prints once.
    void setDataSource(fx::db::Connection& connection, const QString& sql);
    void setDataSource(fx::db::Connection& connection, const fx::db::Statement& statement);
    void setRows(std::unique_ptr<RowSource> rows);
    fx::db::Connection* connection() const { return connection_; }
    RowSource* rows() const { return rows_.get(); }

    // While the report runs: the current row (Null for a column without a row or unknown),
    // the number of rows, the page being composed.
    bool hasRow() const { return hasRow_; }
    Value field(const QString& column) const;
    long long rowCount() const { return rowCount_; }
    int pageNumber() const;

    std::function<void()> onReportStart;
    std::function<void()> onDataInitialize;
    std::function<void()> onReportEnd;

    // Generates the pages. Throws ReportError on page settings that leave no room and
    // passes on the errors of the data source and of the event handlers.
    Document run();

private:
    friend class Composer;
    // A sub-report ends with its parent's band; the main report once its last page is done.
    void runBody(Composer& composer, Twips offsetX, bool endEvent);
    void loadRow();
    std::vector<Value> groupKeys() const;

    Section reportHeader_;
    Section pageHeader_;
    Section detail_;
    Section pageFooter_;
    Section reportFooter_;
    std::vector<std::unique_ptr<Group>> groups_;

    fx::db::Connection* connection_ = nullptr;
    std::unique_ptr<RowSource> rows_;
    QHash<QString, int> columnIndex_; // lower-case column name
    std::vector<Value> row_;
    bool hasRow_ = false;
    long long rowCount_ = 0;
    Composer* composer_ = nullptr;
};

} // namespace fx::report
