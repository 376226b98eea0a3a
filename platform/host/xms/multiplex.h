#pragma once
// INT 2Fh, the DOS multiplex interrupt. DOS's own handler answers nothing;
// the XMS driver hooks it for AX=4300h (AL=80h: installed) and AX=4310h
// (ES:BX: the driver's entry) and passes every other call on.
#include "platform/interrupts.h"

namespace pc::multiplex {

IntVector dos_int2f_handler(IntFrame& regs);
IntVector xms_int2f_hook(IntFrame& regs);

}  // namespace pc::multiplex
