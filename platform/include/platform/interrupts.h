#pragma once
// The interrupt vector table and handlers written in C++.
//
// A handler sees the interrupted code's registers in an IntFrame. It either
// answers the call (changes the frame and returns INT_IRET) or passes it on
// by returning the vector to jump to; the call then reaches that handler
// with the frame as it stands, as a far jump with the registers unchanged
// would.
#include <cstdint>

#include "platform/far.h"

struct IntFrame {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
};

inline constexpr uint16_t INT_FLAG_CARRY = 0x0001;
inline constexpr uint16_t INT_FLAG_IF = 0x0200;

// An interrupt vector: the far address of a handler.
using IntVector = FarPtr;

// Returned by a handler that has answered the interrupt itself.
inline constexpr IntVector INT_IRET = {0, 0};

using IntHandler = IntVector (*)(IntFrame& regs);

// The vector that enters handler. The same handler always gets the same
// vector, so a vector read back with dos_getvect can be compared with it.
IntVector int_vector_of(IntHandler handler);

// Raises interrupt n through the vector table: whatever handler the table
// holds (the BIOS's, DOS's or one a program installed) answers, and regs
// holds the registers it returned.
void int_call(uint8_t n, IntFrame& regs);

// Hardware interrupts off and back to the state int_disable returned.
uint16_t int_disable();
void int_restore(uint16_t previous_flags);
