#include "platform/report/Render.h"

#include "platform/report/CutTexts.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cstdlib>

namespace fx::report {

namespace {

constexpr Twips TabStop = 720; // half an inch

void registerSubstitutes()
{
    static const bool done = [] {
        for (const char* family : {"Tahoma", "Verdana", "Arial", "MS Sans Serif"})
            QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"));
        return true;
    }();
    (void)done;
}

QString normaliseBreaks(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

Qt::Alignment qtAlignment(Alignment a)
{
    switch (a) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Lays the text out in lines of the given width; returns the height used.
Twips layoutLines(QTextLayout& layout, Twips width, bool wordWrap, Alignment alignment)
{
    QTextOption option(qtAlignment(alignment));
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(TabStop);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    Twips y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

bool isSimple(const QString& text)
{
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            return false;
    return true;
}

void drawImage(QPainter& p, const PageItem& item)
{
    const QImage& img = *item.image;
    switch (item.sizeMode) {
    case Picture::SizeMode::Stretch:
        p.drawImage(item.rect, img);
        break;
    case Picture::SizeMode::Zoom: {
        QSizeF s = QSizeF(img.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(item.rect.topLeft(), s), img);
        break;
    }
    case Picture::SizeMode::Clip: {
        const double dpm = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
        const double twipsPerPixel = TwipsPerInch / (dpm * 0.0254);
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.drawImage(QRectF(item.rect.topLeft(), QSizeF(img.size()) * twipsPerPixel), img);
        p.restore();
        break;
    }
    }
}

void drawBars(QPainter& p, const PageItem& item)
{
    const BarcodeShape& shape = *item.bars;
    if (shape.width <= 0 || shape.height <= 0)
        return;
    QRectF area = item.rect;
    QFont font;
    qreal textHeight = 0;
    if (!item.text.isEmpty()) {
        font = makeFont(item.font);
        textHeight = QFontMetricsF(font).height();
        area.setHeight(std::max<qreal>(0, area.height() - textHeight));
    }
    const qreal sx = area.width() / shape.width;
    const qreal sy = area.height() / shape.height;
    for (const QRectF& bar : shape.bars)
        p.fillRect(
            QRectF(area.left() + bar.x() * sx, area.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy), item.color);
    if (!item.text.isEmpty()) {
        p.setFont(font);
        p.setPen(item.color);
        p.drawText(
            QRectF(item.rect.left(), area.bottom(), item.rect.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, item.text);
    }
}

} // namespace

struct PagePainter::Cache {
    struct Font {
        QFont font;
        qreal ascent = 0;
        qreal height = 0;
        qreal maxWidth = 0;
        QHash<QString, qreal> widths; // horizontal advance of each text met
        // The laid-out glyphs of repeated labels, with the shift from the layout's top to
        // where the text's own ascent puts it.
        QHash<QString, std::pair<QList<QGlyphRun>, qreal>> shaped;
    };
    // The fonts of a document are few: a list searched from the last one used.
    std::vector<std::pair<FontSpec, std::unique_ptr<Font>>> fonts;
    size_t lastFont = 0;

    Font& font(const FontSpec& spec)
    {
        auto same = [&spec](const FontSpec& f) {
            return f.size == spec.size && f.bold == spec.bold && f.italic == spec.italic && f.underline == spec.underline
                && f.family == spec.family;
        };
        if (lastFont < fonts.size() && same(fonts[lastFont].first))
            return *fonts[lastFont].second;
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (same(fonts[i].first)) {
                lastFont = i;
                return *fonts[i].second;
            }
        }
        auto f = std::make_unique<Font>();
        f->font = makeFont(spec);
        const QFontMetricsF fm(f->font);
        f->ascent = fm.ascent();
        f->height = fm.height();
        f->maxWidth = fm.maxWidth();
        lastFont = fonts.size();
        fonts.emplace_back(spec, std::move(f));
        return *fonts.back().second;
    }

    static qreal width(Font& f, const QString& text)
    {
        auto it = f.widths.constFind(text);
        if (it == f.widths.constEnd()) {
            if (f.widths.size() >= kTextsPerFont)
                f.widths.clear();
            it = f.widths.insert(text, QFontMetricsF(f.font).horizontalAdvance(text));
        }
        return *it;
    }

    static const std::pair<QList<QGlyphRun>, qreal>& shape(Font& f, const QString& text)
    {
        auto it = f.shaped.constFind(text);
        if (it == f.shaped.constEnd()) {
            if (f.shaped.size() >= kTextsPerFont)
                f.shaped.clear();
            QTextLayout layout(text, f.font);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            it = f.shaped.insert(text, {layout.glyphRuns(), f.ascent - line.ascent()});
        }
        return *it;
    }

    static constexpr int kTextsPerFont = 4096;
};

namespace {

void drawText(QPainter& p, const PageItem& item, PagePainter::Cache& cache)
{
    PagePainter::Cache::Font& f = cache.font(item.font);
    p.setFont(f.font);
    p.setPen(item.color);
    const bool simple = isSimple(item.text);
    // A left-aligned text that surely fits needs no measuring (shaping costs as much as drawing).
    const bool surelyFits
        = simple && item.alignment == Alignment::Left && qreal(item.text.size()) * f.maxWidth <= item.rect.width();
    const qreal advance = surelyFits ? 0 : simple ? PagePainter::Cache::width(f, item.text) : 0;
    const bool oneLine = simple && (advance <= item.rect.width() || !item.wordWrap);
    const bool overflows = !oneLine || advance > item.rect.width() || f.height > item.rect.height();
    if (item.clip && overflows) {
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
    }
    if (oneLine) {
        // The common case, a single line: no layout needed.
        qreal x = item.rect.left();
        if (item.alignment == Alignment::Right)
            x = item.rect.right() - advance;
        else if (item.alignment == Alignment::Center)
            x = item.rect.left() + (item.rect.width() - advance) / 2;
        if (item.repeated && !item.font.underline) {
            // Shaped once for the whole document.
            const auto& [runs, shift] = PagePainter::Cache::shape(f, item.text);
            for (const QGlyphRun& run : runs) p.drawGlyphRun(QPointF(x, item.rect.top() + shift), run);
        } else {
            p.drawText(QPointF(x, item.rect.top() + f.ascent), item.text);
        }
    } else {
        QTextLayout layout(normaliseBreaks(item.text), f.font);
        layoutLines(layout, item.rect.width(), item.wordWrap, item.alignment);
        layout.draw(&p, item.rect.topLeft());
    }
    if (item.clip && overflows)
        p.restore();
}

} // namespace

QFont makeFont(const FontSpec& spec)
{
    registerSubstitutes();
    QFont f(spec.family);
    f.setPixelSize(std::max(1, int(std::lround(spec.size * TwipsPerPoint))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

Twips textHeight(const QString& text, const FontSpec& font, Twips width, bool wordWrap)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(normaliseBreaks(text), makeFont(font));
    return layoutLines(layout, width, wordWrap, Alignment::Left);
}

Twips textWidth(const QString& text, const FontSpec& font)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(normaliseBreaks(text), makeFont(font));
    layoutLines(layout, 1e9, false, Alignment::Left);
    Twips width = 0;
    for (int i = 0; i < layout.lineCount(); ++i) width = std::max<Twips>(width, layout.lineAt(i).naturalTextWidth());
    return width;
}

void fitToWidth(TextControl& control, double size, Twips room, double smallest)
{
    control.font.size = size;
    while (control.font.size - 0.25 >= smallest && textWidth(control.text, control.font) > room) control.font.size -= 0.25;
}

void fitToHeight(TextControl& control, double size, Twips height, double smallest)
{
    control.font.size = size;
    while (
        control.font.size - 0.25 >= smallest && textHeight(control.text, control.font, control.width, control.wordWrap) > height)
        control.font.size -= 0.25;
}

void growToText(Section& section, TextControl& control, Twips tallest)
{
    const Twips top = control.top;
    const Twips bottom = control.top + control.height;
    Twips needed = textHeight(control.text, control.font, control.width, control.wordWrap);
    if (tallest > 0)
        needed = std::min(needed, tallest);
    const Twips more = needed - control.height;
    if (more <= 0)
        return;
    for (const auto& c : section.controls()) {
        if (c->kind() == Control::Kind::Line) {
            auto& l = static_cast<Line&>(*c);
            if (std::min(l.y1, l.y2) >= bottom) {
                l.y1 += more;
                l.y2 += more;
            }
        } else if (c->top >= bottom) {
            c->top += more;
        } else if (c->top <= top && c->top + c->height >= bottom) {
            c->height += more;
        }
    }
    section.height += more;
}

PagePainter::PagePainter(const Document& document) : document_(document), cache_(std::make_unique<Cache>()) { }

PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& p, int pageIndex)
{
    const Page& page = document_.pages.at(size_t(pageIndex));
    QPaintDevice* device = p.device();
    p.save();
    p.scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Fill:
            p.setPen(Qt::NoPen);
            p.setBrush(item.fill);
            if (item.radius > 0)
                p.drawRoundedRect(item.rect, item.radius, item.radius);
            else
                p.drawRect(item.rect);
            break;
        case PageItem::Kind::Frame: {
            QPen pen(item.color, item.lineWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            if (item.radius > 0)
                p.drawRoundedRect(item.rect, item.radius, item.radius);
            else
                p.drawRect(item.rect);
            break;
        }
        case PageItem::Kind::Line:
            p.setPen(QPen(item.color, item.lineWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.line);
            break;
        case PageItem::Kind::Text:
            drawText(p, item, *cache_);
            break;
        case PageItem::Kind::Image:
            drawImage(p, item);
            break;
        case PageItem::Kind::Bars:
            drawBars(p, item);
            break;
        }
    }
    p.restore();
}

void paintPage(QPainter& p, const Document& document, int pageIndex)
{
    PagePainter(document).paint(p, pageIndex);
}

QImage renderPage(const Document& document, int pageIndex, int dpi)
{
    const int w = int(std::lround(document.pageWidth() * dpi / TwipsPerInch));
    const int h = int(std::lround(document.pageHeight() * dpi / TwipsPerInch));
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, document, pageIndex);
    return img;
}

} // namespace fx::report

namespace fx::report {

namespace {

constexpr Twips Tolerance = 1;

struct Laid {
    QRectF ink; // where the text's lines lie, page twips (inside the box for a clipped one)
    QString shown; // what of the text shows
    bool cut = false;
};

// The item's text laid out as the drawing lays it: its lines, and those its box cuts. A line
// shows when its baseline lies inside the box (a box a little lower than its font shows its
// one line); a text that is not clipped shows whole, wherever it runs.
Laid layOut(const PageItem& item)
{
    const QString text = normaliseBreaks(item.text);
    QTextLayout layout(text, makeFont(item.font));
    layoutLines(layout, item.rect.width(), item.wordWrap, item.alignment);
    Laid r;
    int end = 0;
    qreal left = item.rect.width();
    qreal right = 0;
    qreal bottom = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (item.clip && i > 0 && line.y() + line.ascent() > item.rect.height() + Tolerance) {
            r.cut = true;
            break;
        }
        end = line.textStart() + line.textLength();
        // A line that does not wrap lies where its alignment puts it, past the box if longer.
        const qreal width = line.naturalTextWidth();
        const qreal x = !item.wordWrap && item.alignment == Alignment::Right ? item.rect.width() - width
            : !item.wordWrap && item.alignment == Alignment::Center          ? (item.rect.width() - width) / 2
                                                                             : line.naturalTextRect().left();
        left = std::min(left, x);
        right = std::max(right, x + width);
        bottom = line.y() + line.height();
        if (item.clip && !item.wordWrap && width > item.rect.width() + Tolerance) {
            r.cut = true;
            end = line.xToCursor(item.rect.width(), QTextLine::CursorOnCharacter);
            break;
        }
    }
    r.ink = QRectF(item.rect.left() + left, item.rect.top(), std::max<qreal>(0, right - left), bottom);
    if (item.clip)
        r.ink = r.ink.intersected(item.rect);
    r.shown = text.left(end).replace(QChar::LineSeparator, u'\n');
    return r;
}

} // namespace

std::vector<CutText> cutTexts(const Document& document)
{
    std::vector<CutText> cut;
    const QRectF paper(0, 0, document.pageWidth(), document.pageHeight());
    for (int p = 0; p < document.pageCount(); ++p) {
        const std::vector<PageItem>& items = document.pages[size_t(p)].items;
        std::vector<std::pair<const PageItem*, Laid>> texts;
        for (const PageItem& item : items)
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty() && !item.pageCount)
                texts.emplace_back(&item, layOut(item));
        for (const auto& [item, laid] : texts) {
            CutText c{p, item->control, item->text, laid.shown, item->rect, QString()};
            if (laid.cut) {
                cut.push_back(c);
                continue;
            }
            if (item->clip)
                continue;
            // A text that runs on past its box is cut by the paper's edge, and garbled where
            // it reaches another text.
            if (!paper.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(laid.ink)) {
                c.into = QStringLiteral("(bordo del foglio)");
                cut.push_back(c);
                continue;
            }
            for (const auto& [other, otherLaid] : texts) {
                if (other == item || otherLaid.ink.isEmpty())
                    continue;
                const QRectF both = laid.ink.adjusted(Tolerance, Tolerance, -Tolerance, -Tolerance).intersected(otherLaid.ink);
                // Only the part past its own box: a layout may overlap two boxes on purpose.
                if (!both.isEmpty() && !item->rect.contains(both)) {
                    c.into = other->control;
                    cut.push_back(c);
                    break;
                }
            }
        }
    }
    return cut;
}

namespace {

constexpr Twips TextTouch = TwipsPerPoint;

bool crosses(const QRectF& a, const QRectF& b)
{
    return !a.adjusted(Tolerance, Tolerance, -Tolerance, -Tolerance).intersected(b).isEmpty();
}

bool inside(const QRectF& inner, const QRectF& outer)
{
    return outer.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(inner);
}

// The area a line's stroke covers.
QRectF strokeOf(const PageItem& item)
{
    const qreal half = std::max<qreal>(item.lineWidth, 1) / 2;
    return QRectF(item.line.p1(), item.line.p2()).normalized().adjusted(-half, -half, half, half);
}

} // namespace

std::vector<OverlappingBoxes> overlappingBoxes(const Document& document)
{
    std::vector<OverlappingBoxes> found;
    for (int p = 0; p < document.pageCount(); ++p) {
        struct Box {
            const PageItem* item;
            QRectF area; // a text's lines, a stroke, a frame or a fill
        };
        std::vector<Box> texts, areas, lines, frames;
        for (const PageItem& item : document.pages[size_t(p)].items) {
            if (item.kind == PageItem::Kind::Frame)
                frames.push_back({&item, item.rect});
            if (item.kind == PageItem::Kind::Line) {
                lines.push_back({&item, strokeOf(item)});
            } else if (item.kind != PageItem::Kind::Text) {
                areas.push_back({&item, item.rect});
            } else if (!item.text.isEmpty() && !item.pageCount) {
                // A line's height holds room above the capitals and below the baseline: within a
                // point of another box, a text only touches it.
                if (const QRectF ink = layOut(item).ink; ink.height() > 2 * TextTouch)
                    texts.push_back({&item, ink.adjusted(0, TextTouch, 0, -TextTouch)});
            }
        }
        // A text inside a frame not its own. A layout draws a frame with its texts, or its frames
        // first and their texts after. Between a text and whichever of its frame and that
        // frame's other texts is drawn nearest to it, a frame that does not hold the text is the
        // one it was moved from (a caption put into the next box, where it overlaps nothing):
        // when that frame holds no text drawn before it (one drawn after its texts closes a
        // group of its own) or, the nearest being the text's frame, no text at all (frames
        // drawn first hold their texts later). Of the frames that hold a text, the innermost is
        // the one it lies in; a check box's frame has its caption beside it.
        const auto innermost = [&](const QRectF& area) -> const Box* {
            const Box* in = nullptr;
            for (const Box& f : frames)
                if (inside(area, f.area) && (!in || in->area.width() * in->area.height() > f.area.width() * f.area.height()))
                    in = &f;
            return in;
        };
        std::vector<const Box*> frameOf;
        for (const Box& t : texts) frameOf.push_back(innermost(t.area));
        const auto ofACheckBox = [&](const Box& f) {
            return std::any_of(texts.begin(), texts.end(), [&](const Box& t) { return t.item->control == f.item->control; });
        };
        // Whether the frame holds a text, or one the layout draws before the frame.
        const auto holdsAText = [&](const Box& f, bool drawnBefore) {
            return std::any_of(texts.begin(), texts.end(),
                [&](const Box& t) { return inside(t.area, f.area) && (!drawnBefore || t.item < f.item); });
        };
        const auto foreignFrame = [&](size_t i) -> const Box* {
            const Box* in = frameOf[i];
            if (!in)
                return nullptr;
            // Of the frame and its other texts, the one drawn nearest to this text.
            const PageItem* nearest = in->item;
            const auto distance = [&](const PageItem* other) { return std::abs(other - texts[i].item); };
            for (size_t j = 0; j < texts.size(); ++j)
                if (j != i && frameOf[j] == in && distance(texts[j].item) < distance(nearest))
                    nearest = texts[j].item;
            const auto [from, to] = std::minmax(nearest, texts[i].item);
            for (const Box& f : frames)
                if (f.item > from && f.item < to && !inside(texts[i].area, f.area) && !ofACheckBox(f)
                    && !holdsAText(f, nearest != in->item))
                    return in;
            return nullptr;
        };
        // A text in the room a frame's other texts keep (a value's box below its caption): one
        // put there, since a frame's own texts share its room out between them. Its lines lie
        // wholly within their boxes.
        const auto inTheRoomOfOthers = [&](size_t i) -> const Box* {
            const Box* in = frameOf[i];
            if (!in)
                return nullptr;
            QRegion left(texts[i].area.toAlignedRect());
            for (size_t j = 0; j < texts.size(); ++j)
                if (j != i && frameOf[j] == in)
                    left -= QRegion(texts[j].item->rect.toAlignedRect());
            return left.isEmpty() ? in : nullptr;
        };
        const auto add = [&](const Box& a, const Box& b) {
            const bool order = a.item < b.item;
            found.push_back({p, (order ? a : b).item->control, (order ? b : a).item->control, a.area.intersected(b.area)});
        };
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (crosses(texts[i].area, texts[j].area))
                    add(texts[i], texts[j]);
            for (const Box& l : lines)
                if (crosses(texts[i].area, l.area))
                    add(texts[i], l);
            for (const Box& a : areas)
                if (crosses(texts[i].area, a.area) && !inside(texts[i].area, a.area))
                    add(texts[i], a);
            if (const Box* f = foreignFrame(i))
                add(texts[i], *f);
            else if (const Box* g = inTheRoomOfOthers(i))
                add(texts[i], *g);
        }
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                if (crosses(areas[i].area, areas[j].area) && !inside(areas[i].area, areas[j].area)
                    && !inside(areas[j].area, areas[i].area))
                    add(areas[i], areas[j]);
    }
    return found;
}

} // namespace fx::report
