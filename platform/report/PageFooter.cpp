/*
 * Builds a page footer from labels and special fields in one of two arrangements, and later fills
 * in the time of printing. The two steps meet only through the name of the time label:
 * addPageFooter creates it, and stampPrintTime looks it up, so the footer has to be laid out
 * first.
 */
#include "platform/report/PageFooter.h"

#include "platform/types/ItalianFormat.h"

#include <QDateTime>

namespace fx::report {

namespace {

const QString OraStampa = QStringLiteral("lblDataOraStampa");

// Adds a field whose value comes from its special kind, with no data column. The reference
// returned lets the caller go on to set the alignment.
Field& numero(
    Section& s, const QString& nome, Twips left, Twips top, Twips width, Twips height, Field::Special quale, const FontSpec& font)
{
    Field& f = s.addField(nome, left, top, width, height);
    f.special = quale;
    f.font = font;
    return f;
}

} // namespace

// The Left arrangement measures from r.printWidth, which must therefore be set before the call:
// with 10000 and a time width of 4000, the time starts at 6000. The Right one uses fixed positions
// and draws no rule.
void addPageFooter(Report& r, const PageFooter& style)
{
    Section& piede = r.pageFooter();
    piede.height = style.height;
    if (style.pages == PageFooter::Pages::Right) {
        piede.addLabel(OraStampa, 0, 100, style.timeWidth, 250, QString()).font = style.timeFont;
        piede.addLabel(QStringLiteral("lblPag"), 8500, 100, 450, 250, QStringLiteral("Pag.")).font = style.font;
        numero(piede, QStringLiteral("fldPagina"), 8950, 100, 400, 250, Field::Special::PageNumber, style.font);
        piede.addLabel(QStringLiteral("lblDi"), 9400, 100, 300, 250, QStringLiteral("di")).font = style.font;
        numero(piede, QStringLiteral("fldPagine"), 9700, 100, 400, 250, Field::Special::PageCount, style.font);
        return;
    }
    piede.addLine(style.rule, 0, 45, r.printWidth, 45);
    piede.addLabel(QStringLiteral("lblPag"), 0, 150, 420, 255, QStringLiteral("Pag.")).font = style.font;
    // Right-aligned so that the number ends at 870, just before the bar at 900, whatever its
    // digits.
    numero(piede, QStringLiteral("fldPagina"), 420, 150, 450, 255, Field::Special::PageNumber, style.font).alignment
        = Alignment::Right;
    piede.addLabel(QStringLiteral("lblBarra"), 900, 150, 120, 255, QStringLiteral("/")).font = style.font;
    numero(piede, QStringLiteral("fldPagine"), 1020, 150, 450, 255, Field::Special::PageCount, style.font);
    Label& ora = piede.addLabel(
        OraStampa, r.printWidth - style.timeWidth, 150, style.timeWidth, 255, QStringLiteral("data e ora della stampa"));
    ora.font = style.timeFont;
    ora.alignment = Alignment::Right;
}

QString printTime()
{
    return italian::text(Value(QDateTime::currentDateTime()));
}

// Replaces the whole text, placeholder included, so a second run does not pile up times.
void stampPrintTime(Report& r, const QString& prefix)
{
    r.control<Label>(OraStampa).text = prefix + printTime();
}

} // namespace fx::report
