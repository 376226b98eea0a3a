/*
 * Keeps an 80x25 text screen in emulated video memory, with mode and cursor in the BIOS data area.
 * int10_handler unpacks registers and calls the same functions that other host code uses directly.
 * Drawing and scrolling all end in read_cell and write_cell, which check no bounds, so callers
 * must pass coordinates on the screen. The stored cursor may lie outside it; teletype clamps its
 * own copy before touching a cell.
 */
#include "platform/host/bios/video_bios.h"

#include "platform/host/bios/bios_data_area.h"
#include "platform/host/machine/machine.h"
#include "platform/host/console/speaker.h"
#include "platform/host/frontend/frontend.h"
#include "platform/host/memory/physical_memory.h"

namespace pc::video {

namespace {

// A cell takes two bytes, character then attribute: column 2 of row 1 lies (80 + 2) * 2 = 164
// bytes into the segment.
uint32_t cell_address(const Machine& m, int column, int row) {
    return (uint32_t{m.video_segment()} << 4) + static_cast<uint32_t>((row * kColumns + column) * 2);
}

// Takes the attribute from the stored cursor, so teletype must store an on-screen position first.
// It is read before the scroll moves the rows.
void scroll_screen_for_teletype(Machine& m) {
    const uint8_t attr = static_cast<uint8_t>(read_cell(m, cursor_column(m), cursor_row(m)) >> 8);
    scroll_up(m, 0, 0, kColumns - 1, kRows - 1, attr);
}

}  // namespace

uint16_t read_cell(const Machine& m, int column, int row) {
    const uint8_t* p = m.memory().low() + cell_address(m, column, row);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void write_cell(Machine& m, int column, int row, uint16_t cell) {
    uint8_t* p = m.memory().low() + cell_address(m, column, row);
    p[0] = static_cast<uint8_t>(cell & 0xFF);
    p[1] = static_cast<uint8_t>(cell >> 8);
}

// Copies from the top down, so each row is read before it is overwritten. With top equal to bottom
// nothing is copied and the single row is just blanked.
void scroll_up(Machine& m, int left, int top, int right, int bottom, uint8_t attr) {
    for (int row = top; row < bottom; ++row)
        for (int col = left; col <= right; ++col) write_cell(m, col, row, read_cell(m, col, row + 1));
    fill(m, left, bottom, right, bottom, static_cast<uint16_t>((attr << 8) | ' '));
}

void fill(Machine& m, int left, int top, int right, int bottom, uint16_t cell) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) write_cell(m, col, row, cell);
}

int cursor_column(const Machine& m) { return m.bda8(bda::kCursorPos); }
int cursor_row(const Machine& m) { return m.bda8(bda::kCursorPos + 1); }

void set_cursor(Machine& m, int column, int row) {
    m.set_bda8(bda::kCursorPos, static_cast<uint8_t>(column));
    m.set_bda8(bda::kCursorPos + 1, static_cast<uint8_t>(row));
}

uint8_t last_scan_line(const Machine& m) { return m.mono() ? 13 : 15; }

bool cursor_visible(const Machine& m) {
    const uint8_t start = m.bda8(bda::kCursorStart);
    // Bit 5 of the start line hides the cursor, and so does a start below the cell: 14 is visible
    // on colour, whose last line is 15, but not on monochrome, where it is 13.
    return (start & 0x20) == 0 && start <= last_scan_line(m);
}

void set_cursor_shape(Machine& m, uint8_t start, uint8_t end) {
    m.set_bda8(bda::kCursorStart, start);
    m.set_bda8(bda::kCursorEnd, end);
}

void set_mode(Machine& m, uint8_t mode) {
    // Unsupported modes fall back to 3 on colour, so the recorded mode is always a text mode. The
    // size stays 80x25 whichever mode is chosen.
    const uint8_t text_mode = m.mono() ? 7 : (mode <= 3 ? mode : 3);
    m.set_bda8(bda::kVideoMode, text_mode);
    m.set_bda16(bda::kColumns, kColumns);
    m.set_bda16(bda::kPageBytes, kColumns * kRows * 2);
    m.set_bda8(bda::kActivePage, 0);
    m.set_bda8(bda::kRowsMinusOne, kRows - 1);
    m.set_bda16(bda::kCrtPort, m.mono() ? bda::kCrtPortMono : bda::kCrtPortColour);
    fill(m, 0, 0, kColumns - 1, kRows - 1, kBlankCell);
    set_cursor(m, 0, 0);
    const uint8_t last = last_scan_line(m);
    // An underline in the last two scan lines: 14-15 on colour, 12-13 on monochrome.
    set_cursor_shape(m, static_cast<uint8_t>(last - 1), last);
}

void beep(Machine& m) {
    m.speaker().beep();
    if (Frontend* f = m.frontend()) f->beep();
}

void teletype(Machine& m, char c) {
    int col = cursor_column(m), row = cursor_row(m);
    // INT 10h function 02h stores any byte values, so the cursor may be off the screen. Clamping
    // keeps the cell accesses below inside it.
    if (col >= kColumns) col = kColumns - 1;
    if (row >= kRows) row = kRows - 1;
    switch (c) {
    case '\a':
        beep(m);
        // Leaves without storing the cursor, so a bell does not move it, even from an off-screen
        // position.
        return;
    case '\b':
        if (col > 0) --col;
        break;
    case '\r':
        col = 0;
        break;
    case '\n':
        if (row == kRows - 1) {
            // Stored before scrolling because the helper reads the cursor from the BIOS data area.
            // The row stays 24 and the column is kept; only CR returns it to 0.
            set_cursor(m, col, row);
            scroll_screen_for_teletype(m);
        } else {
            ++row;
        }
        break;
    default: {
        const uint16_t cell = read_cell(m, col, row);
        // The cast to uint8_t matters: a negative char would sign-extend and overwrite the
        // attribute in the high byte.
        write_cell(m, col, row, static_cast<uint16_t>((cell & 0xFF00) | static_cast<uint8_t>(c)));
        // Wraps as soon as column 79 is written, not at the next character. In the bottom row this
        // scrolls at once.
        if (++col == kColumns) {
            col = 0;
            if (row == kRows - 1) {
                set_cursor(m, col, row);
                scroll_screen_for_teletype(m);
            } else {
                ++row;
            }
        }
    }
    }
    set_cursor(m, col, row);
}

IntVector int10_handler(IntFrame& regs) {
    Machine& m = machine();
    switch (regs.ah()) {
    case 0x00:
        set_mode(m, regs.al());
        break;
    case 0x01:
        set_cursor_shape(m, static_cast<uint8_t>(regs.cx >> 8), static_cast<uint8_t>(regs.cx & 0xFF));
        break;
    case 0x02:
        // Only page 0 exists here, so a request for another page is ignored.
        if (regs.bh() == 0) set_cursor(m, regs.dx & 0xFF, regs.dx >> 8);
        break;
    case 0x03:
        regs.dx = static_cast<uint16_t>((cursor_row(m) << 8) | cursor_column(m));
        regs.cx = static_cast<uint16_t>((m.bda8(bda::kCursorStart) << 8) | m.bda8(bda::kCursorEnd));
        break;
    case 0x06: {
        const int top = regs.cx >> 8, left = regs.cx & 0xFF;
        const int bottom = regs.dx >> 8, right = regs.dx & 0xFF;
        // A rectangle that is reversed or reaches off the screen is ignored as a whole, not
        // clipped.
        if (left > right || top > bottom || right >= kColumns || bottom >= kRows) break;
        const uint8_t attr = regs.bh();
        const int lines = regs.al();
        // Zero lines means clear. So does a count that would leave no old row: for rows 5 to 9, a
        // count of 5 fills the window, while 4 scrolls and keeps one row.
        if (lines == 0 || lines > bottom - top) {
            fill(m, left, top, right, bottom, static_cast<uint16_t>((attr << 8) | ' '));
        } else {
            for (int i = 0; i < lines; ++i) scroll_up(m, left, top, right, bottom, attr);
        }
        break;
    }
    case 0x0E:
        teletype(m, static_cast<char>(regs.al()));
        break;
    case 0x0F:
        regs.ax = static_cast<uint16_t>((kColumns << 8) | m.bda8(bda::kVideoMode));
        // Clears BH, the page number, and keeps the caller's BL.
        regs.bx = static_cast<uint16_t>(regs.bx & 0x00FF);
        break;
    default:
        break;
    }
    return INT_IRET;
}

}  // namespace pc::video
