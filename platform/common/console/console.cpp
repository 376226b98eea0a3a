// console.h over the console port: the text console writes the cells of
// display page 0 directly and moves the BIOS cursor, in a viewport of
// screen coordinates with a current attribute.
#include "platform/console.h"

#include "platform/common/console/console_port.h"
#include "platform/far.h"

namespace {

constexpr int16_t SCREEN_COLUMNS = 80;
constexpr int16_t SCREEN_ROWS = 25;
constexpr uint16_t BIOS_DATA = 0x0040;
constexpr uint16_t BDA_VIDEO_MODE = 0x49;
constexpr uint16_t BDA_COLUMNS = 0x4A;
constexpr uint16_t BDA_ROWS_MINUS_ONE = 0x84;

struct Cursor {
    int16_t column;  // 0-based screen coordinates
    int16_t row;
};

// INT 10h function 03h, with BH zero for page 0, returns the row in DH and the column in DL, both
// 0-based. A DX of 0x184F is column 79, row 24.
Cursor bios_cursor() {
    IntFrame r{};
    r.ax = 0x0300;
    port::video_bios(r);
    return Cursor{static_cast<int16_t>(r.dx & 0xFF), static_cast<int16_t>(r.dx >> 8)};
}

// The column is ORed into DX unmasked, so it must lie in 0 to 255: a negative one would overwrite
// the row in the high byte. BH stays zero, which selects page 0, the page bios_cursor reads.
void set_bios_cursor(Cursor c) {
    IntFrame r{};
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>((c.row << 8) | c.column);
    port::video_bios(r);
}

// The cursor, kept inside the viewport (output starts there even when
// something else moved the cursor outside it).
Cursor cursor_in_view(const port::ConsoleView& v) {
    Cursor c = bios_cursor();
    // The viewport's edges are 1-based and the cursor 0-based, hence the - 1 in each comparison: a
    // right edge of 80 lets the column go up to 79.
    if (c.column < v.left - 1) c.column = static_cast<int16_t>(v.left - 1);
    if (c.column > v.right - 1) c.column = static_cast<int16_t>(v.right - 1);
    if (c.row < v.top - 1) c.row = static_cast<int16_t>(v.top - 1);
    if (c.row > v.bottom - 1) c.row = static_cast<int16_t>(v.bottom - 1);
    return c;
}

// The column stays as it is, so a "\n" without a "\r" goes straight down. On the bottom row the
// cursor stays too, and the viewport's text moves up instead.
void line_feed(const port::ConsoleView& v, Cursor& c) {
    if (c.row < v.bottom - 1)
        ++c.row;
    else
        port::scroll_up(static_cast<int16_t>(v.left - 1), static_cast<int16_t>(v.top - 1),
                        static_cast<int16_t>(v.right - 1), static_cast<int16_t>(v.bottom - 1), v.attr);
}

// Only the caller's copy of the cursor moves here. The BIOS cursor follows once, when write_text
// has put out its last byte.
void put_byte(const port::ConsoleView& v, Cursor& c, char ch) {
    switch (ch) {
    case '\a':
        port::beep();
        break;
    case '\b':
        // A backspace only steps left: it erases nothing, and at the left edge it stays instead of
        // going back to the row above.
        if (c.column > v.left - 1) --c.column;
        break;
    case '\n':
        line_feed(v, c);
        break;
    case '\r':
        c.column = static_cast<int16_t>(v.left - 1);
        break;
    default:
        // The cast to uint8_t matters where char is signed: a byte from 128 up would be
        // sign-extended and set every attribute bit. With attribute 0x1F, 'A' becomes the cell
        // 0x1F41.
        port::write_cell(c.column, c.row, static_cast<uint16_t>((v.attr << 8) | static_cast<uint8_t>(ch)));
        // The wrap comes right after the last column is written, not before the next character. A
        // character in the bottom right cell therefore scrolls the viewport at once, and a text
        // that exactly fills a row and then sends "\r\n" leaves an empty row below it.
        if (++c.column > v.right - 1) {
            c.column = static_cast<int16_t>(v.left - 1);
            line_feed(v, c);
        }
        break;
    }
}

// Writes n bytes of s, or up to its NUL when n is negative.
void write_text(const char* s, int16_t n) {
    const port::ConsoleView& v = port::console_view();
    Cursor c = cursor_in_view(v);
    if (n < 0) {
        for (; *s != '\0'; ++s) put_byte(v, c, *s);
    } else {
        // With a count, a NUL is a byte like the others and takes a cell, so con_putch('\0')
        // writes one and moves on.
        for (int16_t i = 0; i < n; ++i) put_byte(v, c, s[i]);
    }
    set_bios_cursor(c);
    port::screen_changed();
}

// Coordinates are 1-based and inclusive, so a single cell (left == right, top == bottom) passes,
// while an edge of 0 or a swapped pair is refused.
bool within_screen(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return left >= 1 && left <= right && right <= SCREEN_COLUMNS && top >= 1 && top <= bottom && bottom <= SCREEN_ROWS;
}

}  // namespace

// A refused rectangle leaves the old viewport and the cursor alone. An accepted one puts the
// cursor in its top left corner but does not clear the cells.
void con_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!within_screen(left, top, right, bottom)) return;
    port::ConsoleView& v = port::console_view();
    v.left = left;
    v.top = top;
    v.right = right;
    v.bottom = bottom;
    set_bios_cursor(Cursor{static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1)});
}

void con_gotoxy(int16_t x, int16_t y) {
    const port::ConsoleView& v = port::console_view();
    // x and y count from 1 inside the viewport, and a position outside it is ignored, not clamped.
    // With a left edge of 11, x = 5 gives screen column 11 - 1 + 5 - 1 = 14.
    if (x < 1 || y < 1 || x > v.right - v.left + 1 || y > v.bottom - v.top + 1) return;
    set_bios_cursor(Cursor{static_cast<int16_t>(v.left - 1 + x - 1), static_cast<int16_t>(v.top - 1 + y - 1)});
}

// Cells already on the screen keep their colours; the attribute counts for later output, clears
// and the rows that scrolling blanks.
void con_textattr(uint8_t attr) { port::console_view().attr = attr; }

void con_puts(const char* s) {
    if (s != nullptr) write_text(s, -1);
}

void con_putch(char c) { write_text(&c, 1); }

void con_clrscr() {
    const port::ConsoleView& v = port::console_view();
    // The blanks carry the current attribute, so a clear also paints the viewport in the colour
    // set last.
    const uint16_t blank = static_cast<uint16_t>((v.attr << 8) | ' ');
    for (int16_t row = static_cast<int16_t>(v.top - 1); row <= v.bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(v.left - 1); col <= v.right - 1; ++col)
            port::write_cell(col, row, blank);
    set_bios_cursor(Cursor{static_cast<int16_t>(v.left - 1), static_cast<int16_t>(v.top - 1)});
    port::screen_changed();
}

// The rectangle is in screen coordinates, whatever the viewport. buf must hold two bytes for each
// cell, character then attribute, row by row: 4000 bytes for 80 by 25. A refused rectangle gives 0
// and leaves buf untouched.
int16_t con_gettext(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    uint8_t* out = static_cast<uint8_t*>(buf);
    for (int16_t row = static_cast<int16_t>(top - 1); row <= bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(left - 1); col <= right - 1; ++col) {
            const uint16_t cell = port::read_cell(col, row);
            *out++ = static_cast<uint8_t>(cell & 0xFF);
            *out++ = static_cast<uint8_t>(cell >> 8);
        }
    return 1;
}

// Takes the layout con_gettext writes, so a saved rectangle of the same size can be put back.
// Attributes come from buf, not from the console's current one, and the cursor does not move.
int16_t con_puttext(int16_t left, int16_t top, int16_t right, int16_t bottom, const void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buf);
    for (int16_t row = static_cast<int16_t>(top - 1); row <= bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(left - 1); col <= right - 1; ++col) {
            port::write_cell(col, row, static_cast<uint16_t>(in[0] | (in[1] << 8)));
            in += 2;
        }
    port::screen_changed();
    return 1;
}

void con_getinfo(con_info* info) {
    const port::ConsoleView& v = port::console_view();
    const Cursor c = bios_cursor();
    const uint8_t rows_minus_one = peek8(BIOS_DATA, BDA_ROWS_MINUS_ONE);
    const uint16_t columns = peek16(BIOS_DATA, BDA_COLUMNS);
    info->view_left = static_cast<uint8_t>(v.left);
    info->view_top = static_cast<uint8_t>(v.top);
    info->view_right = static_cast<uint8_t>(v.right);
    info->view_bottom = static_cast<uint8_t>(v.bottom);
    info->attr = v.attr;
    info->normal_attr = v.normal_attr;
    info->video_mode = peek8(BIOS_DATA, BDA_VIDEO_MODE);
    // Adapters before the EGA leave the row count at 0.
    info->rows = static_cast<uint8_t>(rows_minus_one == 0 ? SCREEN_ROWS : rows_minus_one + 1);
    info->columns = static_cast<uint8_t>(columns == 0 ? SCREEN_COLUMNS : columns);
    // This undoes the sum in con_gotoxy: one of the 2 turns the 0-based column into a 1-based one,
    // the other makes the left edge count as 1. Column 14 with a left edge of 11 gives 5.
    info->cursor_x = static_cast<uint8_t>(c.column - v.left + 2);
    info->cursor_y = static_cast<uint8_t>(c.row - v.top + 2);
}

void con_cursor(int16_t type) {
    const uint8_t last = port::last_scan_line();
    switch (type) {
    case CON_CURSOR_HIDDEN:
        // Bit 5 of the start line (0x20) is what turns the cursor off.
        video_cursor_shape(0x20, 0);
        break;
    case CON_CURSOR_SOLID:
        video_cursor_shape(0, last);
        break;
    case CON_CURSOR_NORMAL:
        // The two lowest scan lines make the underline: a last line of 7 gives 6 to 7.
        video_cursor_shape(static_cast<uint8_t>(last - 1), last);
        break;
    default:
        break;
    }
}

void video_cursor_shape(uint8_t start, uint8_t end) {
    IntFrame r{};
    r.ax = 0x0100;
    r.cx = static_cast<uint16_t>((start << 8) | end);
    port::video_bios(r);
    port::screen_changed();
}

void video_set_mode(uint8_t mode) {
    IntFrame r{};
    // The mode widens to 16 bits with AH at 0, the BIOS function that sets a mode.
    r.ax = mode;
    port::video_bios(r);
    // A new mode starts the console afresh on the whole screen.
    port::ConsoleView& v = port::console_view();
    // Only the edges are reset; attr and normal_attr keep their values.
    v.left = v.top = 1;
    v.right = SCREEN_COLUMNS;
    v.bottom = SCREEN_ROWS;
    port::screen_changed();
}
