/*
 * Builds a complete report in its constructor, so that tests can check page breaks, totals,
 * shading and page numbers on finished pages. The detail handler adds each row to a count and a
 * sum, the group footer handler prints and clears them, and the group header handler resets the
 * shading. The results therefore depend on header, rows and footer of a group being formatted in
 * that order.
 */
#pragma once
// Layouts shared by the engine's tests.
#include "platform/report/Report.h"
#include "platform/types/ItalianFormat.h"

namespace fx::report::test {

// A list grouped by principal, handled like the suite's device lists: counts and sums in
// the format events, alternate shading restarting at every group, a page break after each
// group switched off at the last row, "Pag. N/M" in the page footer.
class GroupedList : public Report {
public:
    static inline const QColor Shading = QColor(224, 224, 224);
    GroupedList()
    {
        page.setMargins(500);
        printWidth = 10750;
        caption = QStringLiteral("Lista apparecchi per committente");
        Section& ph = pageHeader();
        ph.height = 1170;
        ph.addLabel(QStringLiteral("lblTitoloStampa"), 0, 0, 9000, 400, QStringLiteral("Elenco Apparecchiature")).font
            = {QStringLiteral("Tahoma"), 16, true};
        ph.addLabel(QStringLiteral("lblCoperto"), 0, 600, 3000, 300, QStringLiteral("TESTOCOPERTO"));
        // The shape is added after lblCoperto and spans 0 to 3500 by 550 to 950 twips, so it
        // covers that label (0 to 3000 by 600 to 900) but stops short of lblVisibile at 5000.
        auto& cover = ph.addShape(QStringLiteral("ShapeCopertura"), 0, 550, 3500, 400);
        cover.backStyle = BackStyle::Opaque;
        cover.backColor = Qt::white;
        cover.lineVisible = false;
        ph.addLabel(QStringLiteral("lblVisibile"), 5000, 600, 3000, 300, QStringLiteral("TESTOVISIBILE"));

        Group& g
            = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 600, 465, QStringLiteral("Committente"));
        g.header.addField(QStringLiteral("fldCommittente"), 0, 0, 10750, 300, QStringLiteral("Committente")).font.size = 12;
        g.header.onFormat = [this] { shaded_ = false; };

        Section& d = detail();
        d.height = 500;
        d.backColor = Shading;
        d.addField(QStringLiteral("fldNumeroScheda"), 0, 0, 1000, 250, QStringLiteral("NumeroScheda"));
        d.addField(QStringLiteral("fldCosto"), 8000, 0, 1500, 250, QStringLiteral("CostoAddebitato"), QStringLiteral("#,##0.00"));
        d.onFormat = [this] {
            count_ += 1;
            ++running_;
            sum_ += field(QStringLiteral("CostoAddebitato")).toCurrency();
            // rowCount() covers the whole report, so it is compared with running_ and not with
            // count_, which restarts per group. With 3 + 40 rows the break goes off at row 43,
            // before the last footer is laid out; left on, it would add an empty page.
            if (running_ == rowCount())
                control<PageBreak>(QStringLiteral("PageBreak1")).enabled = false;
            // The style is set before the flag flips, so the first row after a group header is
            // plain and the second shaded.
            detail().backStyle = shaded_ ? BackStyle::Opaque : BackStyle::Transparent;
            shaded_ = !shaded_;
        };

        g.footer.addLine(QStringLiteral("Line1"), 0, 0, 10750, 0);
        g.footer.addLabel(QStringLiteral("lblTotUnita"), 0, 50, 5000, 250, QStringLiteral("Nr. di apparecchiature elencate:"));
        g.footer.addField(QStringLiteral("fldTotCosto"), 8000, 50, 1500, 250).font.bold = true;
        g.footer.addPageBreak(QStringLiteral("PageBreak1"), 400);
        g.footer.onFormat = [this] {
            control<Label>(QStringLiteral("lblTotUnita")).text
                = QStringLiteral("Nr. di apparecchiature elencate: ") + QString::number(count_);
            control<Field>(QStringLiteral("fldTotCosto")).text = fx::italian::format(sum_, QStringLiteral("#,##0.00"));
            // Cleared only after both texts are built, so the next group starts from zero.
            count_ = 0;
            sum_ = Currency();
        };

        Section& pf = pageFooter();
        pf.height = 585;
        pf.addLabel(QStringLiteral("lblPag"), 0, 100, 400, 250, QStringLiteral("Pag."));
        pf.addField(QStringLiteral("fldPagN"), 420, 100, 300, 250).special = Field::Special::PageNumber;
        pf.addLabel(QStringLiteral("lblBarra"), 720, 100, 100, 250, QStringLiteral("/"));
        pf.addField(QStringLiteral("fldPagTot"), 830, 100, 300, 250).special = Field::Special::PageCount;
    }

private:
    int count_ = 0;
    long long running_ = 0;
    Currency sum_;
    bool shaded_ = false;
};

} // namespace fx::report::test
