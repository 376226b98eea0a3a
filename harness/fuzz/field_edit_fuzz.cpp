// The field editor under random keys, in a random viewport with a random
// field inside it. Before every key: the cursor stands on the field's row
// within its width, every cell outside the field is as it was before the
// edit, and the field's cells keep the attribute of its first drawing.
// When the edit ends, the text handed back is the field's width (or the
// whole longer initial text, whose part beyond the field is unchanged).
//
// Input: viewport, field place, width, mode, initial text length, then key
// bytes (a key from the table, or a raw BIOS key word).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "field/field.h"
#include "harness/fuzz/support/fuzz_machine.h"
#include "harness/fuzz/support/key_feed.h"
#include "platform/common/console/kbd_fresh.h"
#include "platform/console.h"
#include "platform/far.h"
#include "platform/heap.h"

namespace {

using namespace pc::test;

const uint16_t kKeys[] = {KEY_ENTER,
                          KEY_ESC,
                          KEY_BACKSPACE,
                          KEY_TAB,
                          KEY_SHIFT_TAB,
                          KEY_UP,
                          KEY_DOWN,
                          KEY_LEFT,
                          KEY_RIGHT,
                          KEY_HOME,
                          KEY_END,
                          KEY_PGUP,
                          KEY_PGDN,
                          KEY_INS,
                          KEY_DEL,
                          KEY_CTRL_HOME,
                          KEY_CTRL_END,
                          KEY_F1,
                          0x1E61 /* a */,
                          0x2C5A /* Z */,
                          KEY_SPACE,
                          KEY_CTRL_A,
                          0x48E0 /* grey Up */,
                          0x0000};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

constexpr uint16_t kVideo = 0xB800;

uint16_t cell(int column, int row) {  // 1-based screen coordinates
    return peek16(kVideo, static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    // The redraw goes through standard output, which ends it with a line
    // end: on the screen's last row, or in the row above when the field
    // ends in column 80 (the cursor wraps first), that scrolls the whole
    // screen. So the field stays above those places.
    const int left = in.range(1, 80), top = in.range(1, 24);
    const int right = in.range(left, 80), bottom = in.range(top, 24);
    const int view_width = right - left + 1;
    const int16_t x = static_cast<int16_t>(in.range(1, view_width));
    const int16_t y = static_cast<int16_t>(in.range(1, bottom - top + 1));
    // The console scrolls its viewport as soon as a character is written
    // into the viewport's last cell, so the field's first drawing must not
    // end in the bottom-right corner either.
    int room = view_width - x + 1;  // cells from the field's start to the viewport's edge
    if ((top + y - 1 == 24 && right == 80) || y == bottom - top + 1) --room;
    if (room < 1) return 0;  // no field fits there
    const int16_t width = static_cast<int16_t>(in.range(1, std::min(room, 255)));
    const int16_t mode = static_cast<int16_t>(in.byte() % 3);
    const int length = in.range(0, std::min(room, 255));
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(0x21 + i % 90);
    fuzz::KeyFeed feed;
    while (!in.empty() && feed.keys.size() < 300) {
        const uint8_t k = in.byte();
        feed.keys.push_back(k < kKeyCount * 8 ? kKeys[k % kKeyCount] : in.word());
    }

    pc::test::Pc& pc = fuzz::machine(Options{.stdout_is_console = true});
    const int field_column = left + x - 1, field_row = top + y - 1;
    const int cells = std::max<int>(width, length);  // what the field covers
    auto in_field = [&](int c, int r) { return r == field_row && c >= field_column && c < field_column + cells; };
    std::vector<uint16_t> before;
    uint8_t field_attr = 0;
    bool drawn = false;

    feed.check = [&] {
        if (!drawn) {
            field_attr = static_cast<uint8_t>(cell(field_column, field_row) >> 8);
            drawn = true;
        }
        const int column = pc.cursor_column(), row = pc.cursor_row();
        if (row != field_row || column < field_column || column >= field_column + width) {
            fuzz::fail("the cursor left the field: column " + std::to_string(column) + ", row " + std::to_string(row));
        }
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) {
                const uint16_t now = cell(c, r);
                if (in_field(c, r)) {
                    if ((now >> 8) != field_attr) fuzz::fail("a field cell changed its attribute");
                } else if (now != before[static_cast<std::size_t>((r - 1) * 80 + c - 1)]) {
                    fuzz::fail("a cell outside the field changed: column " + std::to_string(c) + ", row " +
                               std::to_string(r));
                }
            }
        }
    };

    const RunResult run = pc.run([&] {
        kbd_drop_typed_ahead();  // nothing left over from the last input
        video_set_mode(3);
        for (uint16_t i = 0; i < 2000; ++i)
            poke16(kVideo, static_cast<uint16_t>(i * 2), static_cast<uint16_t>(0x0700 | (i % 64 + 0x30)));
        con_window(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                   static_cast<int16_t>(bottom));
        con_textattr(0x4F);
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) before.push_back(cell(c, r));
        }
        fuzz::install_key_feed(feed);
        char* result = field_edit(text.c_str(), x, y, width, mode);
        fuzz::require(result != nullptr, "field_edit handed back null");
        const std::string got(result);
        heap_free(result);
        if (got.size() != static_cast<std::size_t>(cells))
            fuzz::fail("the text handed back has " + std::to_string(got.size()) + " characters");
        if (length > width && got.substr(width) != text.substr(width)) {
            fuzz::fail("characters beyond the field changed");
        }
        feed.check = nullptr;
    });
    fuzz::require(run.exit_code == 0 || run.keys_ran_out, "the editor's run did not end normally");
    return 0;
}
