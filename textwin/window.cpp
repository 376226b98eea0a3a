/*
 * Puts framed text windows on the screen and takes them off again. win_create fills in a record
 * without drawing; win_open saves the cells underneath, sets the console to the inner area and
 * draws the frame; win_close reverses this from the saved buffer and console state. The WIN_OPEN
 * flag goes with an owned buffer and guards against opening or closing twice. Overlapping windows
 * must be closed in reverse order of opening, since each puts back what it found.
 */
#include "textwin/window.h"

#include <cstring>

#include "platform/heap.h"
#include "textwin/screen.h"

// Indexed by style number. The zero side edges of style 0 tell win_draw_frame to draw nothing. The
// last field stays 0 here; win_create sets the attribute in the window's own copy.
const FrameStyle style_table[WIN_STYLE_COUNT] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3, 0},
    {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA, 0},
    {0xD6, 0xD3, 0xB7, 0xBD, 0xC4, 0xC4, 0xBA, 0xBA, 0},
    {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3, 0},
};

namespace {

struct Rect {
    int16_t left, top, right, bottom;
};

// The shadow fits when it ends left of column 80.
bool shadow_fits(const Window* w) { return w->right + 3 < SCREEN_COLUMNS; }

// Worked out afresh for saving and for restoring, so the corners must not change while the window
// is open, or the buffer would be laid out for another rectangle. Corners 10,12,72,14 give
// 9,11,75,16.
Rect saved_rect(const Window* w) {
    if (shadow_fits(w)) {
        return {static_cast<int16_t>(w->left - 1), static_cast<int16_t>(w->top - 1), static_cast<int16_t>(w->right + 3),
                static_cast<int16_t>(w->bottom + 2)};
    }
    return {static_cast<int16_t>(w->left - 1), static_cast<int16_t>(w->top - 1), static_cast<int16_t>(w->right + 1),
            static_cast<int16_t>(w->bottom + 1)};
}

uint8_t low_byte(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }

// The darkened attribute of a shadow cell: its foreground on black, or, for
// a cell without foreground, bits 4-7 moved down into the foreground.
uint8_t shade_attr(uint8_t attr) {
    const uint8_t fg = attr & 0x0F;
    return fg != 0 ? fg : static_cast<uint8_t>(attr >> 4);
}

// Shading a cell again changes nothing, as the result has no bits above the foreground: 0x70
// becomes 0x07 and stays 0x07.
void shade_cell(int16_t column, int16_t row) {
    const uint16_t cell = screen_get_cell(column, row);
    const uint8_t attr = static_cast<uint8_t>(cell >> 8);
    screen_put_cell(low_byte(cell), column, row, static_cast<uint16_t>(shade_attr(attr) << 8));
}

}  // namespace

// Returns null for a bad style or when memory is short. The caller ends the record with
// win_destroy and must keep the title string alive, as only its pointer is stored.
Window* win_create(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style, int16_t frame_attr,
                   const char* title, int16_t title_attr, int16_t bg, int16_t fg) {
    if (style < 0 || style >= WIN_STYLE_COUNT) return nullptr;
    auto* w = static_cast<Window*>(heap_alloc(sizeof(Window)));
    if (w == nullptr) return nullptr;
    std::memset(w, 0, sizeof(Window));
    w->left = left;
    w->top = top;
    w->right = right;
    w->bottom = bottom;
    w->frame = style_table[style];
    w->frame.attr = static_cast<uint16_t>(frame_attr);
    w->saved = nullptr;
    w->title = title;
    w->title_attr = static_cast<uint16_t>(title_attr);
    w->flags = 0;
    w->text_attr = static_cast<uint16_t>(fg + 16 * bg);
    screen_choose_segment();
    // Must follow screen_choose_segment, since the segment may still be unset before it.
    // screen_put_cell does not adapt attributes, so they are replaced here.
    if (video_segment == VIDEO_SEG_MONO) {
        w->frame.attr = WIN_MONO_FRAME_ATTR;
        w->title_attr = WIN_MONO_TITLE_ATTR;
        w->text_attr = WIN_MONO_TEXT_ATTR;
    }
    return w;
}

// Sized for the rectangle with shadow, two bytes a cell: corners 10,12,72,14 give 6 * 67 * 2 =
// 804. Without a shadow less of the buffer is used.
uint16_t win_saved_size(const Window* w) {
    return static_cast<uint16_t>((w->bottom - w->top + 4) * (w->right - w->left + 5) * 2);
}

void win_open(Window* w) {
    if (w == nullptr || (w->flags & WIN_OPEN) != 0) return;
    const uint16_t size = win_saved_size(w);
    w->saved = static_cast<uint8_t*>(heap_alloc(size));
    if (w->saved == nullptr) {
        con_puts(WIN_MSG_NO_BUFFER);
        return;
    }
    // A refused save leaves the buffer as it is; keep that defined.
    std::memset(w->saved, 0, size);
    // The save has to come before anything is drawn, and the console state must be read before
    // attribute and viewport change. Both of those must be set before the clear, which fills just
    // the viewport in the current attribute.
    win_save(w);
    con_getinfo(&w->prev_info);
    con_textattr(low_byte(w->text_attr));
    win_viewport(w);
    con_clrscr();
    win_draw_frame(w);
    w->flags |= WIN_OPEN;
}

// Call it after win_open: a shadow drawn earlier would be saved as part of the background and come
// back on closing.
void win_shadow(Window* w) {
    if (w == nullptr || !shadow_fits(w)) return;
    const int16_t shadow_row = static_cast<int16_t>(w->bottom + 2);
    for (int16_t c = static_cast<int16_t>(w->left + 1); c <= w->right + 3; ++c) shade_cell(c, shadow_row);
    for (int16_t r = w->top; r <= w->bottom + 1; ++r) {
        shade_cell(static_cast<int16_t>(w->right + 2), r);
        shade_cell(static_cast<int16_t>(w->right + 3), r);
    }
}

void win_close(Window* w) {
    if (w == nullptr || (w->flags & WIN_OPEN) == 0) return;
    // Runs while the window's viewport is still set, so a failure message appears inside the
    // window.
    win_restore(w);
    heap_free(w->saved);
    w->saved = nullptr;
    w->flags = static_cast<uint16_t>(w->flags & ~WIN_OPEN);
    con_textattr(w->prev_info.attr);
    // The saved cursor position is not used; setting the viewport leaves the cursor at its top
    // left.
    con_window(w->prev_info.view_left, w->prev_info.view_top, w->prev_info.view_right, w->prev_info.view_bottom);
}

void win_destroy(Window* w) {
    if (w == nullptr) return;
    if ((w->flags & WIN_OPEN) != 0) win_close(w);
    heap_free(w);
}

void win_draw_frame(Window* w) {
    if (w == nullptr) return;
    const FrameStyle& f = w->frame;
    if (f.left_edge == 0 && f.right_edge == 0) return;
    const int16_t above = static_cast<int16_t>(w->top - 1);
    const int16_t below = static_cast<int16_t>(w->bottom + 1);
    const int16_t before = static_cast<int16_t>(w->left - 1);
    const int16_t after = static_cast<int16_t>(w->right + 1);
    for (int16_t c = w->left; c <= w->right; ++c) {
        screen_put_cell(low_byte(f.top_edge), c, above, f.attr);
        screen_put_cell(low_byte(f.bottom_edge), c, below, f.attr);
    }
    // Drawn after the top edge to replace part of it. Corners 10 and 72 with 17 characters give 65
    // >> 1 = 32 as first column.
    if (w->title != nullptr) {
        const auto n = static_cast<int16_t>(std::strlen(w->title));
        // Centred with a logical shift of the 16-bit difference.
        const auto start = static_cast<int16_t>(static_cast<uint16_t>(w->left + w->right - n) >> 1);
        for (int16_t i = 0; i < n; ++i) {
            screen_put_cell(static_cast<uint8_t>(w->title[i]), static_cast<int16_t>(start + i), above, w->title_attr);
        }
    }
    for (int16_t r = w->top; r <= w->bottom; ++r) {
        screen_put_cell(low_byte(f.left_edge), before, r, f.attr);
        screen_put_cell(low_byte(f.right_edge), after, r, f.attr);
    }
    screen_put_cell(low_byte(f.top_left), before, above, f.attr);
    screen_put_cell(low_byte(f.bottom_left), before, below, f.attr);
    screen_put_cell(low_byte(f.top_right), after, above, f.attr);
    screen_put_cell(low_byte(f.bottom_right), after, below, f.attr);
}

void win_save(Window* w) {
    if (w == nullptr || w->saved == nullptr) return;
    const Rect r = saved_rect(w);
    if (con_gettext(r.left, r.top, r.right, r.bottom, w->saved) == 0) con_puts(WIN_MSG_SAVE_FAILED);
}

void win_restore(Window* w) {
    if (w == nullptr || w->saved == nullptr) return;
    const Rect r = saved_rect(w);
    if (con_puttext(r.left, r.top, r.right, r.bottom, w->saved) == 0) con_puts(WIN_MSG_RESTORE_FAILED);
}

// The frame lies outside this area, so console output and clearing cannot touch it.
void win_viewport(Window* w) {
    if (w == nullptr) return;
    con_window(w->left, w->top, w->right, w->bottom);
}
