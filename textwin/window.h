#pragma once
// Framed, optionally titled text windows with a drop shadow. Opening a
// window saves the screen beneath it (frame and shadow included), makes its
// inner area the console viewport in its own text attribute, clears it and
// draws frame and title; closing puts the saved cells back and returns the
// console to the viewport and attribute it had before. Windows nest when
// they are closed in the reverse order of opening.
//
// Coordinates are screen coordinates of the inner area; the frame lies one
// cell outside it. The shadow is the frame's outline moved two columns right
// and one row down: columns right+2 and right+3 of rows top..bottom+1, and
// row bottom+2 from column left+1 to right+3.
//
// Caller's limits: left >= 2, top >= 2, right <= 79, bottom <= 24, and
// bottom <= 23 whenever right <= 76; a title at most right - left characters.
//
// Pointers to the program's own data (title, saved) are plain pointers: the
// real-mode build uses a small data model in which they are near.
#include <cstdint>

#include "platform/console.h"

// Frame characters (code page 437 code in the low byte, 0 in the high byte)
// and the frame attribute word.
struct FrameStyle {
    uint16_t top_left;
    uint16_t bottom_left;
    uint16_t top_right;
    uint16_t bottom_right;
    uint16_t top_edge;
    uint16_t bottom_edge;
    uint16_t left_edge;
    uint16_t right_edge;
    uint16_t attr;
};

inline constexpr int16_t WIN_STYLE_NONE = 0;  // no frame, no title
inline constexpr int16_t WIN_STYLE_SINGLE = 1;
inline constexpr int16_t WIN_STYLE_DOUBLE = 2;
inline constexpr int16_t WIN_STYLE_DOUBLE_SIDES = 3;  // single top and bottom
inline constexpr int16_t WIN_STYLE_DOUBLE_TOPS = 4;   // single sides
inline constexpr int16_t WIN_STYLE_COUNT = 5;

// Indexed by style number; attr is 0 in every entry (win_create sets it).
extern const FrameStyle style_table[WIN_STYLE_COUNT];

inline constexpr uint16_t WIN_OPEN = 0x0001;  // flags bit 0

// Attributes every window gets on a monochrome display.
inline constexpr uint16_t WIN_MONO_FRAME_ATTR = 0x0700;
inline constexpr uint16_t WIN_MONO_TITLE_ATTR = 0x7000;
inline constexpr uint16_t WIN_MONO_TEXT_ATTR = 0x0F;

inline constexpr const char* WIN_MSG_NO_BUFFER = "No space for buffer !";
inline constexpr const char* WIN_MSG_SAVE_FAILED = "Fail to save text";
inline constexpr const char* WIN_MSG_RESTORE_FAILED = "Fail to restore text";

struct Window {
    int16_t left;  // inner area, screen coordinates
    int16_t top;
    int16_t right;
    int16_t bottom;
    FrameStyle frame;
    uint8_t* saved;       // screen beneath while open (heap), else null
    const char* title;    // caller's string, not copied; null for none
    uint16_t title_attr;  // attribute word
    uint16_t flags;       // WIN_OPEN while open
    uint16_t text_attr;   // plain attribute byte: fg + 16 * bg
    con_info prev_info;   // console state captured by win_open
};

// A new closed window on the heap; draws nothing. The first call chooses
// video_segment; on a monochrome display the frame, title and text
// attributes become WIN_MONO_*. Null when the record cannot be allocated or
// style is not 0-4.
Window* win_create(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style, int16_t frame_attr,
                   const char* title, int16_t title_attr, int16_t bg, int16_t fg);
// Saves the screen beneath, captures the console state, makes the inner area
// the viewport in text_attr, clears it and draws the frame. Nothing if open.
// Without memory for the buffer it writes WIN_MSG_NO_BUFFER at the console
// cursor and the window stays closed.
void win_open(Window* w);
// Darkens the shadow cells (whether or not the window is open): a cell with
// a foreground keeps it on black; a cell with foreground 0 gets bits 4-7 of
// its attribute as foreground on black (so 0x70 -> 0x07, and a blinking
// 0x80 -> 0x08). No shadow at all when right + 3 >= 80.
void win_shadow(Window* w);
// Puts the screen back, frees the buffer, restores the console attribute and
// viewport captured at opening (cursor at the viewport's top left). Nothing
// if closed.
void win_close(Window* w);
// win_close if open, then frees the record. Null is ignored.
void win_destroy(Window* w);

// Steps of the above, each callable alone.
// Frame edges, title (centred over the top edge in title_attr) and corners.
// Nothing at all, not even the title, when both side edges are 0.
void win_draw_frame(Window* w);
// Copy the saved rectangle to / from saved: the wide rectangle (left-1,
// top-1)-(right+3, bottom+2) when the shadow fits (right + 3 < 80), else the
// frame rectangle (left-1, top-1)-(right+1, bottom+1). A console refusal
// writes WIN_MSG_SAVE_FAILED / WIN_MSG_RESTORE_FAILED and goes on. Nothing
// happens while the window holds no buffer (closed).
void win_save(Window* w);
void win_restore(Window* w);
// Bytes of the saved buffer: always the size of the wide rectangle.
uint16_t win_saved_size(const Window* w);
// The inner area becomes the console viewport.
void win_viewport(Window* w);
