/*
 * Hooks INT 16h to supply keys on demand: when the BIOS ring is empty, the handler runs the feed's
 * check, pushes one key and hands on to the previous vector.
 */
#include "harness/fuzz/support/key_feed.h"

#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/dos.h"
#include "platform/far.h"

namespace fuzz {
namespace {

constexpr uint8_t INT_KEYBOARD = 0x16;
constexpr uint16_t BIOS_DATA = 0x40, RING_HEAD = 0x1A, RING_TAIL = 0x1C;

KeyFeed* g_feed = nullptr;
IntVector g_previous{};

IntVector on_keyboard(IntFrame& regs) {
    const bool ring_empty = peek16(BIOS_DATA, RING_HEAD) == peek16(BIOS_DATA, RING_TAIL);
    const uint8_t fn = regs.ah();
    // Keys still in the ring go first, so the feed adds one at a time.
    if (!g_feed || !ring_empty || (fn != 0x00 && fn != 0x01)) return g_previous;
    const bool feeds = g_feed->on_peek ? fn == 0x01 : fn == 0x00;
    if (!feeds) return g_previous;
    if (g_feed->check) g_feed->check();
    if (!g_feed->keys.empty()) {
        machine().push_key(g_feed->keys.front());
        g_feed->keys.pop_front();
    } else if (g_feed->closing_key != 0) {
        machine().push_key(g_feed->closing_key);
        g_feed->closing_key = 0;
    } else {
        regs.ax = 0x0000;  // a wait for a key that never comes ends the run
    }
    return g_previous;
}

}  // namespace

void install_key_feed(KeyFeed& feed) {
    // Only the address is kept, so the feed must outlive its use by the hook.
    g_feed = &feed;
    g_previous = dos_getvect(INT_KEYBOARD);
    dos_setvect(INT_KEYBOARD, int_vector_of(on_keyboard));
}

}  // namespace fuzz
