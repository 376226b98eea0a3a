#include "platform/host/frontend/terminal/cell_style.h"

namespace pc::term {
namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int8_t ansi_of(uint8_t pc_colour) {
    const int rgb = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
    return static_cast<int8_t>(rgb | (pc_colour & 8));
}

// The monochrome adapter knows four looks: invisible (foreground and
// background 0), reverse (background 7, foreground 0), underline
// (foreground 1) and normal; bit 3 is intensity and bit 7 blink on all but
// the invisible one.
CellStyle mono_style(uint8_t attr) {
    CellStyle s;
    const uint8_t fg = attr & 0x07;
    const uint8_t bg = (attr >> 4) & 0x07;
    if (fg == 0 && bg == 0) {
        s.invisible = true;
        return s;
    }
    s.bold = (attr & 0x08) != 0;
    s.blink = (attr & 0x80) != 0;
    if (fg == 0 && bg == 7)
        s.reverse = true;
    else if (fg == 1)
        s.underline = true;
    return s;
}

}  // namespace

CellStyle style_of(uint8_t attr, bool mono) {
    if (mono) return mono_style(attr);
    CellStyle s;
    s.fg = ansi_of(attr & 0x0F);
    s.bg = ansi_of((attr >> 4) & 0x07);
    s.blink = (attr & 0x80) != 0;
    return s;
}

}  // namespace pc::term
