#pragma once
// Paper, orientation and margins of a report, in twips.
#include "platform/report/Units.h"

#include "platform/types/Error.h"

#include <QString>

namespace fx::report {

// A report that cannot be generated or written; the description is for the user. The
// number is the runtime's "invalid call" unless a file could not be written (75).
class ReportError : public Error {
public:
    explicit ReportError(const QString& description, int number = 5) : Error(number, QStringLiteral("Report"), description) { }
};

enum class PaperSize { A4 = 9, Custom = 256 }; // the engine's paper numbers
enum class Orientation { Default = 0, Portrait = 1, Landscape = 2 }; // the engine's orientation numbers

struct PageSettings {
    static constexpr Twips A4Width = 11906; // 210 mm
    static constexpr Twips A4Height = 16838; // 297 mm

    PaperSize paperSize = PaperSize::A4;
    Twips paperWidth = A4Width; // as the paper is fed: width and height before orientation
    Twips paperHeight = A4Height;
    Orientation orientation = Orientation::Default;
    Twips leftMargin = 1440;
    Twips rightMargin = 1440;
    Twips topMargin = 1440;
    Twips bottomMargin = 1440;

    void setCustomPaper(Twips width, Twips height)
    {
        paperSize = PaperSize::Custom;
        paperWidth = width;
        paperHeight = height;
    }
    void setMargins(Twips all) { leftMargin = rightMargin = topMargin = bottomMargin = all; }
    bool landscape() const { return orientation == Orientation::Landscape; }
    Twips orientedWidth() const { return landscape() ? paperHeight : paperWidth; }
    Twips orientedHeight() const { return landscape() ? paperWidth : paperHeight; }
    // Throws ReportError when the paper has no size or the margins leave no room on it.
    void validate() const;
};

} // namespace fx::report
