#pragma once
// Lays the printed sections out on pages: page headers and footers, bands that move whole
// to the next page, page breaks, sub-reports flowing inside their parent, page counts.
#include "platform/report/Document.h"

#include <vector>

namespace fx::report {

class Report;
class Section;
class Control;

class Composer {
public:
    Composer(Report& report, Document& document);
    // Binds the section's fields to the current row, runs its Format event and, unless
    // it was hidden, prints it at the horizontal offset (sub-reports) from the left margin.
    void place(Report& owner, Section& section, Twips offsetX);
    // Closes the last page and writes the page count into the fields that show it.
    void finish();
    int pageNumber() const { return pageNumber_; }

private:
    void startPage(bool withHeader);
    void endPage();
    void ensurePage();
    void emitBand(Report& owner, const Section& section, const std::vector<const Control*>& controls, Twips shiftY, Twips height,
        Twips offsetX);
    void emitControl(Page& page, const Control& c, Twips x, Twips y, Twips grownHeight, bool everyPage);

    Report& report_;
    Document& doc_;
    int pageNumber_ = 0;
    bool pageOpen_ = false;
    bool headerPending_ = false;
    bool breakPending_ = false;
    Twips y_ = 0;
    Twips bodyTop_ = 0;
    Twips limit_ = 0;
};

} // namespace fx::report
