#pragma once
// DOS's default Ctrl-Break handler on INT 1Bh: it ends the running program
// with exit status kBreakExitStatus (3), as DOS ends a program on a break.
// With no program running it does nothing.
#include "platform/interrupts.h"

namespace pc {

IntVector dos_break_handler(IntFrame& regs);

}  // namespace pc
