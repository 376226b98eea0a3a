#pragma once
// The BIOS keyboard: the ring of key words in the BIOS data area (head at
// 0040:001A, tail at 0040:001C, each an offset from segment 0040h; ring
// bounds at 0040:0080 / 0040:0082) and INT 16h over it. The ring is empty
// when head equals tail, so one slot always stays free: it holds 15 keys.
//
// INT 16h functions: 00h / 10h wait for and take a key (AX = key word; 00h
// turns the E0h character of extended keys into 0), 01h / 11h look at the
// next key (zero flag set when none, else AX), 02h shift flags (AL = 0).
// Waiting lets the frontend run until a key arrives.
#include <cstdint>

#include "platform/interrupts.h"

namespace pc {
class Machine;
}

namespace pc::keyboard {

inline constexpr uint16_t kZeroFlag = 0x0040;

// Sets up an empty ring.
void reset(Machine& m);
// Adds a key word at the tail; false (key dropped) when the ring is full.
bool push(Machine& m, uint16_t word);
// The key word at the head, if any, without or with taking it.
bool peek(const Machine& m, uint16_t& word);
bool pop(Machine& m, uint16_t& word);

IntVector int16_handler(IntFrame& regs);

}  // namespace pc::keyboard
