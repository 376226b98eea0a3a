// The pick list under random keys, in a random window with a random number
// of items. At every wait: the highlight's slot lies on the page, current
// is the item that slot shows, the page starts at the beginning of a row of
// items, exactly that slot is highlighted, and no cell outside the window,
// its frame and its shadow has changed. After Esc the screen is exactly as
// it was before the window opened.
//
// Input: window corners, item length and count, then key bytes (a key from
// the table, or a raw BIOS key word).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "harness/fuzz/support/key_feed.h"
#include "platform/common/console/kbd_fresh.h"
#include "platform/console.h"
#include "platform/far.h"
#include "platform/heap.h"
#include "textwin/picklist.h"
#include "textwin/screen.h"
#include "textwin/window.h"

namespace {

using namespace pc::test;

const uint16_t kKeys[] = {KEY_HOME,
                          KEY_UP,
                          KEY_LEFT,
                          KEY_RIGHT,
                          KEY_END,
                          KEY_DOWN,
                          KEY_DOWN,
                          KEY_RIGHT,
                          KEY_ENTER,
                          KEY_PGDN,
                          0x4838 /* keypad 8 */,
                          0x1E61 /* a */};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr uint8_t kHilite = 0x4E;

uint16_t cell(int column, int row) {
    return peek16(VIDEO_SEG_COLOUR, static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2));
}

std::vector<uint16_t> whole_screen() {
    std::vector<uint16_t> cells;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) cells.push_back(cell(c, r));
    }
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    // The window's limits: inner area from (2, 2) to (79, 24), and bottom
    // 23 at most when the shadow fits (right 76 or less).
    const int16_t left = static_cast<int16_t>(in.range(2, 79));
    const int16_t top = static_cast<int16_t>(in.range(2, 24));
    const int16_t right = static_cast<int16_t>(in.range(left, 79));
    const int16_t bottom = static_cast<int16_t>(in.range(top, right <= 76 ? std::max<int>(top, 23) : 24));
    if (right <= 76 && bottom > 23) return 0;
    const int inner = right - left + 1;
    if (inner < 2) return 0;  // no item fits: the first item's length + 1 must fit
    const int length = in.range(1, inner - 1);
    // The console scrolls its viewport as soon as a character lands in the
    // viewport's last cell: slots that reach the right edge would scroll the
    // window when the bottom row is drawn. The lists stay clear of it.
    if (inner % (length + 1) == 0) return 0;
    const int count = in.range(1, 80);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string t = std::to_string(i);
        texts.push_back(
            std::string(static_cast<std::size_t>(std::max<int>(0, length - static_cast<int>(t.size()))), '.')
                .append(t)
                .substr(0, length));
    }
    std::vector<const char*> items;
    for (const std::string& t : texts) items.push_back(t.c_str());
    items.push_back(nullptr);
    fuzz::KeyFeed feed;
    feed.on_peek = false;
    feed.closing_key = KEY_ESC;
    while (!in.empty() && feed.keys.size() < 200) {
        const uint8_t k = in.byte();
        feed.keys.push_back(k < kKeyCount * 16 ? kKeys[k % kKeyCount] : in.word());
    }

    const int ncols = inner / (length + 1), nrows = bottom - top + 1;
    const bool shadow = right + 3 < 80;
    const int outer_right = shadow ? right + 3 : right + 1, outer_bottom = shadow ? bottom + 2 : bottom + 1;
    auto in_window = [&](int c, int r) {
        return c >= left - 1 && c <= outer_right && r >= top - 1 && r <= outer_bottom;
    };
    std::vector<uint16_t> before;
    PickList* list = nullptr;

    feed.check = [&] {
        const PickList& l = *list;
        if (l.col < 1 || l.col > ncols || l.row < 1 || l.row > nrows) fuzz::fail("the highlight left the page");
        if (l.current < 0 || l.current >= count) fuzz::fail("current is no item: " + std::to_string(l.current));
        if (l.current != l.first + (l.row - 1) * ncols + l.col - 1)
            fuzz::fail("current is not the item in the highlighted slot");
        if (l.first < 0 || l.first % ncols != 0) fuzz::fail("the page does not start a row of items");
        const std::vector<uint16_t> now = whole_screen();
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) {
                const std::size_t i = static_cast<std::size_t>((r - 1) * 80 + c - 1);
                if (!in_window(c, r) && now[i] != before[i]) {
                    fuzz::fail("a cell outside the window changed: column " + std::to_string(c) + ", row " +
                               std::to_string(r));
                }
            }
        }
        int lit = 0;
        for (int r = 1; r <= nrows; ++r) {
            for (int c = 1; c <= ncols; ++c) {
                const int column = left + (c - 1) * (length + 1) + 1, row = top + r - 1;
                const bool highlighted = (cell(column, row) >> 8) == kHilite;
                if (highlighted) {
                    ++lit;
                    if (c != l.col || r != l.row) fuzz::fail("another slot than the highlight's is highlighted");
                }
            }
        }
        if (lit != 1) fuzz::fail("not exactly one slot is highlighted");
    };

    pc::test::Pc& pc = fuzz::machine();
    pc.run([&] {
        kbd_drop_typed_ahead();
        video_set_mode(3);
        video_segment = 0;
        for (uint16_t i = 0; i < 2000; ++i)
            poke16(VIDEO_SEG_COLOUR, static_cast<uint16_t>(i * 2), static_cast<uint16_t>(0x0700 | (i % 64 + 0x30)));
        before = whole_screen();
        Window* w = win_create(left, top, right, bottom, 1, 0x1F00, nullptr, 0, 1, 15);
        list = pick_create(items.data(), 4, 14);
        fuzz::require(w != nullptr && list != nullptr, "no window or no list");
        fuzz::install_key_feed(feed);
        int16_t chosen = 0;
        while (chosen != -1) {
            chosen = pick_run(list, w);
            fuzz::require(chosen >= -1 && chosen < count, "pick_run chose no item");
            if (chosen >= 0)
                fuzz::require(chosen == list->current, "pick_run chose another item than the highlighted one");
        }
        fuzz::require(whole_screen() == before, "after Esc the screen is not as before the window");
        feed.check = nullptr;
        heap_free(list);
        win_destroy(w);
    });
    return 0;
}
