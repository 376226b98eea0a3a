#pragma once
// The real-mode machine as the DOS platform's own code reaches it: the
// program's segments and calls into the BIOS, DOS and drivers with a full
// register set.
#include <cstdint>

#include "platform/far.h"
#include "platform/interrupts.h"

namespace dosrt {

// DS = SS = ES of the program (its data, heap and stack).
uint16_t data_segment();
// CS of the program.
uint16_t code_segment();
// The PSP of the program.
uint16_t psp_segment();

// A register set with DS = ES = the data segment, so that near pointers
// passed in registers are valid; everything else 0.
IntFrame regs();
// Raises interrupt n through the vector table.
void intr(uint8_t n, IntFrame& r);
// Far call to target with r (RETF returns).
void far_call(FarPtr target, IntFrame& r);

inline bool carry(const IntFrame& r) { return (r.flags & INT_FLAG_CARRY) != 0; }
inline constexpr uint16_t FLAG_ZERO = 0x0040;
inline bool zero(const IntFrame& r) { return (r.flags & FLAG_ZERO) != 0; }

// INT 21h with AH = fn and the other registers of r.
inline void dos_call(uint8_t fn, IntFrame& r) {
    r.set_ah(fn);
    intr(0x21, r);
}

}  // namespace dosrt

extern "C" {
void dosrt_call(IntFrame* regs, uint32_t target, uint32_t as_interrupt);
int32_t dosrt_exec(const char* path, void* param_block);
extern uint16_t dosrt_psp;
}
