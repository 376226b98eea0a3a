// console.h on the host: the text console works on the cells of display
// page 0 directly and moves the hardware cursor through the video BIOS
// (INT 10h), in a viewport of screen coordinates with a current attribute.
#include "platform/console.h"

#include "platform/host/bios/bios_data_area.h"
#include "platform/host/bios/video_bios.h"
#include "platform/host/machine/machine.h"

namespace {

using pc::Machine;
namespace video = pc::video;

struct Cursor {
    int column;  // 0-based screen coordinates
    int row;
};

Cursor bios_cursor() {
    IntFrame regs{};
    regs.ax = 0x0300;
    int_call(0x10, regs);
    return Cursor{regs.dx & 0xFF, regs.dx >> 8};
}

void set_bios_cursor(Cursor c) {
    IntFrame regs{};
    regs.ax = 0x0200;
    regs.dx = static_cast<uint16_t>((c.row << 8) | c.column);
    int_call(0x10, regs);
}

// The cursor, kept inside the viewport (output starts there even when
// something else moved the cursor outside it).
Cursor cursor_in_view(const pc::ConsoleState& s) {
    Cursor c = bios_cursor();
    if (c.column < s.left - 1) c.column = s.left - 1;
    if (c.column > s.right - 1) c.column = s.right - 1;
    if (c.row < s.top - 1) c.row = s.top - 1;
    if (c.row > s.bottom - 1) c.row = s.bottom - 1;
    return c;
}

void line_feed(Machine& m, const pc::ConsoleState& s, Cursor& c) {
    if (c.row < s.bottom - 1)
        ++c.row;
    else
        video::scroll_up(m, s.left - 1, s.top - 1, s.right - 1, s.bottom - 1, s.attr);
}

void put_byte(Machine& m, const pc::ConsoleState& s, Cursor& c, char ch) {
    switch (ch) {
    case '\a':
        video::beep(m);
        break;
    case '\b':
        if (c.column > s.left - 1) --c.column;
        break;
    case '\n':
        line_feed(m, s, c);
        break;
    case '\r':
        c.column = s.left - 1;
        break;
    default:
        video::write_cell(m, c.column, c.row, static_cast<uint16_t>((s.attr << 8) | static_cast<uint8_t>(ch)));
        if (++c.column > s.right - 1) {
            c.column = s.left - 1;
            line_feed(m, s, c);
        }
        break;
    }
}

void write_text(const char* s, bool one_byte) {
    Machine& m = pc::machine();
    const pc::ConsoleState& state = m.console();
    Cursor c = cursor_in_view(state);
    if (one_byte) {
        put_byte(m, state, c, *s);
    } else {
        for (; *s; ++s) put_byte(m, state, c, *s);
    }
    set_bios_cursor(c);
    m.refresh_frontend();
}

bool within_screen(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return left >= 1 && left <= right && right <= video::kColumns && top >= 1 && top <= bottom &&
           bottom <= video::kRows;
}

}  // namespace

void con_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!within_screen(left, top, right, bottom)) return;
    pc::ConsoleState& s = pc::machine().console();
    s.left = static_cast<uint8_t>(left);
    s.top = static_cast<uint8_t>(top);
    s.right = static_cast<uint8_t>(right);
    s.bottom = static_cast<uint8_t>(bottom);
    set_bios_cursor(Cursor{left - 1, top - 1});
}

void con_gotoxy(int16_t x, int16_t y) {
    const pc::ConsoleState& s = pc::machine().console();
    if (x < 1 || y < 1 || x > s.right - s.left + 1 || y > s.bottom - s.top + 1) return;
    set_bios_cursor(Cursor{s.left - 1 + x - 1, s.top - 1 + y - 1});
}

void con_textattr(uint8_t attr) { pc::machine().console().attr = attr; }

void con_puts(const char* s) {
    if (s) write_text(s, false);
}

void con_putch(char c) { write_text(&c, true); }

void con_clrscr() {
    Machine& m = pc::machine();
    const pc::ConsoleState& s = m.console();
    video::fill(m, s.left - 1, s.top - 1, s.right - 1, s.bottom - 1, static_cast<uint16_t>((s.attr << 8) | ' '));
    set_bios_cursor(Cursor{s.left - 1, s.top - 1});
    m.refresh_frontend();
}

int16_t con_gettext(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    Machine& m = pc::machine();
    auto* out = static_cast<uint8_t*>(buf);
    for (int row = top - 1; row <= bottom - 1; ++row)
        for (int col = left - 1; col <= right - 1; ++col) {
            const uint16_t cell = video::read_cell(m, col, row);
            *out++ = static_cast<uint8_t>(cell & 0xFF);
            *out++ = static_cast<uint8_t>(cell >> 8);
        }
    return 1;
}

int16_t con_puttext(int16_t left, int16_t top, int16_t right, int16_t bottom, const void* buf) {
    if (!within_screen(left, top, right, bottom)) return 0;
    Machine& m = pc::machine();
    const auto* in = static_cast<const uint8_t*>(buf);
    for (int row = top - 1; row <= bottom - 1; ++row)
        for (int col = left - 1; col <= right - 1; ++col) {
            video::write_cell(m, col, row, static_cast<uint16_t>(in[0] | (in[1] << 8)));
            in += 2;
        }
    m.refresh_frontend();
    return 1;
}

void con_getinfo(con_info* info) {
    Machine& m = pc::machine();
    const pc::ConsoleState& s = m.console();
    const Cursor c = bios_cursor();
    info->view_left = s.left;
    info->view_top = s.top;
    info->view_right = s.right;
    info->view_bottom = s.bottom;
    info->attr = s.attr;
    info->normal_attr = s.normal_attr;
    info->video_mode = m.bda8(pc::bda::kVideoMode);
    info->rows = static_cast<uint8_t>(m.bda8(pc::bda::kRowsMinusOne) + 1);
    info->columns = static_cast<uint8_t>(m.bda16(pc::bda::kColumns));
    info->cursor_x = static_cast<uint8_t>(c.column - s.left + 2);
    info->cursor_y = static_cast<uint8_t>(c.row - s.top + 2);
}

void con_cursor(int16_t type) {
    const uint8_t last = pc::video::last_scan_line(pc::machine());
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
    IntFrame regs{};
    regs.ax = 0x0100;
    regs.cx = static_cast<uint16_t>((start << 8) | end);
    int_call(0x10, regs);
    pc::machine().refresh_frontend();
}

void video_set_mode(uint8_t mode) {
    IntFrame regs{};
    regs.ax = mode;
    int_call(0x10, regs);
    // A new mode starts the console afresh on the whole screen.
    pc::ConsoleState& s = pc::machine().console();
    s.left = s.top = 1;
    s.right = pc::video::kColumns;
    s.bottom = pc::video::kRows;
    pc::machine().refresh_frontend();
}
