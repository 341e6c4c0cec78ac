/*
 * Adds to the shared receipt the part that shows the repair and its price. The constructor runs
 * after the base one has laid out the common controls, and places captions, boxes and ruling lines
 * in the same detail section. Later, while the report runs, the base formats the common controls
 * of the copy and then calls formattaRicevuta, which finds the boxes by the names given here.
 */
#include "receipts/Modulo_Riconsegna1/rptRiconsegna1.h"

#include "main/cardprints/SchedaStampata.h"

namespace fx::receipts {

using namespace fx::report;

rptRiconsegna1::rptRiconsegna1(db::Connection& conn, QString cartellaProgramma)
    : rptRicevuta(Tipo::Riconsegna, conn, std::move(cartellaProgramma))
{
    // Positions are in twips from the section's corner. The work done ends at 4961, short of the
    // vertical rule at 5102; the costs start beyond it at 5173.
    Section& d = detail();
    etichetta(d, QStringLiteral("Label35"), 0, 8079, 2976, 283, QStringLiteral("Intervento Eseguito")).font.bold = true;
    campo(d, QStringLiteral("fldRiparazione"), 0, 8433, 4961, 2551);
    etichetta(d, QStringLiteral("Label36"), 5173, 8079, 2977, 283, QStringLiteral("Costo Riparazione")).font.bold = true;
    etichetta(d, QStringLiteral("Label23"), 5173, 8575, 2481, 212, QStringLiteral("Intervento Tecnico"));
    campoImporto(d, QStringLiteral("fldCostoAddebitato"), 7937, 8575, 921, 212);
    etichetta(d, QStringLiteral("LabelPreventivo"), 5173, 10701, 2481, 212, QStringLiteral("Totale IVA Inclusa")).font.bold
        = true;
    campoImporto(d, QStringLiteral("fldTotale"), 7937, 10701, 921, 212).font.bold = true;
    d.addLine(QStringLiteral("Line2"), 0, 5102, 10276, 5102);
    d.addLine(QStringLiteral("Line4"), 0, 6732, 10276, 6732);
    d.addLine(QStringLiteral("Line5"), 0, 8008, 10276, 8008);
    d.addLine(QStringLiteral("Line6"), 0, 11126, 10276, 11126);
    d.addLine(QStringLiteral("Line7"), 5102, 8008, 5102, 11126);
    d.addLine(QStringLiteral("Line8"), 5102, 10559, 10276, 10559);
    // The line to sign on: its height, 15591, is the foot of the shared caption "Firma del
    // cliente" (15378 + 213).
    d.addLine(QStringLiteral("Line3"), 7228, 15591, 10346, 15591);
}

void rptRiconsegna1::formattaRicevuta()
{
    using namespace fx::joblist;
    control<Field>(QStringLiteral("fldRiparazione")).text = testo(field(QStringLiteral("DescrizioneRiparazione")));
    // One string feeds both boxes, so the cost and the total can't differ.
    const QString costo = QStringLiteral("€ ") + importo(field(QStringLiteral("CostoAddebitato")));
    scriviImporto(control<Field>(QStringLiteral("fldCostoAddebitato")), costo);
    scriviImporto(control<Field>(QStringLiteral("fldTotale")), costo);
}

} // namespace fx::receipts
