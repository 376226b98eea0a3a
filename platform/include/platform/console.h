#pragma once
// Text console and keyboard services of the PC: one 80x25 text screen, one
// hardware cursor, one key queue. Console output works in a viewport (at
// first the whole screen) and a current attribute. Coordinates are 1-based.
#include <cstdint>

// The console's state, unsigned bytes in this order. View corners are screen
// coordinates; the cursor is relative to the viewport.
struct con_info {
    uint8_t view_left;
    uint8_t view_top;
    uint8_t view_right;
    uint8_t view_bottom;
    uint8_t attr;
    uint8_t normal_attr;
    uint8_t video_mode;
    uint8_t rows;
    uint8_t columns;
    uint8_t cursor_x;
    uint8_t cursor_y;
};

// Sets the viewport (screen coordinates) and puts the cursor at its top
// left; ignored unless 1 <= left <= right <= columns and 1 <= top <= bottom
// <= rows.
void con_window(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Moves the cursor within the viewport; ignored outside it.
void con_gotoxy(int16_t x, int16_t y);
void con_textattr(uint8_t attr);
// Write at the cursor in the current attribute. "\a" beeps, backspace steps
// left within the viewport, "\n" goes one row down in the same column, "\r"
// to the left edge; other bytes print and move the cursor right, past the
// right edge to the start of the next row; below the bottom the viewport
// scrolls up and the new row is blank in the current attribute.
void con_puts(const char* s);
void con_putch(char c);
// Blanks the viewport in the current attribute; cursor to its top left.
void con_clrscr();
// Copy a screen rectangle to / from buf: rows top down, cells left to right,
// each a character byte then an attribute byte. 1 when copied, 0 (nothing
// copied) when the rectangle is not within the screen.
int16_t con_gettext(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buf);
int16_t con_puttext(int16_t left, int16_t top, int16_t right, int16_t bottom, const void* buf);
void con_getinfo(con_info* info);

inline constexpr int16_t CON_CURSOR_HIDDEN = 0;
inline constexpr int16_t CON_CURSOR_SOLID = 1;
inline constexpr int16_t CON_CURSOR_NORMAL = 2;
void con_cursor(int16_t type);
// Cursor scan lines, 0 = cell top. A start with bit 0x20 set, or below the
// cell, hides the cursor.
void video_cursor_shape(uint8_t start, uint8_t end);
// Mode 3: 80x25 colour text, screen cleared, cursor home.
void video_set_mode(uint8_t mode);

// Waits for a key, no echo, and gives its character; a key without one gives
// 0 and the next call its scan code.
int16_t kbd_getch();
// Nonzero while a key waits.
int16_t kbd_hit();
inline constexpr int16_t KBD_WAIT = 0;
inline constexpr int16_t KBD_PEEK = 1;
// KBD_WAIT: waits for and takes a key, scan code * 256 + character.
// KBD_PEEK: takes nothing; 0 when no key waits, else its code (-1 for a key
// whose code is 0).
int16_t kbd_key(int16_t cmd);

// s and a line end to standard output. On the console: teletype at the
// cursor, no viewport, cells keep their attribute, "\r" to column 1, "\n"
// next row (scrolling at the last), "\a" beeps. Redirected: the bytes, "\n"
// written as CR LF.
void out_puts(const char* s);

// Speaker on at hz; hz <= 18 changes nothing.
void snd_tone(uint16_t hz);
void snd_off();
