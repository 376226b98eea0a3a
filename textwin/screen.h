#pragma once
// Direct access to the cells of the 80x25 text screen: one 16-bit store per
// cell into display page 0, past the console. Coordinates are screen
// coordinates, column 1-80 and row 1-25. Attributes here are attribute
// words: the attribute in the high byte, the low byte 0 (0x1F00).
#include <cstdint>

inline constexpr uint16_t VIDEO_SEG_MONO = 0xB000;
inline constexpr uint16_t VIDEO_SEG_COLOUR = 0xB800;

inline constexpr int16_t SCREEN_COLUMNS = 80;
inline constexpr int16_t SCREEN_ROWS = 25;

// Segment of text video memory for the whole program: 0 until chosen, then
// VIDEO_SEG_MONO or VIDEO_SEG_COLOUR. The first win_create chooses it; it
// does not change afterwards.
extern uint16_t video_segment;

// Chooses video_segment from the CRT controller port if it is still 0
// (port 0x3B4: monochrome, anything else: colour); otherwise leaves it.
void screen_choose_segment();

// The monochrome rule: on a monochrome display every attribute word other
// than 0x0700 becomes 0x7000 (reverse video); on colour it is unchanged.
uint16_t screen_mono_attr(uint16_t attr);

// Byte offset of a cell in the video segment, in 16-bit arithmetic.
uint16_t screen_cell_offset(int16_t column, int16_t row);

// The screen operations below choose video_segment themselves when no
// window has chosen it yet, so that they never write to segment 0.

// Stores attr | ch at the cell. No clipping, no monochrome rule, the console
// cursor is untouched. The caller keeps the cell on the screen.
void screen_put_cell(uint8_t ch, int16_t column, int16_t row, uint16_t attr);
// The cell's word as video memory holds it.
uint16_t screen_get_cell(int16_t column, int16_t row);
// All 2000 cells, row by row, in ch and the monochrome-ruled attr.
void screen_fill_char(uint8_t ch, uint16_t attr);
// All 2000 cells, row by row, with the repeated pattern of text including
// its terminating NUL (a cell with code 0), so the pattern repeats every
// strlen(text) + 1 cells and runs on across row ends.
void screen_fill_text(const char* text, uint16_t attr);
