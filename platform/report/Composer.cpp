/*
 * Turns report sections into positioned items, moving a cursor y_ down the current page. place
 * fills a section from the current row, then emitBand measures it, changes page if needed and
 * hands its controls to emitControl, which appends items to the page. Sub-reports run on this same
 * composer, so their bands share the cursor, the page and any pending break with the parent.
 * finish must come last, because the page total is known only then.
 */
#include "platform/report/Composer.h"

#include "platform/report/Barcode.h"
#include "platform/report/Format.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <algorithm>

namespace fx::report {

namespace {

// Gives bound fields and check boxes the value of the current row, then runs Format.
void formatSection(Report& owner, Section& section)
{
    for (const auto& c : section.controls()) {
        if (c->kind() == Control::Kind::Field) {
            // Unbound fields keep the text they have.
            auto& f = static_cast<Field&>(*c);
            if (!f.dataField.isEmpty())
                f.text = formatValue(owner.field(f.dataField), f.outputFormat);
        } else if (c->kind() == Control::Kind::CheckBox) {
            auto& b = static_cast<CheckBox&>(*c);
            if (!b.dataField.isEmpty())
                b.checked = owner.field(b.dataField).toBool();
        }
    }
    // Runs after binding and before measuring, so the handler sees the row's values and can still
    // change texts, sizes or visibility.
    if (section.onFormat)
        section.onFormat();
}

bool breaksPage(const Section& section)
{
    return std::any_of(section.controls().begin(), section.controls().end(), [](const auto& c) {
        return c->kind() == Control::Kind::PageBreak && c->visible && static_cast<const PageBreak&>(*c).enabled;
    });
}

// Gives the first visible sub-report that has a report, or null when the section prints as a
// single band.
SubReport* subReportOf(const Section& section)
{
    for (const auto& c : section.controls())
        if (c->kind() == Control::Kind::SubReport && c->visible && static_cast<SubReport&>(*c).report)
            return static_cast<SubReport*>(c.get());
    return nullptr;
}

// Height of a text control after growing with its text.
Twips grownHeight(const Control& c)
{
    if (c.kind() != Control::Kind::Label && c.kind() != Control::Kind::Field)
        return c.height;
    const auto& t = static_cast<const TextControl&>(c);
    if (!t.canGrow || t.text.isEmpty())
        return c.height;
    // The control never shrinks: at height 240, a text needing 600 gives 600 and one needing 200
    // stays at 240.
    return std::max(c.height, textHeight(t.text, t.font, t.width, t.wordWrap));
}

} // namespace

Composer::Composer(Report& report, Document& document) : report_(report), doc_(document) { }

void Composer::startPage(bool withHeader)
{
    // Pages of a list hold about as many items as the one before.
    const size_t expected = doc_.pages.empty() ? 0 : doc_.pages.back().items.size();
    doc_.pages.emplace_back();
    doc_.pages.back().items.reserve(expected);
    // Numbering starts at 1; place takes 0 to mean that no page has been started.
    ++pageNumber_;
    pageOpen_ = true;
    y_ = doc_.page.topMargin;
    const Section& footer = report_.pageFooter();
    // The footer's room is set aside before any body is printed. With a page height of 16838, a
    // bottom margin of 720 and a visible footer of 400, bands may reach down to 15718.
    limit_ = doc_.pageHeight() - doc_.page.bottomMargin - (footer.visible ? footer.height : 0);
    bodyTop_ = y_;
    // Without a header here, the report header prints first and place adds the page header below
    // it.
    headerPending_ = !withHeader;
    if (withHeader) {
        Section& header = report_.pageHeader();
        formatSection(report_, header);
        if (header.visible) {
            std::vector<const Control*> all;
            for (const auto& c : header.controls()) all.push_back(c.get());
            emitBand(report_, header, all, 0, header.height, 0);
        }
        // bodyTop_ marks where the body starts, so emitBand can tell a page with nothing in its
        // body yet from one partly filled.
        bodyTop_ = y_;
    }
}

void Composer::endPage()
{
    Section& footer = report_.pageFooter();
    // The footer is formatted when its page closes, so its handler sees the state reached at the
    // end of that page.
    formatSection(report_, footer);
    if (footer.visible) {
        std::vector<const Control*> all;
        for (const auto& c : footer.controls()) all.push_back(c.get());
        const Twips saved = y_;
        // The footer has a fixed place above the bottom margin, however far down the body came.
        y_ = doc_.pageHeight() - doc_.page.bottomMargin - footer.height;
        emitBand(report_, footer, all, 0, footer.height, 0);
        y_ = saved;
    }
    pageOpen_ = false;
}

void Composer::ensurePage()
{
    // A page break is only noted when its section prints and takes effect here, when the next band
    // needs a page. The flag is cleared first so that it acts once.
    if (breakPending_) {
        breakPending_ = false;
        if (pageOpen_)
            endPage();
    }
    if (!pageOpen_)
        startPage(true);
}

void Composer::place(Report& owner, Section& section, Twips offsetX)
{
    // Comparing addresses singles out the main report's own header, so the header of a sub-report
    // does not match. It counts only while no page exists.
    const bool firstReportHeader = &section == &report_.reportHeader() && pageNumber_ == 0;
    if (firstReportHeader)
        startPage(false);
    else
        ensurePage();
    // The page is already open, so a handler reading pageNumber() gets the current page, though
    // the band may still move to the next one.
    formatSection(owner, section);
    if (section.visible) {
        std::vector<const Control*> above;
        std::vector<const Control*> below;
        SubReport* sub = subReportOf(section);
        // Controls are split at the sub-report's designed bottom edge. With top 300 and height 200
        // the edge is 500: a control at 500 goes below, one at 499 stays above.
        const Twips subBottom = sub ? sub->top + sub->height : 0;
        for (const auto& c : section.controls()) {
            if (c.get() == sub)
                continue;
            if (sub && c->top >= subBottom)
                below.push_back(c.get());
            else
                above.push_back(c.get());
        }
        if (!sub) {
            emitBand(owner, section, above, 0, section.height, offsetX);
        } else {
            // The section's controls above the sub-report, the sub-report's bands, then
            // the controls below it.
            emitBand(owner, section, above, 0, sub->top, offsetX);
            Report& child = *sub->report;
            // Left offsets add up through nested sub-reports. The child leaves the cursor under
            // its last band, possibly several pages further on.
            child.runBody(*this, offsetX + sub->left, true);
            // The child may have left a break pending, which must take effect before the controls
            // below it are drawn.
            ensurePage();
            // Starting the band at subBottom keeps the designed gap: with an edge of 500, a
            // control at 560 prints 60 twips under the child's last band. A section that ends
            // above the edge gives height 0, not a negative one.
            emitBand(owner, section, below, subBottom, std::max<Twips>(0, section.height - subBottom), offsetX);
        }
        if (breaksPage(section) && section.kind() != SectionKind::PageHeader && section.kind() != SectionKind::PageFooter)
            breakPending_ = true;
    }
    // This also runs when the report header is hidden. If the report header ran on to another
    // page, startPage has already printed the page header and cleared headerPending_, so it is not
    // printed twice here.
    if (firstReportHeader && headerPending_) {
        Section& header = report_.pageHeader();
        formatSection(report_, header);
        if (header.visible) {
            std::vector<const Control*> all;
            for (const auto& c : header.controls()) all.push_back(c.get());
            emitBand(report_, header, all, 0, header.height, 0);
        }
        headerPending_ = false;
        bodyTop_ = y_;
    }
}

// shiftY is the section coordinate at which this band begins; subtracting it from y_ turns section
// positions into page positions.
void Composer::emitBand(
    Report& owner, const Section& section, const std::vector<const Control*>& controls, Twips shiftY, Twips height, Twips offsetX)
{
    std::vector<Twips> grown;
    grown.reserve(controls.size());
    Twips h = std::max<Twips>(0, height);
    for (const Control* c : controls) {
        // Hidden controls get an entry too, which keeps grown in step with controls, but at their
        // designed height they cannot stretch the band.
        grown.push_back(c->visible ? grownHeight(*c) : c->height);
        // A control at top 400 that grows from 300 to 900 stretches the band to 1300. Controls
        // further down keep their designed position. In a section that cannot grow, the control
        // still grows but the band keeps its height.
        if (section.canGrow && grown.back() > c->height)
            h = std::max(h, c->top - shiftY + grown.back());
    }
    // Page headers and footers are exempt from moving, since startPage and endPage emit them and
    // would otherwise be entered again from here.
    const bool body = section.kind() != SectionKind::PageHeader && section.kind() != SectionKind::PageFooter;
    // A band that does not fit in what is left of the page moves whole to the next one.
    if (body && h > 0 && y_ + h > limit_ && y_ > bodyTop_) {
        // With y_ at 15000, a band of 900 would end at 15900 and pass a limit of 15718, so it
        // moves. A band already at bodyTop_ stays even if it is too tall, since a new page would
        // offer no more room and leave this one without a body.
        endPage();
        startPage(true);
    }
    const Twips x0 = doc_.page.leftMargin + offsetX;
    // Taken after the possible page change, so that the items go to the new page.
    Page& page = doc_.pages.back();
    if (section.backStyle == BackStyle::Opaque && h > 0) {
        PageItem fill;
        fill.kind = PageItem::Kind::Fill;
        // The background is as wide as the owner's printWidth, so a sub-report's band uses its own
        // width. It is added first and lies behind the controls.
        fill.rect = QRectF(x0, y_, owner.printWidth, h);
        fill.fill = section.backColor;
        page.items.push_back(std::move(fill));
    }
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->visible)
            emitControl(page, *controls[i], x0, y_ - shiftY, grown[i], !body);
    y_ += h;
}

void Composer::emitControl(Page& page, const Control& c, Twips x, Twips y, Twips height, bool everyPage)
{
    const QRectF r(x + c.left, y + c.top, c.width, height);
    switch (c.kind()) {
    case Control::Kind::Label:
    case Control::Kind::Field: {
        const auto& t = static_cast<const TextControl&>(c);
        if (t.backStyle == BackStyle::Opaque) {
            PageItem fill;
            fill.kind = PageItem::Kind::Fill;
            fill.rect = r;
            fill.fill = t.backColor;
            fill.control = c.name();
            page.items.push_back(std::move(fill));
        }
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.rect = r;
        item.text = t.text;
        item.control = c.name();
        if (c.kind() == Control::Kind::Field) {
            const auto special = static_cast<const Field&>(c).special;
            if (special == Field::Special::PageNumber)
                item.text = QString::number(pageNumber_);
            else if (special == Field::Special::PageCount)
                item.pageCount = true;
        }
        // An empty text adds no item, but an opaque background was already added above. A page
        // count passes although its text may still be empty.
        if (item.text.isEmpty() && !item.pageCount)
            return;
        item.font = t.font;
        item.color = t.foreColor;
        item.alignment = t.alignment;
        item.wordWrap = t.wordWrap;
        item.clip = t.clip;
        // Marks the labels of page headers and footers; fields are left out because their text can
        // differ from page to page.
        item.repeated = everyPage && c.kind() == Control::Kind::Label;
        page.items.push_back(std::move(item));
        break;
    }
    case Control::Kind::CheckBox: {
        const auto& b = static_cast<const CheckBox&>(c);
        // The box is square, at most 200 twips wide, and centred vertically: in a control 300 high
        // and 1500 wide it is 200 wide and starts 50 below the top.
        const Twips side = std::min<Twips>({c.height, c.width, 200});
        const QRectF box(r.left(), r.top() + (c.height - side) / 2, side, side);
        PageItem frame;
        frame.kind = PageItem::Kind::Frame;
        frame.rect = box;
        frame.color = b.foreColor;
        frame.lineWidth = 10;
        page.items.push_back(frame);
        if (b.checked) {
            // The cross is inset by a fifth of the side, so a box of 200 leaves 40 on each edge
            // and a cross 120 wide.
            const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
            for (const QLineF& l : {QLineF(in.topLeft(), in.bottomRight()), QLineF(in.bottomLeft(), in.topRight())}) {
                PageItem mark;
                mark.kind = PageItem::Kind::Line;
                mark.line = l;
                mark.color = b.foreColor;
                mark.lineWidth = 20;
                page.items.push_back(mark);
            }
        }
        if (!b.caption.isEmpty()) {
            PageItem text;
            text.kind = PageItem::Kind::Text;
            // The caption starts 60 twips after the box and takes the rest: 1500 - 200 - 60 =
            // 1240. A control too narrow for that gives width 0.
            text.rect = QRectF(box.right() + 60, r.top(), std::max<Twips>(0, r.width() - side - 60), r.height());
            text.text = b.caption;
            text.control = c.name();
            text.font = b.font;
            text.color = b.foreColor;
            page.items.push_back(std::move(text));
        }
        break;
    }
    case Control::Kind::Shape: {
        const auto& s = static_cast<const Shape&>(c);
        if (s.backStyle == BackStyle::Opaque) {
            PageItem fill;
            fill.kind = PageItem::Kind::Fill;
            fill.rect = r;
            fill.fill = s.backColor;
            fill.radius = s.radius;
            fill.control = c.name();
            page.items.push_back(std::move(fill));
        }
        if (s.lineVisible) {
            PageItem frame;
            frame.kind = PageItem::Kind::Frame;
            frame.rect = r;
            frame.color = s.lineColor;
            frame.lineWidth = s.lineWidth;
            frame.radius = s.radius;
            frame.control = c.name();
            page.items.push_back(std::move(frame));
        }
        break;
    }
    case Control::Kind::Line: {
        const auto& l = static_cast<const Line&>(c);
        PageItem item;
        item.kind = PageItem::Kind::Line;
        // A line is placed by its two end points, not by the control's rectangle.
        item.line = QLineF(x + l.x1, y + l.y1, x + l.x2, y + l.y2);
        item.color = l.color;
        item.lineWidth = l.lineWidth;
        item.control = c.name();
        page.items.push_back(std::move(item));
        break;
    }
    case Control::Kind::Picture: {
        const auto& p = static_cast<const Picture&>(c);
        if (p.image.isNull())
            return;
        PageItem item;
        item.kind = PageItem::Kind::Image;
        item.rect = r;
        // QImage shares its pixels until one copy changes, so this is cheap, and loading another
        // picture into the control leaves the item as it was.
        item.image = std::make_shared<const QImage>(p.image);
        item.sizeMode = p.sizeMode;
        item.control = c.name();
        page.items.push_back(std::move(item));
        break;
    }
    case Control::Kind::Barcode: {
        const auto& b = static_cast<const Barcode&>(c);
        // Encoding happens at print time from the current value; one that cannot be encoded leaves
        // the space blank.
        auto shape = encodeBarcode(b.symbology, b.value);
        if (!shape)
            return;
        PageItem item;
        item.kind = PageItem::Kind::Bars;
        item.rect = r;
        item.bars = std::move(shape);
        item.color = b.foreColor;
        item.font = b.font;
        // The shape has been moved into the item, so its text is read from there.
        if (b.showText)
            item.text = item.bars->text;
        item.control = c.name();
        page.items.push_back(std::move(item));
        break;
    }
    // Neither draws anything itself: place handles both, through breakPending_ and by running the
    // child report.
    case Control::Kind::PageBreak:
    case Control::Kind::SubReport:
        break;
    }
}

void Composer::finish()
{
    // A document without any section still gets one page, and a break left pending by the last
    // section opens a final page.
    if (breakPending_ || !pageOpen_)
        ensurePage();
    endPage();
    // Counted after the last page is closed, so the total includes it and the fields in its footer
    // are filled as well.
    const QString total = QString::number(doc_.pageCount());
    for (Page& p : doc_.pages)
        for (PageItem& item : p.items)
            if (item.pageCount)
                item.text = total;
}

} // namespace fx::report
