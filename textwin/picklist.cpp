#include "textwin/picklist.h"

#include <cstring>

#include "platform/common/console/kbd_fresh.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "textwin/screen.h"

namespace {

struct Page {
    int16_t cw;     // slot width
    int16_t ncols;  // slots per row
    int16_t nrows;  // rows per page
};

// False when the list is empty or not one slot fits the window.
bool page_of(const PickList* list, const Window* w, Page& page) {
    // The count is tested before items[0] is read, since an empty list has only the null pointer
    // there. The added 1 also keeps the slot width from being zero in the division below.
    if (list == nullptr || w == nullptr || list->count < 1) return false;
    page.cw = static_cast<int16_t>(std::strlen(list->items[0]) + 1);
    page.ncols = static_cast<int16_t>((w->right - w->left + 1) / page.cw);
    page.nrows = static_cast<int16_t>(w->bottom - w->top + 1);
    return page.ncols >= 1 && page.nrows >= 1;
}

void goto_slot(const Page& page, int16_t c, int16_t r) { con_gotoxy(static_cast<int16_t>((c - 1) * page.cw + 2), r); }

uint8_t attr_byte(uint16_t attr) { return static_cast<uint8_t>(attr & 0xFF); }

void blank_slot(const Page& page) {
    for (int16_t i = 1; i < page.cw; ++i) con_putch(' ');
}

// The old slot is repainted from col, row and current before these change. The slot (c, r) must
// hold an item.
void move_to(PickList* list, const Window* w, const Page& page, int16_t c, int16_t r) {
    con_textattr(attr_byte(w->text_attr));
    goto_slot(page, list->col, list->row);
    con_puts(list->items[list->current]);
    list->col = c;
    list->row = r;
    list->current = static_cast<int16_t>(list->first + (r - 1) * page.ncols + c - 1);
    con_textattr(attr_byte(list->hilite_attr));
    goto_slot(page, c, r);
    con_puts(list->items[list->current]);
    con_textattr(attr_byte(w->text_attr));
}

void draw(PickList* list, const Window* w, const Page& page) {
    int16_t next = list->first;
    for (int16_t r = 1; r <= page.nrows; ++r) {
        for (int16_t c = 1; c <= page.ncols; ++c) {
            goto_slot(page, c, r);
            if (next < list->count) {
                con_puts(list->items[next]);
                ++next;
            } else {
                blank_slot(page);
            }
        }
    }
    // Moving to the same slot recomputes current from the new first. The item of the old current
    // is printed there for a moment and then covered by the right one, which works because all
    // items have the same length.
    move_to(list, w, page, list->col, list->row);
}

}  // namespace

PickList* pick_create(const char* const* items, int16_t bg, int16_t fg) {
    auto* list = static_cast<PickList*>(heap_alloc(sizeof(PickList)));
    if (list == nullptr) return nullptr;
    // A null array counts as empty: the list is still created, and page_of then refuses it.
    int16_t count = 0;
    while (items != nullptr && items[count] != nullptr) ++count;
    list->items = items;
    list->first = 0;
    list->current = 0;
    list->hilite_attr = static_cast<uint16_t>(fg + 16 * bg);
    if (video_segment == VIDEO_SEG_MONO) list->hilite_attr = PICK_MONO_HILITE_ATTR;
    list->col = 1;
    list->row = 1;
    list->count = count;
    return list;
}

void pick_draw(PickList* list, Window* w) {
    Page page{};
    if (page_of(list, w, page)) draw(list, w, page);
}

void pick_move(PickList* list, Window* w, int16_t c, int16_t r) {
    Page page{};
    if (page_of(list, w, page)) move_to(list, w, page, c, r);
}

int16_t pick_run(PickList* list, Window* w) {
    Page page{};
    if (!page_of(list, w, page)) return -1;
    const int16_t last = static_cast<int16_t>(list->count - 1);
    const auto last_col = static_cast<int16_t>(last % page.ncols + 1);
    auto last_row = static_cast<int16_t>(last / page.ncols + 1);
    win_open(w);
    video_cursor_shape(PICK_CURSOR_OFF_START, 0);
    if (last_row > page.nrows) last_row = page.nrows;
    draw(list, w, page);
    // The page's bottom row, counted in items, for End and Down.
    const auto above_bottom = static_cast<int16_t>(page.ncols * (page.nrows - 1));
    const auto per_page = static_cast<int16_t>(page.ncols * page.nrows);
    for (;;) {
        const uint16_t key = kbd_fresh_key();
        switch (key) {
        case KEY_ESC:
            win_close(w);
            video_cursor_shape(PICK_CURSOR_ON_START, PICK_CURSOR_ON_END);
            return -1;
        case KEY_ENTER:
            return list->current;
        case KEY_HOME:
            list->first = 0;
            draw(list, w, page);
            move_to(list, w, page, 1, 1);
            break;
        case KEY_UP:
            if (list->row > 1) {
                move_to(list, w, page, list->col, static_cast<int16_t>(list->row - 1));
            } else if (list->first > 0) {
                list->first = static_cast<int16_t>(list->first - page.ncols);
                draw(list, w, page);
            }
            break;
        case KEY_LEFT:
            if (list->col > 1) move_to(list, w, page, static_cast<int16_t>(list->col - 1), list->row);
            break;
        case KEY_RIGHT:
            if (list->count - list->current > 1 && list->col < page.ncols) {
                move_to(list, w, page, static_cast<int16_t>(list->col + 1), list->row);
            }
            break;
        case KEY_END:
            if (list->count - list->first > above_bottom) {
                list->first = static_cast<int16_t>(list->count - above_bottom - last_col);
                // The new page marks its highlight where the last item
                // stands: the old slot may lie past the last item there.
                list->col = last_col;
                list->row = last_row;
                draw(list, w, page);
            }
            move_to(list, w, page, last_col, last_row);
            break;
        case KEY_DOWN:
            if (list->row < last_row && list->row < page.nrows && list->current < list->count - page.ncols) {
                move_to(list, w, page, list->col, static_cast<int16_t>(list->row + 1));
            } else if (list->row == page.nrows && list->count - list->first > per_page) {
                if (list->count - list->current <= page.ncols) {
                    // A page of one row has no row to step into: the
                    // scroll would put the highlight past the last item.
                    if (list->row == 1) break;
                    move_to(list, w, page, list->col, static_cast<int16_t>(list->row - 1));
                }
                list->first = static_cast<int16_t>(list->first + page.ncols);
                draw(list, w, page);
            }
            break;
        default:
            break;
        }
    }
}

void print_lines(const char* const* lines) {
    if (lines == nullptr) return;
    for (const char* const* p = lines; *p != nullptr; ++p) {
        con_puts(*p);
        // The line feed keeps the column, so the carriage return is needed to start the next
        // string at the left edge.
        con_putch(10);
        con_putch(13);
    }
}
