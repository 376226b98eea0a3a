#pragma once
// State of the text console that is not BIOS state: the viewport (screen
// coordinates, 1-based) and the attributes. The cursor itself is the BIOS
// cursor of page 0.
#include <cstdint>

namespace pc {

struct ConsoleState {
    uint8_t left = 1, top = 1, right = 80, bottom = 25;
    uint8_t attr = 0x07;
    uint8_t normal_attr = 0x07;
    // Scan code that kbd_getch gives on its next call after a key without
    // a character (0: none pending).
    uint8_t pending_scan = 0;
    // Polls in a row that found no key; a program that keeps polling is
    // waiting for one (see console/keyboard.cpp).
    uint32_t empty_polls = 0;
};

}  // namespace pc
