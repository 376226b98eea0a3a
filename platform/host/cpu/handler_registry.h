#pragma once
// Host handlers and the far addresses that stand for them. A vector in the
// table (or a far-call entry such as the XMS driver's) holds one of these
// addresses; dispatching looks the handler up by it. Addresses are handed
// out once per handler and stay valid for the life of the process: BIOS
// and DOS handlers in segment F000h, handlers of programs in segment C800h.
#include <cstdint>

#include "platform/interrupts.h"

namespace pc {

// The address of a handler of the machine's own BIOS or DOS.
IntVector system_vector_of(IntHandler handler);
// The handler an address stands for, or null.
IntHandler handler_at(IntVector address);

// Runs the handler at entry with regs and follows the chain: a handler
// returns INT_IRET when it has answered, or the vector to jump on to. An
// address with no handler behind it returns at once, as if an IRET stood
// there (a null vector too).
void dispatch_far(IntVector entry, IntFrame& regs);

}  // namespace pc
