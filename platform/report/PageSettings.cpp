/*
 * Rejects page settings that leave no printable area.
 */
#include "platform/report/PageSettings.h"

namespace fx::report {

void PageSettings::validate() const
{
    if (!(paperWidth > 0) || !(paperHeight > 0))
        throw ReportError(QStringLiteral("Le dimensioni della carta non sono valide."));
    if (leftMargin < 0 || rightMargin < 0 || topMargin < 0 || bottomMargin < 0)
        throw ReportError(QStringLiteral("I margini non possono essere negativi."));
    // Compared after orientation: side margins totalling 12000 fail on upright A4, 11906 wide, but
    // pass in landscape, 16838 wide.
    if (leftMargin + rightMargin >= orientedWidth() || topMargin + bottomMargin >= orientedHeight())
        throw ReportError(QStringLiteral("I margini superano le dimensioni della carta."));
}

} // namespace fx::report
