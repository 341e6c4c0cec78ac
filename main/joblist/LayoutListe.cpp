/*
 * Builds the shared parts of the printed lists by adding shapes and labels to a section the caller
 * passes in, with the font helpers giving their type; nothing is kept between calls.
 */
#include "main/joblist/LayoutListe.h"

#include "platform/types/ItalianFormat.h"

#include <QDateTime>

namespace fx::joblist::liste {

using namespace fx::report;

FontSpec Tahoma(double size, bool bold)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

FontSpec Verdana(double size)
{
    return FontSpec{QStringLiteral("Verdana"), size};
}

void Testata(Section& header, Twips width, const QString& titolo, const QColor& colore)
{
    Label& t = header.addLabel(QStringLiteral("lblTitoloStampa"), 0, 0, width, 435, titolo);
    t.font = Tahoma(16, true);
    t.foreColor = colore;
    header.addLabel(QStringLiteral("lblParametri"), 0, 525, width, 255, QStringLiteral("Parametri di stampa:")).font
        = Verdana(8.5);
}

void Intestazioni(Section& band, Twips top, Twips width, const std::vector<std::pair<Twips, QString>>& captions)
{
    Shape& box = band.addShape(QStringLiteral("Shape1"), 0, top, width, 345);
    box.backStyle = BackStyle::Opaque;
    box.backColor = Grigio;
    // Outline and fill share one colour, so no border shows around the box.
    box.lineColor = Grigio;
    for (size_t i = 0; i < captions.size(); ++i) {
        const Twips left = captions[i].first;
        // A column ends where the next begins, the last at the full width, so the edges must
        // ascend. With edges 0 and 1500 and width 4000, the labels start at 30 and 1530 and are
        // 1470 and 2470 wide.
        const Twips right = i + 1 < captions.size() ? captions[i + 1].first : width;
        Label& l = band.addLabel(
            QStringLiteral("lblColonna%1").arg(i + 1), left + 30, top + 45, right - left - 30, 255, captions[i].second);
        l.font = Tahoma(8.5, true);
        // A caption a little wider than its column runs on rather than breaking.
        l.wordWrap = false;
        l.clip = false;
    }
}

} // namespace fx::joblist::liste
