#pragma once
// The page footer of the suite's printed lists: the page number and count, and the date and
// time of the print in lblDataOraStampa, written when the report starts.
#include "platform/report/Report.h"

namespace fx::report {

struct PageFooter {
    enum class Pages {
        Left, // a rule, "Pag. N / M" at the left, the time at the right
        Right, // the time at the left, "Pag. N di M" at the right
    };
    Pages pages = Pages::Left;
    Twips height = 500;
    FontSpec font{QStringLiteral("Tahoma"), 8.5};
    FontSpec timeFont{QStringLiteral("Tahoma"), 7};
    Twips timeWidth = 4000;
    QString rule = QStringLiteral("Line1");
};

// Lays out the report's page footer.
void addPageFooter(Report& r, const PageFooter& style = PageFooter());

// The date and time now in the general date format of the regional settings.
QString printTime();
// lblDataOraStampa: the prefix and the date and time now; called when the report starts.
void stampPrintTime(Report& r, const QString& prefix = QString());

} // namespace fx::report
