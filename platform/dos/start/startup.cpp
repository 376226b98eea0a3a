// The start of every program after crt0.S: the program's memory block
// shrunk to what it uses (so that programs it starts find memory), DOS's
// Ctrl-C and critical-error exits routed through the program's own way out,
// static constructors, then the program's entry and dos_exit with its
// result.
#include <cstdint>

#include "platform/dos/cpu/machine.h"
#include "platform/dos.h"
#include "platform/interrupts.h"

extern "C" {
// The program's entry, generated for each program (see CMakeLists.txt).
int16_t dosrt_main();
[[noreturn]] void dosrt_start_cpp(uint32_t psp);
uint16_t dosrt_psp = 0;

using InitFunction = void (*)();
extern InitFunction dosrt_init_array_start[];
extern InitFunction dosrt_init_array_end[];
}

namespace {

constexpr uint8_t INT_CTRL_C = 0x23;
constexpr uint8_t INT_CRITICAL_ERROR = 0x24;
constexpr uint8_t CRITICAL_FAIL = 3;
constexpr int16_t EXIT_BROKEN = 3;

// Ctrl-C seen by DOS: end through dos_exit, which puts back the vectors
// the program changed (DOS itself would end the program with them still
// pointing into it).
IntVector on_ctrl_c(IntFrame&) { dos_exit(EXIT_BROKEN); }

// A drive that is not ready or a disk error: the call fails and the program
// sees -1, instead of DOS's "Abort, Retry, Fail?" ending it behind its back.
IntVector on_critical_error(IntFrame& regs) {
    regs.set_al(CRITICAL_FAIL);
    return INT_IRET;
}

// DOS puts both back from the PSP when the program ends, so they are set
// past dos_setvect's record.
void set_exit_vector(uint8_t n, IntHandler handler) {
    IntVector v = int_vector_of(handler);
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>(0x2500 | n);
    r.ds = v.seg;
    r.dx = v.off;
    dosrt::intr(0x21, r);
}

void shrink_memory_block() {
    IntFrame r = dosrt::regs();
    r.es = dosrt_psp;
    r.bx = static_cast<uint16_t>(dosrt::data_segment() + 0x1000u - dosrt_psp);
    dosrt::dos_call(0x4A, r);
}

}  // namespace

void dosrt_start_cpp(uint32_t psp) {
    dosrt_psp = static_cast<uint16_t>(psp);
    shrink_memory_block();
    set_exit_vector(INT_CTRL_C, on_ctrl_c);
    set_exit_vector(INT_CRITICAL_ERROR, on_critical_error);
    for (InitFunction* f = dosrt_init_array_start; f != dosrt_init_array_end; ++f) (*f)();
    dos_exit(dosrt_main());
}
