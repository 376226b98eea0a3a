// Video memory, scrolling and teletype through INT 10h.
#include "platform/dos/console/video.h"

#include "platform/dos/cpu/machine.h"
#include "platform/far.h"

namespace dosrt::video {

namespace {
// Reaches character cells directly in video memory, while scrolling, teletype output and the bell
// go through INT 10h. A cell's segment follows from the video mode and its offset from the column
// count, both read from the BIOS data area on each access, so a mode change is picked up without
// notice.
constexpr uint16_t BIOS_DATA = 0x0040;
constexpr uint16_t BDA_VIDEO_MODE = 0x49;
constexpr uint16_t BDA_COLUMNS = 0x4A;
constexpr uint16_t BDA_POINTS = 0x85;

uint16_t cell_offset(int16_t column, int16_t row) {
    uint16_t columns = peek16(BIOS_DATA, BDA_COLUMNS);
    // A zero count would put every row on top of row 0.
    if (columns == 0) columns = COLUMNS;
    // Two bytes per cell: with 80 columns, column 5 of row 2 gives (160 + 5) * 2 = 330.
    return static_cast<uint16_t>((row * columns + column) * 2);
}
}  // namespace

uint8_t mode() { return peek8(BIOS_DATA, BDA_VIDEO_MODE); }

uint16_t segment() { return mode() == 7 ? 0xB000 : 0xB800; }

uint8_t last_scan_line() {
    // The character height of an EGA or VGA, in the BIOS data area; the
    // older adapters have fixed cells.
    uint8_t points = peek8(BIOS_DATA, BDA_POINTS);
    if (points >= 8 && points <= 32) return static_cast<uint8_t>(points - 1);
    return mode() == 7 ? 13 : 7;
}

uint16_t read_cell(int16_t column, int16_t row) { return peek16(segment(), cell_offset(column, row)); }

void write_cell(int16_t column, int16_t row, uint16_t cell) { poke16(segment(), cell_offset(column, row), cell); }

void scroll_up(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t attr) {
    IntFrame r = regs();
    r.ax = 0x0601;
    r.bx = static_cast<uint16_t>(attr << 8);
    r.cx = static_cast<uint16_t>((top << 8) | left);
    r.dx = static_cast<uint16_t>((bottom << 8) | right);
    intr(0x10, r);
}

void teletype(char c) {
    IntFrame r = regs();
    r.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
    intr(0x10, r);
}

void beep() { teletype('\a'); }

}  // namespace dosrt::video
