// The vector table in memory and the DOS calls that get and set it. A
// change made with dos_setvect is noted in the running program's record so
// that its end puts the vector back.
#include "platform/host/cpu/vector_table.h"
#include "platform/host/machine/machine.h"
#include "platform/host/memory/physical_memory.h"
#include "platform/host/runtime/programs.h"
#include "platform/dos.h"

namespace pc {

IntVector read_vector(const Machine& machine, uint8_t n) {
    const uint8_t* p = machine.memory().low() + n * 4;
    return IntVector{static_cast<uint16_t>(p[0] | (p[1] << 8)), static_cast<uint16_t>(p[2] | (p[3] << 8))};
}

void write_vector(Machine& machine, uint8_t n, IntVector vector) {
    uint8_t* p = machine.memory().low() + n * 4;
    p[0] = static_cast<uint8_t>(vector.off & 0xFF);
    p[1] = static_cast<uint8_t>(vector.off >> 8);
    p[2] = static_cast<uint8_t>(vector.seg & 0xFF);
    p[3] = static_cast<uint8_t>(vector.seg >> 8);
}

}  // namespace pc

IntVector dos_getvect(uint8_t n) { return pc::read_vector(pc::machine(), n); }

void dos_setvect(uint8_t n, IntVector handler) {
    pc::Machine& m = pc::machine();
    m.programs().note_vector_change(n, pc::read_vector(m, n));
    pc::write_vector(m, n, handler);
}
