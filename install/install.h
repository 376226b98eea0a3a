#pragma once
// The installer: backdrop, dialog with the target path, installation,
// completion lines, the CONFIG.SYS check and the restart when it had to be
// rewritten.
#include <cstdint>

#include "platform/interrupts.h"

// Exit statuses of the installer besides 0 (installed with CONFIG.SYS
// already in order, or left with Esc in the field: "Nothing was
// installed.") and the error hooks' 255.
inline constexpr int16_t INST_EXIT_FAILED = 1;     // its reason on standard output, too little room included
inline constexpr int16_t INST_EXIT_CANCELLED = 2;  // left at a disk prompt: "Install cancelled."

// The program's entry: 0, INST_EXIT_FAILED or INST_EXIT_CANCELLED; after a
// rewrite of CONFIG.SYS it restarts the machine. A failed or cancelled
// installation has taken back what it made, and says so on standard output
// (and where the tools' log stays after a failure). "/?" prints a usage and
// changes nothing.
int16_t install_main();

// The INT 1Bh (Ctrl-Break) handler in place while the dialog exists: a
// rising tone sweep, then the typed-ahead keys are dropped; Ctrl-Break goes
// no further, except that a disk prompt waiting for a key is left as with
// Esc (inst_prompt.h).
IntVector break_guard(IntFrame& regs);
