#pragma once
// The text screen of display page 0 as the console reaches it: its cells in
// video memory, the video BIOS (INT 10h) and the BIOS data area's mode.
#include <cstdint>

namespace dosrt::video {

inline constexpr int16_t COLUMNS = 80;

uint8_t mode();
// B000h on a monochrome adapter (mode 7), B800h otherwise.
uint16_t segment();
// The bottom scan line of a character cell.
uint8_t last_scan_line();

uint16_t read_cell(int16_t column, int16_t row);
void write_cell(int16_t column, int16_t row, uint16_t cell);
// Scrolls the rectangle up one row; the new bottom row blank in attr.
void scroll_up(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t attr);

void beep();
// INT 10h teletype of one byte at the cursor (cells keep their attribute).
void teletype(char c);

}  // namespace dosrt::video
