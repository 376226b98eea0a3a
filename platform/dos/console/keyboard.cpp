// The keyboard calls of console.h on INT 16h (functions 00h and 01h).
#include "platform/dos/cpu/machine.h"
#include "platform/console.h"

namespace {

// Scan code that kbd_getch gives on its next call after a key without a
// character (0: none pending).
uint8_t pending_scan = 0;

uint16_t wait_key() {
    IntFrame r = dosrt::regs();
    r.ax = 0x0000;
    dosrt::intr(0x16, r);
    return r.ax;
}

// The next key word without taking it; false when none waits.
bool peek_key(uint16_t& word) {
    IntFrame r = dosrt::regs();
    r.ax = 0x0100;
    dosrt::intr(0x16, r);
    if (dosrt::zero(r)) return false;
    word = r.ax;
    return true;
}

}  // namespace

int16_t kbd_getch() {
    if (pending_scan != 0) {
        int16_t scan = pending_scan;
        pending_scan = 0;
        return scan;
    }
    uint16_t word = wait_key();
    uint8_t ch = static_cast<uint8_t>(word & 0xFF);
    if (ch == 0) pending_scan = static_cast<uint8_t>(word >> 8);
    return ch;
}

int16_t kbd_hit() {
    if (pending_scan != 0) return 1;
    uint16_t word = 0;
    return peek_key(word) ? 1 : 0;
}

int16_t kbd_key(int16_t cmd) {
    if (cmd == KBD_WAIT) return static_cast<int16_t>(wait_key());
    uint16_t word = 0;
    if (!peek_key(word)) return 0;
    return word == 0 ? int16_t{-1} : static_cast<int16_t>(word);
}
