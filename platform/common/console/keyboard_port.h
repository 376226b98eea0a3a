#pragma once
// What the keyboard calls of console.h need from the machine under them.
// The pending-scan-code rule of kbd_getch is written once in keyboard.cpp;
// each platform implements these on its keyboard BIOS (INT 16h).
#include <cstdint>

namespace port {

// Waits for a key and takes it: scan code * 256 + character.
uint16_t key_wait();
// The next key word without taking it; false when none waits.
bool key_peek(uint16_t& word);
// The scan code kbd_getch gives on its next call after a key without a
// character (0: none pending), kept per machine.
uint8_t& pending_scan();

}  // namespace port
