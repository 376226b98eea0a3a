#pragma once
// The BIOS extended-memory services on INT 15h.
//
// 87h: copies CX words between the source and destination of the 48-byte
// descriptor table at ES:SI (24-bit bases at offsets 18 and 26). AH = 0
// and carry clear when done; AH = 02h and carry set, nothing moved, when
// CX is above 8000h or either range is not installed memory.
// 88h: AX = KB of extended memory above 1 MB (at most FFFFh), carry clear.
// Any other function: AH = 86h, carry set (not supported).
#include "platform/interrupts.h"

namespace pc::ext_memory {

inline constexpr uint8_t kMoveFailed = 0x02;
inline constexpr uint8_t kUnsupported = 0x86;
inline constexpr uint16_t kMaxMoveWords = 0x8000;

IntVector int15_handler(IntFrame& regs);

}  // namespace pc::ext_memory
