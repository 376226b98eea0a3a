#include "textwin/screen.h"

#include "platform/far.h"

uint16_t video_segment = 0;

namespace {
// BIOS data word 0040:0063: I/O port of the display's CRT controller.
constexpr uint16_t BIOS_DATA_SEG = 0x0040;
constexpr uint16_t CRTC_PORT_OFF = 0x0063;
constexpr uint16_t CRTC_PORT_MONO = 0x3B4;
constexpr uint16_t SCREEN_CELLS = static_cast<uint16_t>(SCREEN_COLUMNS * SCREEN_ROWS);
}  // namespace

void screen_choose_segment() {
    if (video_segment != 0) return;
    const uint16_t port = peek16(BIOS_DATA_SEG, CRTC_PORT_OFF);
    video_segment = port == CRTC_PORT_MONO ? VIDEO_SEG_MONO : VIDEO_SEG_COLOUR;
}

uint16_t screen_mono_attr(uint16_t attr) {
    // The rule needs a chosen segment: while video_segment is still 0 the attribute comes back
    // unchanged even on a monochrome display.
    if (video_segment == VIDEO_SEG_MONO && attr != 0x0700) return 0x7000;
    return attr;
}

uint16_t screen_cell_offset(int16_t column, int16_t row) {
    // Cell (80, 25) gives index 24 * 80 + 79 = 1999, hence byte offset 3998.
    const uint16_t index = static_cast<uint16_t>((row - 1) * SCREEN_COLUMNS + (column - 1));
    return static_cast<uint16_t>(index * 2u);
}

void screen_put_cell(uint8_t ch, int16_t column, int16_t row, uint16_t attr) {
    screen_choose_segment();
    poke16(video_segment, screen_cell_offset(column, row), static_cast<uint16_t>(attr | ch));
}

uint16_t screen_get_cell(int16_t column, int16_t row) {
    screen_choose_segment();
    return peek16(video_segment, screen_cell_offset(column, row));
}

void screen_fill_char(uint8_t ch, uint16_t attr) {
    screen_choose_segment();
    const uint16_t word = static_cast<uint16_t>(screen_mono_attr(attr) | ch);
    for (uint16_t i = 0; i < SCREEN_CELLS; ++i) poke16(video_segment, static_cast<uint16_t>(i * 2u), word);
}

void screen_fill_text(const char* text, uint16_t attr) {
    screen_choose_segment();
    const uint16_t a = screen_mono_attr(attr);
    const char* p = text;
    for (uint16_t i = 0; i < SCREEN_CELLS; ++i) {
        const uint8_t ch = static_cast<uint8_t>(*p);
        poke16(video_segment, static_cast<uint16_t>(i * 2u), static_cast<uint16_t>(a | ch));
        p = ch == 0 ? text : p + 1;
    }
}
