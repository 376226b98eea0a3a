#pragma once
// What the dialog shows while the installation works and when it fails.
// The dialog's own fixed messages stand on the window's middle row; the progress row
// is the last row: the step ("Copying MOLV.EXE  3 of 14", "Unpacking TOLM
// 8 of 14") and a bar of the bytes done of the disk in the drive.
#include <cstdint>

#include "install/inst_contract.h"

// Starts counting the bytes of the disk now in the drive: total is the sum
// of the sizes of its files and archives (0: unknown, no bar).
void inst_progress_disk(uint32_t total);
// Step number `step` of `steps` begins: verb and the file's or archive's
// name (its path on the floppy; the name is shown in capitals). Drawn at once.
void inst_progress_step(const char* verb, const char* path, uint16_t step, uint16_t steps);
// bytes more are done; the row is drawn again when the bar or the percentage
// changes. Nothing is drawn before the first step of a procedure.
void inst_progress_add(uint32_t bytes);
// No progress row any more (the procedure has ended).
void inst_progress_end();

// The width of a row the dialog writes without wrapping: one column short
// of the window, since a character in the last column moves the cursor on.
inline constexpr int16_t INST_ROW_TEXT = INST_DIALOG_WIDTH - 1;

// Writes text at row `row` (1-3) of the window in attribute attr, blank to
// INST_ROW_TEXT columns; the console's attribute stays as it was.
void inst_show_row(int16_t row, const char* text, uint8_t attr);

// The failure screen: the reason on the first two rows (broken at a blank
// where it can be, cut with "..." past two rows), then "Install failed.
// Press any key." on the last row; cursor hidden.
void inst_show_failure(const char* reason);
