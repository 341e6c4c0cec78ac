#pragma once
// Windows colour numbers as the suite stores them (settings, grid cells): red in the
// lowest byte, then green, then blue (&H00BBGGRR). Numbers with the high bit set name
// a system colour (&H80000005 the window background), resolved through the palette.
#include <QColor>
#include <cstdint>

namespace fx::ui {

constexpr std::uint32_t rgb(int r, int g, int b)
{
    return std::uint32_t(r & 0xFF) | (std::uint32_t(g & 0xFF) << 8) | (std::uint32_t(b & 0xFF) << 16);
}

enum SystemColor : std::uint32_t {
    WindowBackground = 0x80000005,
    WindowText = 0x80000008,
    Highlight = 0x8000000D,
    HighlightText = 0x8000000E,
    ButtonFace = 0x8000000F,
};

QColor fromOleColor(std::uint32_t color);
std::uint32_t toOleColor(const QColor& color);

} // namespace fx::ui
