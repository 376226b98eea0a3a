/*
 * Builds the escape sequences that bring a terminal from one frame to the next, and those that
 * take it over and give it back. render_frame finds runs of changed cells in each row, moves to
 * each run and draws it cell by cell, carrying the pen along so that a style is sent only when it
 * must change. No state is kept between calls, so the caller has to pass the frame the terminal
 * really shows.
 */
#include "platform/host/frontend/terminal/render.h"

#include <algorithm>
#include <optional>

#include "platform/host/frontend/terminal/cell_style.h"
#include "platform/host/frontend/terminal/cp437.h"

namespace pc::term {
namespace {

// Unchanged cells between two changes that are cheaper to draw again than
// to jump over with a cursor move.
constexpr int kMaxGap = 3;

void append_number(std::string& out, int n) { out += std::to_string(n); }

// Takes 0-based positions, while the terminal counts from 1. A missing column means the first one,
// so column 0, row 4 gives ESC [ 5 H.
void move_to(std::string& out, int column, int row) {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column > 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

// The SGR parameters that take the terminal's pen from `from` (nullopt:
// unknown) to `to`.
void set_style(std::string& out, const std::optional<CellStyle>& from, const CellStyle& to) {
    // Leaving here keeps the parameter list below from being empty, which the terminal would take
    // as a full reset.
    if (from && *from == to) return;
    std::string params;
    auto add = [&params](int p) {
        if (!params.empty()) params += ';';
        params += std::to_string(p);
    };
    // An unknown pen starts from a reset.
    const CellStyle base = from.value_or(CellStyle{});
    if (!from) add(0);
    if (to.bold != base.bold) add(to.bold ? 1 : 22);
    if (to.underline != base.underline) add(to.underline ? 4 : 24);
    if (to.blink != base.blink) add(to.blink ? 5 : 25);
    if (to.reverse != base.reverse) add(to.reverse ? 7 : 27);
    // On the colour adapter, attribute 0x1E has foreground 11 and background 4 as ANSI indexes,
    // which give 93 and 44.
    if (to.fg != base.fg) add(to.fg < 0 ? 39 : to.fg < 8 ? 30 + to.fg : 90 + to.fg - 8);
    if (to.bg != base.bg) add(to.bg < 0 ? 49 : 40 + (to.bg & 7));
    out += "\x1b[";
    out += params;
    out += 'm';
}

bool is_blank_char(uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

bool row_shows_anything(const Frame& f, int row, bool mono) {
    for (int column = 0; column < kColumns; ++column) {
        const uint16_t cell = f.cells[static_cast<std::size_t>(row * kColumns + column)];
        const CellStyle style = style_of(static_cast<uint8_t>(cell >> 8), mono);
        if (style.invisible) continue;
        // Both the default background (-1) and black (0) count as showing nothing.
        if (!is_blank_char(static_cast<uint8_t>(cell)) || style.reverse || style.underline || style.bg > 0) return true;
    }
    return false;
}

void draw_cell(std::string& out, std::optional<CellStyle>& pen, uint16_t cell, bool mono) {
    CellStyle style = style_of(static_cast<uint8_t>(cell >> 8), mono);
    uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
    if (style.invisible) {
        style = CellStyle{};
        ch = 0x20;
    }
    // A blank shows only its background: skip pen changes that only touch the glyph.
    if (is_blank_char(ch) && pen && pen->bg == style.bg && pen->reverse == style.reverse && !pen->underline &&
        !style.underline) {
        // The pen is left as it is, since no style was sent; the next visible glyph still compares
        // against the terminal's real state.
        out += ' ';
        return;
    }
    set_style(out, pen, style);
    pen = style;
    append_utf8(out, cp437_to_unicode(ch));
}

void set_cursor_shape(std::string& out, CursorShape shape, CursorControl control) {
    if (shape == CursorShape::hidden) {
        out += "\x1b[?25l";
        return;
    }
    out += "\x1b[?25h";
    if (control == CursorControl::linux_console)
        out += shape == CursorShape::block ? "\x1b[?6c" : "\x1b[?2c";
    else
        out += shape == CursorShape::block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as on a PC
}

}  // namespace

CursorShape cursor_shape_of(bool visible, uint8_t start, uint8_t end) {
    if (!visible) return CursorShape::hidden;
    if (end < start) return CursorShape::block;  // wraps around the cell
    return start * 2 <= end ? CursorShape::block : CursorShape::underline;
}

void render_frame(const Frame* before, const Frame& after, const RenderOptions& options, std::string& out) {
    // Unknown at the start of each call, so the first cell drawn sends a reset and its whole
    // style.
    std::optional<CellStyle> pen;
    bool drew = false;
    for (int row = 0; row < kRows; ++row) {
        const uint16_t* now = &after.cells[static_cast<std::size_t>(row * kColumns)];
        const uint16_t* was = before ? &before->cells[static_cast<std::size_t>(row * kColumns)] : nullptr;
        int column = 0;
        while (column < kColumns) {
            if (was && was[column] == now[column]) {
                ++column;
                continue;
            }
            // A run of changes, joined across short stretches of unchanged cells.
            int end = column + 1;
            int last_change = column;
            while (end < kColumns && (!was || end - last_change <= kMaxGap)) {
                if (!was || was[end] != now[end]) last_change = end;
                ++end;
            }
            // Drops the unchanged cells scanned after the last change. With no earlier frame each
            // cell counts as changed, so the run is the whole row.
            end = last_change + 1;
            move_to(out, column, row);
            for (int c = column; c < end; ++c) draw_cell(out, pen, now[c], options.mono);
            drew = true;
            column = end;
        }
    }
    const bool shape_changed = !before || before->cursor != after.cursor;
    if (shape_changed) set_cursor_shape(out, after.cursor, options.cursor_control);
    const bool moved =
        !before || before->cursor_column != after.cursor_column || before->cursor_row != after.cursor_row;
    // Drawing leaves the terminal's cursor after the last cell, so it must be put back even when
    // the PC's cursor did not move. A hidden cursor is not placed; showing it again changes the
    // shape and so places it.
    if (after.cursor != CursorShape::hidden && (drew || moved || shape_changed))
        move_to(out, after.cursor_column, after.cursor_row);
}

std::string setup_sequence(int terminal_rows) {
    std::string out = "\x1b[0m";
    // Newlines scroll only from the bottom row, hence the move first. With 24 rows, 24 newlines
    // push out the old content; a count below 1 is taken as 1.
    move_to(out, 0, std::max(terminal_rows, 1) - 1);
    out.append(static_cast<std::size_t>(std::max(terminal_rows, 1)), '\n');
    out += "\x1b[?7l\x1b[H\x1b[2J";
    return out;
}

std::string restore_sequence(const Frame& last, const RenderOptions& options) {
    int last_shown = -1;  // the last row that shows text or a background colour
    for (int row = kRows - 1; row >= 0 && last_shown < 0; --row)
        if (row_shows_anything(last, row, options.mono)) last_shown = row;
    std::string out = "\x1b[0m\x1b[?7h\x1b[?25h";
    out += options.cursor_control == CursorControl::linux_console ? "\x1b[?0c" : "\x1b[0 q";
    if (last_shown < last.cursor_row) {
        // The cursor's row and all below are blank: the prompt goes there, as on DOS.
        move_to(out, 0, last.cursor_row);
    } else {
        // Reached only when some row at or below the cursor's shows something. The newline, unlike
        // a cursor move, also scrolls when that row is the terminal's last.
        move_to(out, 0, last_shown);
        out += "\r\n";
    }
    return out;
}

}  // namespace pc::term
