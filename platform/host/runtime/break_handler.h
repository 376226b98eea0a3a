#pragma once
// DOS's default Ctrl-Break handler on INT 1Bh: it marks the break, and the
// running program ends with exit status kBreakExitStatus (3) at its next
// DOS call, as DOS ends a program on a break. Until then the program runs
// on: a BIOS wait for a key returns the break's key word 0000. With no
// program running it does nothing.
#include "platform/interrupts.h"

namespace pc {

IntVector dos_break_handler(IntFrame& regs);

}  // namespace pc
