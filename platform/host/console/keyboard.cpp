// The keyboard calls of console.h: keys come from the BIOS ring through
// INT 16h; every poll or wait lets the frontend run first.
//
// A program that polls (kbd_hit, kbd_key(KBD_PEEK)) over and over without
// finding a key is waiting for one as much as a program blocked in
// kbd_getch: after kIdlePolls empty polls in a row, the polls tell the
// frontend that the program waits, so a script delivers its next event and
// a terminal may block for input instead of spinning. Fewer polls (a flush
// loop, a check between pieces of work) take no scripted key.
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/machine/machine.h"
#include "platform/console.h"

namespace {

constexpr uint32_t kIdlePolls = 64;

uint16_t wait_key() {
    pc::machine().console().empty_polls = 0;
    IntFrame regs{};
    regs.ax = 0x0000;
    int_call(0x16, regs);
    return regs.ax;
}

// The next key word without taking it; false when none waits.
bool peek_key(uint16_t& word) {
    pc::Machine& m = pc::machine();
    uint16_t waiting_word = 0;
    if (pc::keyboard::peek(m, waiting_word)) {
        m.poll_frontend(false);
    } else {
        uint32_t& empty = m.console().empty_polls;
        if (empty < kIdlePolls) ++empty;
        m.poll_frontend(empty >= kIdlePolls);
    }
    IntFrame regs{};
    regs.ax = 0x0100;
    int_call(0x16, regs);
    if (regs.flags & pc::keyboard::kZeroFlag) return false;
    m.console().empty_polls = 0;
    word = regs.ax;
    return true;
}

}  // namespace

int16_t kbd_getch() {
    pc::ConsoleState& s = pc::machine().console();
    if (s.pending_scan != 0) {
        const int16_t scan = s.pending_scan;
        s.pending_scan = 0;
        return scan;
    }
    const uint16_t word = wait_key();
    const uint8_t ch = static_cast<uint8_t>(word & 0xFF);
    if (ch == 0) s.pending_scan = static_cast<uint8_t>(word >> 8);
    return ch;
}

int16_t kbd_hit() {
    if (pc::machine().console().pending_scan != 0) return 1;
    uint16_t word = 0;
    return peek_key(word) ? 1 : 0;
}

int16_t kbd_key(int16_t cmd) {
    if (cmd == KBD_WAIT) return static_cast<int16_t>(wait_key());
    uint16_t word = 0;
    if (!peek_key(word)) return 0;
    return word == 0 ? int16_t{-1} : static_cast<int16_t>(word);
}
