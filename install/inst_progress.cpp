/*
 * Keeps a single record of how far the disk in the drive has got, paints it as a progress row, and
 * paints the failure screen. Starting a disk sets the total and clears the count without drawing;
 * a step writes the label, draws the row and switches on redrawing. Later byte counts repaint only
 * when the picture would change, and ending the progress resets the record.
 */
#include "install/inst_progress.h"

#include <cstddef>

#include "install/inst_procedure.h"
#include "install/inst_text.h"
#include "platform/common/names/dos_names.h"
#include "platform/console.h"

namespace {

constexpr int16_t PROGRESS_ROW = 3;
// The label's buffer also stops at 30 characters, so the bar starts in the same column whatever
// the name.
constexpr size_t LABEL_WIDTH = 30;  // " Unpacking RIMU_TUL  14 of 14" and its blanks
constexpr uint32_t BAR_CELLS = 24;
constexpr char BAR_DONE = static_cast<char>(0xDB);  // full block
constexpr char BAR_LEFT = static_cast<char>(0xB0);  // light shade

struct Progress {
    bool active = false;
    uint32_t total = 0;
    uint32_t done = 0;
    InstText<LABEL_WIDTH + 1> label;
    uint32_t cells = 0;
    uint32_t percent = 0;
};
Progress g_progress;

uint32_t cells_of(const Progress& p) {
    // The product fits 32 bits up to 178,956,970 bytes done. With 2500 of 10000 bytes done, 60000
    // / 10000 lights 6 cells.
    return p.total == 0 ? 0 : (p.done >= p.total ? BAR_CELLS : p.done * BAR_CELLS / p.total);
}
// done * 100 / total without overflowing 32 bits for sizes up to 40 MB.
uint32_t percent_of(const Progress& p) {
    if (p.total == 0) return 0;
    if (p.done >= p.total) return 100;
    // Below 16 MB the product stays under 1,677,721,600. From there on the total is divided first,
    // which may show 100 a few bytes early.
    return p.total >= 0x01000000 ? p.done / (p.total / 100) : p.done * 100 / p.total;
}

void draw() {
    Progress& p = g_progress;
    // Kept as the values on screen, which inst_progress_add compares with the new ones.
    p.cells = cells_of(p);
    p.percent = percent_of(p);
    InstText<INST_ROW_TEXT + 1> row;
    row.add(p.label.text).pad_to(LABEL_WIDTH);
    if (p.total != 0) {
        row.add(' ');
        for (uint32_t i = 0; i < BAR_CELLS; ++i) row.add(i < p.cells ? BAR_DONE : BAR_LEFT);
        row.add(' ');
        if (p.percent < 100) row.add(' ');
        if (p.percent < 10) row.add(' ');
        row.add_uint(p.percent).add('%');
    }
    inst_show_row(PROGRESS_ROW, row.text, INST_ATTR_TEXT);
}

// Writes text from column 1 of row, then blanks to the row's end.
void put_row(int16_t row, const char* text, size_t n) {
    InstText<INST_ROW_TEXT + 1> line;
    for (size_t i = 0; i < n && text[i] != '\0'; ++i) line.add(text[i]);
    con_gotoxy(1, row);
    con_puts(line.pad_to(INST_ROW_TEXT).text);
}

}  // namespace

void inst_show_row(int16_t row, const char* text, uint8_t attr) {
    con_info info{};
    con_getinfo(&info);
    con_textattr(attr);
    put_row(row, text, INST_ROW_TEXT);
    con_textattr(info.attr);
}

void inst_progress_disk(uint32_t total) {
    g_progress.total = total;
    g_progress.done = 0;
}

void inst_progress_step(const char* verb, const char* path, uint16_t step, uint16_t steps) {
    Progress& p = g_progress;
    p.active = true;
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        // The name starts after the last separator: A:\MOLV.EXE leaves MOLV.EXE.
        if (*c == '\\' || *c == ':') name = c + 1;
    }
    p.label.clear();
    p.label.add(' ').add(verb).add(' ');
    for (const char* c = name; *c != '\0'; ++c) p.label.add(dos_upper(*c));
    p.label.add("  ").add_uint(step).add(" of ").add_uint(steps);
    draw();
}

void inst_progress_add(uint32_t bytes) {
    Progress& p = g_progress;
    // Stops at the largest count instead of wrapping, which would send the bar back to the start.
    p.done = bytes > 0xFFFFFFFFu - p.done ? 0xFFFFFFFFu : p.done + bytes;
    if (p.active && (cells_of(p) != p.cells || percent_of(p) != p.percent)) draw();
}

void inst_progress_end() { g_progress = Progress{}; }

void inst_show_failure(const char* reason) {
    con_textattr(INST_ATTR_TEXT);
    con_clrscr();
    con_cursor(CON_CURSOR_HIDDEN);
    // First row: up to the last blank that fits, or the row's width.
    size_t n = 0;
    while (reason[n] != '\0') ++n;
    size_t first = n;
    if (n > static_cast<size_t>(INST_ROW_TEXT)) {
        first = INST_ROW_TEXT;
        // Starts at the character just past the row, so a blank there gives a full first row. The
        // search ends at mid-row, and a reason without a blank in that half is broken inside a
        // word.
        for (size_t i = INST_ROW_TEXT; i > INST_ROW_TEXT / 2; --i) {
            if (reason[i] == ' ') {
                first = i;
                break;
            }
        }
    }
    put_row(1, reason, first);
    const char* rest = reason + first;
    while (*rest == ' ') ++rest;
    size_t left = 0;
    while (rest[left] != '\0') ++left;
    if (left > static_cast<size_t>(INST_ROW_TEXT)) {
        InstText<INST_ROW_TEXT + 1> cut;
        for (size_t i = 0; i + 3 < static_cast<size_t>(INST_ROW_TEXT); ++i) cut.add(rest[i]);
        put_row(2, cut.add("...").text, INST_ROW_TEXT);
    } else {
        put_row(2, rest, left);
    }
    con_textattr(INST_ATTR_WORKING);
    con_gotoxy(1, 3);
    con_puts(INST_MSG_FAILED);
}
