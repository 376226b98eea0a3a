#pragma once
// One-line field editor: a fixed-width text field at a position of the
// current console viewport, typed in overwrite or insert mode, with cursor
// movement, deleting and blanking keys and three ways of ending the edit.
//
// Every string these functions hand back is a new block from heap_alloc
// (platform/heap.h) that the caller owns and gives back with heap_free. They
// hand back null only when the heap cannot supply the block.
#include <cstdint>

// How an edit ends (the mode argument of field_edit).
// LEAVE:   Enter, Esc, Up, Down, Left at the first position, Right at the
//          last and every extended key the field does not handle end it.
// CONFIRM: only Enter and Esc end it.
// FILL:    only a character typed into the last position ends it.
inline constexpr int16_t FIELD_MODE_LEAVE = 0;
inline constexpr int16_t FIELD_MODE_CONFIRM = 1;
inline constexpr int16_t FIELD_MODE_FILL = 2;

// The largest field, and the longest initial text.
inline constexpr int16_t FIELD_MAX_WIDTH = 255;
// The longest string field_repeat and field_substr build.
inline constexpr int16_t FIELD_MAX_STRING = 259;

// Edits a field of width characters (1-255) whose first character stands at
// column x, row y of the current viewport. text (at most 255 characters,
// not changed) is drawn first in the console's current attribute; later
// redraws keep that attribute. The result is the edited text: width
// characters, trailing spaces included, or the whole initial text when it
// was longer than the field (its characters beyond the field stay as they
// were). The cursor shape the editor last set stays in force.
char* field_edit(const char* text, int16_t x, int16_t y, int16_t width, int16_t mode);

// The key that ended the last field_edit (0 before any): 13 Enter, 27 Esc,
// the scan code of an extended key (72 Up, 80 Down, 75 Left, 77 Right, ...),
// or in FIELD_MODE_FILL the code of the character that filled the field.
// Character codes and scan codes share one number space.
int16_t field_last_key();

// count copies of ch (at most 259); empty when count <= 0.
char* field_repeat(int16_t count, char ch);

// The count characters of text from the 1-based position start (count at
// most 259). It does not look for the end of text: the caller keeps
// start >= 1, count >= 0 and start + count - 1 within the text.
char* field_substr(const char* text, int16_t start, int16_t count);
