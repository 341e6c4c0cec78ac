#pragma once
// The controls of a report section. Positions are twips from the section's top-left
// corner; controls are drawn in the order they were added, later ones over earlier ones.
#include "platform/report/Units.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

namespace fx::report {

class Report;

enum class BackStyle { Transparent, Opaque };
enum class Alignment { Left, Center, Right };

struct FontSpec {
    QString family = QStringLiteral("Tahoma");
    double size = 8.0; // points, fractional sizes kept
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class Control {
public:
    enum class Kind { Label, Field, CheckBox, Shape, Line, Picture, Barcode, PageBreak, SubReport };

    Control(Kind kind, QString name) : kind_(kind), name_(std::move(name)) { }
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    QRectF rect() const { return QRectF(left, top, width, height); }
    void setRect(Twips l, Twips t, Twips w, Twips h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }

    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;
    bool visible = true;

private:
    Kind kind_;
    QString name_;
};

// Label and field share their text properties.
class TextControl : public Control {
public:
    using Control::Control;
    QString text;
    FontSpec font;
    QColor foreColor = Qt::black;
    QColor backColor = Qt::white;
    BackStyle backStyle = BackStyle::Transparent;
    Alignment alignment = Alignment::Left;
    bool wordWrap = true; // lines break at words, a word wider than the control anywhere
    bool canGrow = false; // the control (and its section) grows to show every line
    bool clip = true; // nothing is drawn outside the control's rectangle
};

class Label : public TextControl {
public:
    explicit Label(QString name) : TextControl(Kind::Label, std::move(name)) { }
};

class Field : public TextControl {
public:
    // What a field prints when it is not bound to a column.
    enum class Special { None, PageNumber, PageCount };
    explicit Field(QString name) : TextControl(Kind::Field, std::move(name)) { }
    QString dataField; // column of the report's data; its value replaces the text before Format
    QString outputFormat; // "dd/mm/yyyy", "#,##0.00", "#0.00"...; empty: the default text
    Special special = Special::None;
};

class CheckBox : public Control {
public:
    explicit CheckBox(QString name) : Control(Kind::CheckBox, std::move(name)) { }
    QString caption;
    bool checked = false;
    QString dataField; // bound: checked when the column's value is true
    FontSpec font;
    QColor foreColor = Qt::black;
};

class Shape : public Control {
public:
    explicit Shape(QString name) : Control(Kind::Shape, std::move(name)) { }
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = Qt::white;
    bool lineVisible = true;
    QColor lineColor = Qt::black;
    Twips lineWidth = 15;
    Twips radius = 0; // rounded corners when > 0
};

class Line : public Control {
public:
    explicit Line(QString name) : Control(Kind::Line, std::move(name)) { }
    void setPoints(Twips ax1, Twips ay1, Twips ax2, Twips ay2)
    {
        x1 = ax1;
        y1 = ay1;
        x2 = ax2;
        y2 = ay2;
    }
    Twips x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor color = Qt::black;
    Twips lineWidth = 15;
};

class Picture : public Control {
public:
    enum class SizeMode { Clip, Stretch, Zoom };
    explicit Picture(QString name) : Control(Kind::Picture, std::move(name)) { }
    // A missing or unreadable file leaves the picture empty (nothing is drawn).
    void load(const QString& path);
    void clear() { image = QImage(); }
    QImage image;
    SizeMode sizeMode = SizeMode::Zoom;
};

class Barcode : public Control {
public:
    enum class Symbology { Ean13, Code128, Code39 };
    explicit Barcode(QString name) : Control(Kind::Barcode, std::move(name)) { }
    QString value;
    Symbology symbology = Symbology::Code128;
    bool showText = true; // the human-readable text under the bars
    FontSpec font;
    QColor foreColor = Qt::black;
};

// Starts a new page after the section holding it, while enabled and visible.
class PageBreak : public Control {
public:
    explicit PageBreak(QString name) : Control(Kind::PageBreak, std::move(name)) { }
    bool enabled = true;
};

// A report printed inside a section, with its own data; its bands flow across pages
// at the control's left offset. The parent reads its totals once it has run.
class SubReport : public Control {
public:
    explicit SubReport(QString name);
    ~SubReport() override;
    std::unique_ptr<Report> report;
};

} // namespace fx::report
