/*
 * Records the break on the machine and returns, ending no program itself.
 */
#include "platform/host/runtime/break_handler.h"

#include "platform/host/machine/machine.h"

namespace pc {

IntVector dos_break_handler(IntFrame&) {
    machine().request_break_exit();
    return INT_IRET;
}

}  // namespace pc
