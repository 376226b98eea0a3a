#pragma once
// Keys for a program that polls the keyboard. While a run lasts, every peek
// at an empty BIOS ring (INT 16h function 01h) first puts the next of the
// given keys into the ring, as a user typing ahead of the poll would. When
// none is left, the peek is turned into a wait for a key, which ends the run
// with keys_ran_out instead of letting the program poll forever.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/dos.h"
#include "platform/far.h"
#include "platform/interrupts.h"
#include "platform/host/testing/pc_harness.h"

namespace polled_keys {

inline constexpr uint8_t INT_KEYBOARD = 0x16;
inline constexpr uint8_t FN_PEEK = 0x01;
inline constexpr uint16_t BIOS_DATA = 0x40, RING_HEAD = 0x1A, RING_TAIL = 0x1C;

struct State {
    pc::test::Pc* pc = nullptr;
    std::deque<uint16_t> keys;
    IntVector previous{};
};
inline State state;

inline IntVector on_keyboard(IntFrame& regs) {
    bool ring_empty = peek16(BIOS_DATA, RING_HEAD) == peek16(BIOS_DATA, RING_TAIL);
    if (regs.ah() == FN_PEEK && ring_empty) {
        if (!state.keys.empty()) {
            state.pc->push_key(state.keys.front());
            state.keys.pop_front();
        } else {
            regs.ax = 0x0000;  // wait for a key: the harness ends the run
        }
    }
    return state.previous;
}

// Runs body as a program of pc with words typed as it polls.
inline pc::test::RunResult run(pc::test::Pc& pc, const std::vector<uint16_t>& words,
                               const std::function<void()>& body) {
    state.pc = &pc;
    state.keys.assign(words.begin(), words.end());
    return pc.run([&] {
        state.previous = dos_getvect(INT_KEYBOARD);
        dos_setvect(INT_KEYBOARD, int_vector_of(on_keyboard));
        body();
        dos_setvect(INT_KEYBOARD, state.previous);
    });
}

}  // namespace polled_keys
