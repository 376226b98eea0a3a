// interrupts.h on the host: INT n through the vector table, and the
// interrupt flag.
#include "platform/interrupts.h"

#include "platform/host/cpu/handler_registry.h"
#include "platform/host/cpu/vector_table.h"
#include "platform/host/machine/machine.h"

void int_call(uint8_t n, IntFrame& regs) {
    pc::Machine& m = pc::machine();
    m.tick();
    pc::dispatch_far(pc::read_vector(m, n), regs);
}

uint16_t int_disable() {
    pc::Machine& m = pc::machine();
    const uint16_t previous = m.cpu_flags();
    m.set_cpu_flags(static_cast<uint16_t>(previous & ~INT_FLAG_IF));
    return previous;
}

void int_restore(uint16_t previous_flags) {
    pc::Machine& m = pc::machine();
    m.set_cpu_flags(static_cast<uint16_t>((m.cpu_flags() & ~INT_FLAG_IF) | (previous_flags & INT_FLAG_IF)));
}
