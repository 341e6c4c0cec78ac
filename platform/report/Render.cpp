#include "platform/report/Render.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace fx::report {

namespace {

constexpr Twips TabStop = 720;   // half an inch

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
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Left: break;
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

void drawText(QPainter& p, const PageItem& item)
{
    const QFont font = makeFont(item.font);
    p.setFont(font);
    p.setPen(item.color);
    const QFontMetricsF fm(font);
    const bool simple = isSimple(item.text);
    // A left-aligned text that surely fits needs no measuring (shaping costs as much as drawing).
    const bool surelyFits = simple && item.alignment == Alignment::Left
        && qreal(item.text.size()) * fm.maxWidth() <= item.rect.width();
    const qreal advance = surelyFits ? 0 : simple ? fm.horizontalAdvance(item.text) : 0;
    const bool oneLine = simple && (advance <= item.rect.width() || !item.wordWrap);
    const bool overflows = !oneLine || advance > item.rect.width() || fm.height() > item.rect.height();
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
        p.drawText(QPointF(x, item.rect.top() + fm.ascent()), item.text);
    } else {
        QTextLayout layout(normaliseBreaks(item.text), font);
        layoutLines(layout, item.rect.width(), item.wordWrap, item.alignment);
        layout.draw(&p, item.rect.topLeft());
    }
    if (item.clip && overflows)
        p.restore();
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
        p.fillRect(QRectF(area.left() + bar.x() * sx, area.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy),
                   item.color);
    if (!item.text.isEmpty()) {
        p.setFont(font);
        p.setPen(item.color);
        p.drawText(QRectF(item.rect.left(), area.bottom(), item.rect.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   item.text);
    }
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

void paintPage(QPainter& p, const Document& document, int pageIndex)
{
    const Page& page = document.pages.at(size_t(pageIndex));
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
            drawText(p, item);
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
