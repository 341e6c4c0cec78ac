/*
 * Turns the stored colour numbers into QColor and back. The way back yields plain red, green and
 * blue, so a system colour once resolved does not regain its number.
 */
#include "platform/ui/Colors.h"

#include <QApplication>
#include <QPalette>

namespace fx::ui {

QColor fromOleColor(std::uint32_t color)
{
    if (color & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (color) {
        case WindowText:
            return p.color(QPalette::Text);
        case Highlight:
            return p.color(QPalette::Highlight);
        case HighlightText:
            return p.color(QPalette::HighlightedText);
        case ButtonFace:
            return p.color(QPalette::Button);
        // WindowBackground lands here, as does a system number with no case.
        default:
            return p.color(QPalette::Base);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

std::uint32_t toOleColor(const QColor& color)
{
    return rgb(color.red(), color.green(), color.blue());
}

} // namespace fx::ui
