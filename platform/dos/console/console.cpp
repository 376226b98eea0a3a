// console.h on the BIOS: the console writes the cells of display page 0
// directly and moves the BIOS cursor, in a viewport of screen coordinates
// with a current attribute.
#include "platform/console.h"

#include "platform/dos/console/video.h"
#include "platform/dos/cpu/machine.h"

namespace {

using dosrt::video::Cursor;
namespace video = dosrt::video;

struct ConsoleState {
    int16_t left = 1, top = 1, right = video::COLUMNS, bottom = video::ROWS;
    uint8_t attr = 0x07;
    uint8_t normal_attr = 0x07;
};

ConsoleState state;

// The cursor, kept inside the viewport (output starts there even when
// something else moved the cursor outside it).
Cursor cursor_in_view() {
    Cursor c = video::cursor();
    if (c.column < state.left - 1) c.column = static_cast<int16_t>(state.left - 1);
    if (c.column > state.right - 1) c.column = static_cast<int16_t>(state.right - 1);
    if (c.row < state.top - 1) c.row = static_cast<int16_t>(state.top - 1);
    if (c.row > state.bottom - 1) c.row = static_cast<int16_t>(state.bottom - 1);
    return c;
}

void line_feed(Cursor& c) {
    if (c.row < state.bottom - 1)
        ++c.row;
    else
        video::scroll_up(static_cast<int16_t>(state.left - 1), static_cast<int16_t>(state.top - 1),
                         static_cast<int16_t>(state.right - 1), static_cast<int16_t>(state.bottom - 1), state.attr);
}

void put_byte(Cursor& c, char ch) {
    switch (ch) {
    case '\a':
        video::beep();
        break;
    case '\b':
        if (c.column > state.left - 1) --c.column;
        break;
    case '\n':
        line_feed(c);
        break;
    case '\r':
        c.column = static_cast<int16_t>(state.left - 1);
        break;
    default:
        video::write_cell(c.column, c.row, static_cast<uint16_t>((state.attr << 8) | static_cast<uint8_t>(ch)));
        if (++c.column > state.right - 1) {
            c.column = static_cast<int16_t>(state.left - 1);
            line_feed(c);
        }
        break;
    }
}

bool within_screen(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return left >= 1 && left <= right && right <= video::COLUMNS && top >= 1 && top <= bottom && bottom <= video::ROWS;
}

}  // namespace

void con_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!within_screen(left, top, right, bottom)) return;
    state.left = left;
    state.top = top;
    state.right = right;
    state.bottom = bottom;
    video::set_cursor(Cursor{static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1)});
}

void con_gotoxy(int16_t x, int16_t y) {
    if (x < 1 || y < 1 || x > state.right - state.left + 1 || y > state.bottom - state.top + 1) return;
    video::set_cursor(
        Cursor{static_cast<int16_t>(state.left - 1 + x - 1), static_cast<int16_t>(state.top - 1 + y - 1)});
}

void con_textattr(uint8_t attr) { state.attr = attr; }

void con_puts(const char* s) {
    if (s == nullptr) return;
    Cursor c = cursor_in_view();
    for (; *s != '\0'; ++s) put_byte(c, *s);
    video::set_cursor(c);
}

void con_putch(char ch) {
    Cursor c = cursor_in_view();
    put_byte(c, ch);
    video::set_cursor(c);
}

void con_clrscr() {
    uint16_t blank = static_cast<uint16_t>((state.attr << 8) | ' ');
    for (int16_t row = static_cast<int16_t>(state.top - 1); row <= state.bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(state.left - 1); col <= state.right - 1; ++col)
            video::write_cell(col, row, blank);
    video::set_cursor(Cursor{static_cast<int16_t>(state.left - 1), static_cast<int16_t>(state.top - 1)});
}

int16_t con_gettext(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    uint8_t* out = static_cast<uint8_t*>(buf);
    for (int16_t row = static_cast<int16_t>(top - 1); row <= bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(left - 1); col <= right - 1; ++col) {
            uint16_t cell = video::read_cell(col, row);
            *out++ = static_cast<uint8_t>(cell & 0xFF);
            *out++ = static_cast<uint8_t>(cell >> 8);
        }
    return 1;
}

int16_t con_puttext(int16_t left, int16_t top, int16_t right, int16_t bottom, const void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buf);
    for (int16_t row = static_cast<int16_t>(top - 1); row <= bottom - 1; ++row)
        for (int16_t col = static_cast<int16_t>(left - 1); col <= right - 1; ++col) {
            video::write_cell(col, row, static_cast<uint16_t>(in[0] | (in[1] << 8)));
            in += 2;
        }
    return 1;
}

void con_getinfo(con_info* info) {
    Cursor c = video::cursor();
    uint8_t rows_minus_one = peek8(0x0040, 0x84);
    uint16_t columns = peek16(0x0040, 0x4A);
    info->view_left = static_cast<uint8_t>(state.left);
    info->view_top = static_cast<uint8_t>(state.top);
    info->view_right = static_cast<uint8_t>(state.right);
    info->view_bottom = static_cast<uint8_t>(state.bottom);
    info->attr = state.attr;
    info->normal_attr = state.normal_attr;
    info->video_mode = video::mode();
    // Adapters before the EGA leave the row count at 0.
    info->rows = static_cast<uint8_t>(rows_minus_one == 0 ? video::ROWS : rows_minus_one + 1);
    info->columns = static_cast<uint8_t>(columns == 0 ? video::COLUMNS : columns);
    info->cursor_x = static_cast<uint8_t>(c.column - state.left + 2);
    info->cursor_y = static_cast<uint8_t>(c.row - state.top + 2);
}

void con_cursor(int16_t type) {
    uint8_t last = video::last_scan_line();
    switch (type) {
    case CON_CURSOR_HIDDEN:
        video_cursor_shape(0x20, 0);
        break;
    case CON_CURSOR_SOLID:
        video_cursor_shape(0, last);
        break;
    case CON_CURSOR_NORMAL:
        video_cursor_shape(static_cast<uint8_t>(last - 1), last);
        break;
    default:
        break;
    }
}

void video_cursor_shape(uint8_t start, uint8_t end) {
    IntFrame r = dosrt::regs();
    r.ax = 0x0100;
    r.cx = static_cast<uint16_t>((start << 8) | end);
    dosrt::intr(0x10, r);
}

void video_set_mode(uint8_t mode) {
    IntFrame r = dosrt::regs();
    r.ax = mode;
    dosrt::intr(0x10, r);
    // A new mode starts the console afresh on the whole screen.
    state.left = state.top = 1;
    state.right = video::COLUMNS;
    state.bottom = video::ROWS;
}
