/*
 * Ends the running program through Programs::exit, which throws, so int_iret is reached only when
 * none runs.
 */
#include "runtime/break_handler.h"

#include "machine/machine.h"

namespace pc {

IntVector dos_break_handler(IntFrame&) {
    Programs& programs = machine().programs();
    if (programs.running()) programs.exit(kBreakExitStatus);
    return int_iret;
}

}  // namespace pc
