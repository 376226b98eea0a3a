#pragma once
// What the console of console.h needs from the machine under it. The
// console's logic (viewport, byte output, line feed and scroll, cursor
// shapes) is written once in console.cpp; each platform implements these
// calls on its own video memory and video BIOS.
#include <cstdint>

#include "platform/interrupts.h"

namespace port {

// The console's own state: the viewport in screen coordinates (1-based) and
// the attributes. The cursor is the BIOS cursor of page 0.
struct ConsoleView {
    int16_t left = 1, top = 1, right = 80, bottom = 25;
    uint8_t attr = 0x07;
    uint8_t normal_attr = 0x07;
};

// The machine's console state (one per machine).
ConsoleView& console_view();

// A cell of display page 0 (0-based screen coordinates): character in the
// low byte, attribute in the high byte.
uint16_t read_cell(int16_t column, int16_t row);
void write_cell(int16_t column, int16_t row, uint16_t cell);
// Scrolls the rectangle (0-based, inclusive) up one row; the new bottom row
// blank in attr.
void scroll_up(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t attr);
// The speaker's beep of a "\a".
void beep();
// The bottom scan line of a character cell on the adapter in use.
uint8_t last_scan_line();
// INT 10h with the registers of r (segment registers as the platform's
// calls need them).
void video_bios(IntFrame& r);
// The screen's cells or cursor changed: a frontend that shows them may
// repaint (nothing to do on a real adapter).
void screen_changed();

}  // namespace port
