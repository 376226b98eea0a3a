#pragma once
// State of the text console and keyboard that is not BIOS state, one per
// machine: the viewport and attributes, the pending scan code, the count
// of empty keyboard polls.
#include <cstdint>

#include "platform/common/console/console_port.h"

namespace pc {

struct ConsoleState {
    port::ConsoleView view;
    // Scan code that kbd_getch gives on its next call after a key without
    // a character (0: none pending).
    uint8_t pending_scan = 0;
    // Polls in a row that found no key; a program that keeps polling is
    // waiting for one (see console/keyboard.cpp).
    uint32_t empty_polls = 0;
};

}  // namespace pc
