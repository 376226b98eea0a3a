#pragma once
// How one attribute byte of the text screen looks on a terminal: on the
// colour adapter 16 foreground and 8 background colours with bit 7 as
// blink; on the monochrome adapter intensity, underline, reverse, blink and
// invisible, in the terminal's own colours.
#include <cstdint>

namespace pc::term {

struct CellStyle {
    // Colours as ANSI indexes (0 black, 1 red, 2 green, 3 yellow, 4 blue,
    // 5 magenta, 6 cyan, 7 white; +8 bright). -1: the terminal's default.
    int8_t fg = -1;
    int8_t bg = -1;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    // Nothing shows: the cell is drawn as a blank.
    bool invisible = false;

    bool operator==(const CellStyle&) const = default;
};

CellStyle style_of(uint8_t attr, bool mono);

}  // namespace pc::term
