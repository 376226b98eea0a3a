// The keyboard port on a real PC: INT 16h functions 00h and 01h.
#include "platform/common/console/keyboard_port.h"
#include "platform/dos/cpu/machine.h"

namespace {
uint8_t pending = 0;
}  // namespace

uint16_t port::key_wait() {
    IntFrame r = dosrt::regs();
    r.ax = 0x0000;
    dosrt::intr(0x16, r);
    return r.ax;
}

bool port::key_peek(uint16_t& word) {
    IntFrame r = dosrt::regs();
    r.ax = 0x0100;
    dosrt::intr(0x16, r);
    if (dosrt::zero(r)) return false;
    word = r.ax;
    return true;
}

uint8_t& port::pending_scan() { return pending; }
