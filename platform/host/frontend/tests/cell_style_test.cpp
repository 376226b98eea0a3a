// How attribute bytes look on the terminal, colour and monochrome.
#include "platform/host/frontend/terminal/cell_style.h"

#include <gtest/gtest.h>

namespace pc::term {
namespace {

// Sets only the two colours and blink; the other fields keep the defaults of CellStyle, so the
// table below also expects those defaults from style_of.
CellStyle colour(int fg, int bg, bool blink = false) {
    CellStyle s;
    s.fg = static_cast<int8_t>(fg);
    s.bg = static_cast<int8_t>(bg);
    s.blink = blink;
    return s;
}

// The low four bits of the attribute give the foreground, bits 4 to 6 the background and bit 7
// blink. The PC has blue in bit 0 and red in bit 2 while ANSI has them the other way round, so
// these two swap. 0x4E: foreground 14 is 8 + 6, and 6 becomes 3, giving 11; background 4 becomes
// 1.
TEST(CellStyle, ColourAdapterHas16ForegroundsAnd8BackgroundsWithBlink) {
    struct Case {
        uint8_t attr;
        CellStyle style;
    };
    // ANSI indexes: 0 black 1 red 2 green 3 yellow/brown 4 blue 5 magenta 6 cyan 7 white.
    const Case cases[] = {
        {0x07, colour(7, 0)}, {0x1F, colour(15, 4)},       {0x4E, colour(11, 1)}, {0x4F, colour(15, 1)},
        {0x70, colour(0, 7)}, {0x9F, colour(15, 4, true)}, {0x02, colour(2, 0)},  {0x03, colour(6, 0)},
        {0x05, colour(5, 0)}, {0x06, colour(3, 0)},        {0x08, colour(8, 0)},  {0x09, colour(12, 0)},
        {0x60, colour(0, 3)}, {0xF0, colour(0, 7, true)},  {0x00, colour(0, 0)},
    };
    // The cast makes gtest print a hex number; a uint8_t would be streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(style_of(c.attr, false), c.style) << std::hex << int(c.attr);
}

TEST(CellStyle, MonochromeAdapterLooks) {
    struct Case {
        uint8_t attr;
        bool bold, underline, blink, reverse, invisible;
    };
    // 0x88 differs from 0x00 only in the blink and intensity bits, which must not make the cell
    // visible.
    const Case cases[] = {
        {0x07, false, false, false, false, false},  // normal
        {0x0F, true, false, false, false, false},   // intensity
        {0x01, false, true, false, false, false},   // underline
        {0x09, true, true, false, false, false},    // bright underline
        {0x70, false, false, false, true, false},   // reverse
        {0xF0, false, false, true, true, false},    // reverse blinking
        {0x87, false, false, true, false, false},   // blinking
        {0x00, false, false, false, false, true},   // invisible
        {0x88, false, false, false, false, true},   // still invisible
        {0x1F, true, false, false, false, false},   // other backgrounds show as normal
    };
    for (const Case& c : cases) {
        const CellStyle s = style_of(c.attr, true);
        EXPECT_EQ(s.invisible, c.invisible) << std::hex << int(c.attr);
        // The other columns of an invisible row are fillers, not expectations.
        if (c.invisible) continue;
        EXPECT_EQ(s.bold, c.bold) << std::hex << int(c.attr);
        EXPECT_EQ(s.underline, c.underline) << std::hex << int(c.attr);
        EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attr);
        EXPECT_EQ(s.reverse, c.reverse) << std::hex << int(c.attr);
        // Even 0x70 sets no colours here: it must come out as reverse, where the colour table
        // expects 0 on 7.
        EXPECT_EQ(s.fg, -1) << "the terminal's own colours";
        EXPECT_EQ(s.bg, -1);
    }
}

}  // namespace
}  // namespace pc::term
