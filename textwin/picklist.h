#pragma once
// A multi-column pick list inside a Window: the items are shown a page at a
// time, row by row and left to right, and the user moves a highlight with
// the cursor keys, chooses with Enter or gives up with Esc.
//
// Page layout, worked out anew from the first item and the window:
// slot width cw = strlen(items[0]) + 1, ncols = inner width / cw, nrows =
// inner height; slot (c, r) starts at viewport column (c - 1) * cw + 2 of
// row r and shows item first + (r - 1) * ncols + (c - 1).
//
// Caller's limits: at least one item; strlen(items[0]) + 1 at most the inner
// width; every item as long as the first. pick_draw and pick_run do nothing
// (pick_run gives -1) when the list is empty or no slot fits the window.
//
// items and the strings are the caller's and are not copied; they are plain
// pointers because the real-mode build's data model makes them near.
#include <cstdint>

#include "textwin/window.h"

struct PickList {
    const char* const* items;  // ended by a null pointer
    int16_t first;             // item in the page's top-left slot
    int16_t current;           // highlighted item
    uint16_t hilite_attr;      // plain attribute byte: fg + 16 * bg
    int16_t col;               // page column of the highlight, 1-based
    int16_t row;               // page row of the highlight, 1-based
    int16_t count;             // items, counted at creation
};

// Highlight attribute on a monochrome display (black on light grey).
inline constexpr uint16_t PICK_MONO_HILITE_ATTR = 0x70;

// Cursor shapes: start line with bit 0x20 set hides the cursor; 11-12 is the
// normal underline that Esc puts back.
inline constexpr uint8_t PICK_CURSOR_OFF_START = 0x29;
inline constexpr uint8_t PICK_CURSOR_ON_START = 11;
inline constexpr uint8_t PICK_CURSOR_ON_END = 12;

// A new list on the heap at item 0, slot (1, 1); nothing in the kit frees it
// (heap_free it when done). hilite_attr is PICK_MONO_HILITE_ATTR when the
// video segment chosen by an earlier win_create is monochrome. Null when the
// record cannot be allocated.
PickList* pick_create(const char* const* items, int16_t bg, int16_t fg);
// Draws the page from first in the console's current attribute, then marks
// the highlight at (col, row). Slots past the last item are blanked (spaces
// as wide as the first item), so no item that scrolled away stays visible.
void pick_draw(PickList* list, Window* w);
// Draws the old highlight plain, moves it to slot (c, r) and sets current to
// the item shown there.
void pick_move(PickList* list, Window* w, int16_t c, int16_t r);
// Opens the window if needed, hides the cursor, draws the page and follows
// the keys (Home, Up, Left, Right, End, Down; keys typed ahead are thrown
// away before each wait). Enter: the current index, window left open and
// cursor off. Esc: window closed, cursor shape 11-12, -1.
int16_t pick_run(PickList* list, Window* w);

// For each string of the null-terminated array: con_puts it, then line feed
// and carriage return.
void print_lines(const char* const* lines);
