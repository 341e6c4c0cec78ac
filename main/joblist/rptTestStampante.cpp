#include "main/joblist/rptTestStampante.h"

namespace fx::joblist {

using namespace fx::report;

rptTestStampante::rptTestStampante()
{
    page.setMargins(500);
    printWidth = 5760;
    caption = QStringLiteral("Test Stampante");
    documentName = caption;

    Section& d = detail();
    d.height = 4000;
    d.addLine(QStringLiteral("LineTop"), 0, 10, 5200, 10);
    d.addLine(QStringLiteral("LineBottom"), 0, 4000, 5200, 4000);
    d.addLine(QStringLiteral("LineLeft"), 10, 0, 10, 4000);
    d.addLine(QStringLiteral("LineRight"), 5200, 0, 5200, 4000);
    const FontSpec font{QStringLiteral("Arial"), 10};
    // The texts stand clear of the column of digits: the corner's before it, the others after.
    d.addLabel(QStringLiteral("Label2"), 100, 71, 740, 255, QStringLiteral("Alto SX")).font = font;
    d.addLabel(QStringLiteral("Label4"), 1065, 645, 3975, 255, QStringLiteral("Orientamento orizzontale del testo")).font = font;
    d.addLabel(QStringLiteral("Label1"), 1065, 1800, 3615, 255, QStringLiteral("Test Ricevuta")).font = font;
    // So narrow that its digits run down the page as a column.
    d.addLabel(QStringLiteral("LabelColonnaNumeri"), 850, 71, 142, 3900, QStringLiteral("1234567890123456")).font = font;
}

} // namespace fx::joblist
