/*
 * Builds a label of one band whose boxes sit at fixed places in twips, then fits the page around
 * it. The constructor first lays it out without a stored size; impostaCarta may be called again
 * before the run to change paper, print width and band height, but it moves and scales no box.
 */
#include "main/cardprints/rptEtichetta.h"

namespace fx::joblist {

using namespace fx::report;

rptEtichetta::rptEtichetta()
{
    caption = QStringLiteral("Etichetta");
    documentName = caption;
    for (Section* s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()}) s->height = 0;
    Section& d = detail();
    impostaCarta(0, 0, false);
    d.canGrow = false;
    auto testo = [&d](const char* nome, Twips l, Twips t, Twips w, double punti, bool grassetto = false) -> Label& {
        Label& x = d.addLabel(QString::fromLatin1(nome), l, t, w, 190, QString());
        x.font = FontSpec{QStringLiteral("DejaVu Sans"), punti, grassetto};
        x.wordWrap = false;
        return x;
    };
    testo("lblNumScheda", 60, 30, 1500, 8, true);
    testo("lblData", 1600, 30, 1459, 7).alignment = Alignment::Right;
    d.addLine(QStringLiteral("Line2"), 60, 240, 3059, 240).lineWidth = 10;
    Barcode& b = d.addBarcode(QStringLiteral("Barcode1"), 160, 280, 2800, 700, Barcode::Symbology::Code128);
    b.font.size = 6;
    testo("lblNomeCliente", 60, 1000, 3000, 7, true);
    testo("lblModelloApparecchiatura", 60, 1190, 3000, 7);
    testo("lblSeriale", 60, 1380, 3000, 7);
    testo("lblTestoLibero", 60, 1570, 3000, 7);
}

void rptEtichetta::impostaCarta(int larghezza, int altezza, bool orizzontale)
{
    // Laid out on the seed label, 55 x 30 mm (3119 x 1769 twips).
    constexpr Twips LarghezzaDisegno = 3119;
    constexpr Twips AltezzaDisegno = 1769;
    // Starts from fresh settings so that a custom paper from an earlier call doesn't linger; the
    // margins must be cleared after it.
    page = PageSettings();
    page.setMargins(0);
    if (larghezza <= 0 || altezza <= 0) {
        page.orientation = Orientation::Portrait;
        printWidth = LarghezzaDisegno;
        detail().height = AltezzaDisegno;
        return;
    }
    page.orientation = orizzontale ? Orientation::Landscape : Orientation::Portrait;
    page.setCustomPaper(larghezza, altezza);
    // Read only once orientation and paper are both set: 1769 x 3119 in landscape gives a print
    // width of 3119 and a height of 1769.
    printWidth = page.orientedWidth();
    detail().height = page.orientedHeight();
}

} // namespace fx::joblist
