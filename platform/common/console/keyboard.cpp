// The keyboard calls of console.h over the keyboard port. A key without a
// character reaches kbd_getch as 0 and then, on the next call, as its scan
// code.
#include "platform/common/console/keyboard_port.h"
#include "platform/console.h"

int16_t kbd_getch() {
    uint8_t& pending = port::pending_scan();
    if (pending != 0) {
        const int16_t scan = pending;
        pending = 0;
        return scan;
    }
    const uint16_t word = port::key_wait();
    const uint8_t ch = static_cast<uint8_t>(word & 0xFF);
    if (ch == 0) pending = static_cast<uint8_t>(word >> 8);
    return ch;
}

int16_t kbd_hit() {
    if (port::pending_scan() != 0) return 1;
    uint16_t word = 0;
    return port::key_peek(word) ? 1 : 0;
}

int16_t kbd_key(int16_t cmd) {
    if (cmd == KBD_WAIT) return static_cast<int16_t>(port::key_wait());
    uint16_t word = 0;
    if (!port::key_peek(word)) return 0;
    return word == 0 ? int16_t{-1} : static_cast<int16_t>(word);
}
