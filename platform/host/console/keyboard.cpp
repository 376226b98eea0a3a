// The keyboard port on the host: keys come from the BIOS ring through
// INT 16h; every poll or wait lets the frontend run first.
//
// A program that polls (kbd_hit, kbd_key(KBD_PEEK)) over and over without
// finding a key is waiting for one as much as a program blocked in
// kbd_getch: after kIdlePolls empty polls in a row, the polls tell the
// frontend that the program waits, so a script delivers its next event and
// a terminal may block for input instead of spinning. Fewer polls (a flush
// loop, a check between pieces of work) take no scripted key.
#include "platform/common/console/keyboard_port.h"
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/machine/machine.h"
#include "platform/host/console/console_state.h"

namespace {
constexpr uint32_t kIdlePolls = 64;
}  // namespace

uint16_t port::key_wait() {
    pc::machine().console().empty_polls = 0;
    IntFrame regs{};
    regs.ax = 0x0000;
    int_call(0x16, regs);
    return regs.ax;
}

bool port::key_peek(uint16_t& word) {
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

uint8_t& port::pending_scan() { return pc::machine().console().pending_scan; }
