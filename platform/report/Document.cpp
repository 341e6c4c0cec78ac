/*
 * Turns a document's paper settings into a Qt page layout and gathers its printed texts page by
 * page in drawing order.
 */
#include "platform/report/Document.h"

#include <QPageSize>

namespace fx::report {

QPageLayout Document::pageLayout() const
{
    // Sizes other than A4 are passed in millimetres; ExactMatch keeps Qt from replacing one with a
    // standard size that is merely close.
    const QPageSize size = page.paperSize == PaperSize::A4
        ? QPageSize(QPageSize::A4)
        : QPageSize(QSizeF(toMillimetres(page.paperWidth), toMillimetres(page.paperHeight)), QPageSize::Millimeter,
            QStringLiteral("Personalizzato"), QPageSize::ExactMatch);
    return QPageLayout(
        size, page.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QStringList Document::texts() const
{
    QStringList out;
    for (const Page& p : pages)
        for (const PageItem& item : p.items)
            if ((item.kind == PageItem::Kind::Text || item.kind == PageItem::Kind::Bars) && !item.text.isEmpty())
                out << item.text;
    return out;
}

} // namespace fx::report
