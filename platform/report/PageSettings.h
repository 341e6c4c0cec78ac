#pragma once
// Paper, orientation and margins of a report, in twips.
#include "Units.h"

#include <QString>
#include <stdexcept>

namespace fx::report {

// A report that cannot be generated or written; the text is for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

enum class PaperSize { A4 = 9, Custom = 256 };                        // the engine's paper numbers
enum class Orientation { Default = 0, Portrait = 1, Landscape = 2 };  // the engine's orientation numbers

struct PageSettings {
    static constexpr Twips A4Width = 11906;   // 210 mm
    static constexpr Twips A4Height = 16838;  // 297 mm

    PaperSize paperSize = PaperSize::A4;
    Twips paperWidth = A4Width;     // as the paper is fed: width and height before orientation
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
