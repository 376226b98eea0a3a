#pragma once
// The installer: backdrop, dialog with the target path, installation,
// completion lines, the CONFIG.SYS check and the restart when it had to be
// rewritten.
#include <cstdint>

#include "platform/interrupts.h"

// The program's entry. 0 when it ends by itself after Esc in the field or a
// complete installation with CONFIG.SYS already in order; 1 after a failed
// installation, too little room included (its reason on standard output); after a
// rewrite of CONFIG.SYS it restarts the machine. "/?" prints a usage and
// changes nothing.
int16_t install_main();

// The INT 1Bh (Ctrl-Break) handler in place while the dialog exists: a
// rising tone sweep, then the typed-ahead keys are dropped; Ctrl-Break goes
// no further.
IntVector break_guard(IntFrame& regs);
