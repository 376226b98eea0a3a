#pragma once
// The video BIOS (INT 10h) and the rules of the text screen that the
// console and the frontends share: 80x25 cells of display page 0, the
// hardware cursor kept in the BIOS data area, scrolling, teletype output.
// Coordinates here are 0-based screen columns and rows.
//
// INT 10h functions: 00h set mode (AL; the colour adapter keeps 0-3 as
// asked, the monochrome adapter always gives mode 7), 01h cursor shape (CH
// first, CL last scan line), 02h set / 03h get cursor position (page 0: DH
// row, DL column; 03h also gives the shape in CX), 06h scroll up, 0Eh
// teletype (AL), 0Fh mode (AL mode, AH columns, BH page). Others: nothing.
#include <cstdint>

#include "platform/interrupts.h"

namespace pc {
class Machine;
}

namespace pc::video {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr uint16_t kBlankCell = 0x0720;

IntVector int10_handler(IntFrame& regs);

uint16_t read_cell(const Machine& m, int column, int row);
void write_cell(Machine& m, int column, int row, uint16_t cell);
// Scrolls the rectangle up by one row; the new bottom row is blank in attr.
void scroll_up(Machine& m, int left, int top, int right, int bottom, uint8_t attr);
void fill(Machine& m, int left, int top, int right, int bottom, uint16_t cell);

int cursor_column(const Machine& m);
int cursor_row(const Machine& m);
void set_cursor(Machine& m, int column, int row);
// The last scan line of a character cell: 15 on colour (a VGA's 16-line
// font), 13 on monochrome (14 lines).
uint8_t last_scan_line(const Machine& m);
bool cursor_visible(const Machine& m);
void set_cursor_shape(Machine& m, uint8_t start, uint8_t end);

void set_mode(Machine& m, uint8_t mode);
// One byte of teletype output at the cursor: BEL beeps, BS steps left, CR
// to column 0, LF one row down, others written keeping the cell's
// attribute; past the last column to the next row, past the last row the
// screen scrolls (the new row takes the attribute under the cursor).
void teletype(Machine& m, char c);
// "\a" on the console: counted by the speaker and passed to the frontend.
void beep(Machine& m);

}  // namespace pc::video
