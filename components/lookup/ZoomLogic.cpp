/*
 * Works out a statement's new order, column widths in twips and the joined answer from the
 * arguments alone, so the window's rules can be tested without a window.
 */
#include "components/lookup/ZoomLogic.h"

#include <QRegularExpression>
#include <cmath>

namespace fx::lookup {

QString sortedStatement(const QString& sql, int fieldPosition, bool ascending)
{
    // Position of the last Order By outside quotes, brackets and parentheses.
    static const QRegularExpression orderBy(QStringLiteral("order\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    // Stays -1 when there is no Order By to replace; a later match overwrites an earlier one.
    qsizetype cut = -1;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote, as in 'it''s', closes the span and reopens it at once, so the rest of
        // the text is still skipped.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            quote = u']';
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !sql[i - 1].isLetterOrNumber())) {
            // Anchored at i, because a free search could run ahead and match inside quotes or
            // parentheses not scanned yet.
            if (orderBy.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption).hasMatch())
                cut = i;
        }
    }
    const QString base = (cut < 0 ? sql : sql.left(cut)).trimmed();
    return base + QStringLiteral(" Order By %1 %2").arg(fieldPosition).arg(ascending ? u"ASC" : u"DESC");
}

std::vector<std::pair<int, int>> percentWidths(const QString& colWidths, int gridWidthTwips)
{
    std::vector<std::pair<int, int>> out;
    if (colWidths.isEmpty())
        return out;
    const QStringList parts = colWidths.split(u';');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int percent = parts[i].trimmed().toInt(&ok);
        if (!ok)
            continue;
        // The column comes from the position among all parts, skipped ones included: "5;;40" gives
        // columns 1 and 3.
        out.emplace_back(int(i) + 1, int(std::lround(double(gridWidthTwips) * percent / 100.0)));
    }
    return out;
}

QString multipleAnswer(const std::vector<QString>& codes)
{
    QString out;
    for (const QString& c : codes) out += c + u'\u00a7';
    return out;
}

} // namespace fx::lookup
