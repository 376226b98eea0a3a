/*
 * Serves INT 15h requests for memory above 1 MB. int15_handler picks the function from AH, and
 * block_move checks the whole request before it copies, so a refused move changes no memory.
 * Results go back in the caller's register frame.
 */
#include "platform/host/bios/ext_memory_bios.h"

#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/memory/physical_memory.h"

namespace pc::ext_memory {

namespace {

void set_status(IntFrame& regs, uint8_t status) {
    regs.set_ah(status);
    if (status == 0)
        regs.flags = static_cast<uint16_t>(regs.flags & ~INT_FLAG_CARRY);
    else
        regs.flags = static_cast<uint16_t>(regs.flags | INT_FLAG_CARRY);
}

// Puts a little-endian 24-bit address together: bytes 00h, 00h, 10h give 100000h, the first byte
// above 1 MB.
uint32_t base24(const PhysicalMemory& mem, uint32_t at) {
    return uint32_t{mem.read8(at)} | uint32_t{mem.read8(at + 1)} << 8 | uint32_t{mem.read8(at + 2)} << 16;
}

uint8_t block_move(Machine& m, const IntFrame& regs) {
    if (regs.cx > kMaxMoveWords) return kMoveFailed;
    PhysicalMemory& mem = m.memory();
    // The real-mode address wraps at 1 MB: ES = FFFFh with SI = 0010h gives 100000h, which becomes
    // 0.
    const uint32_t table = ((uint32_t{regs.es} << 4) + regs.si) & 0xFFFFF;
    const uint32_t source = base24(mem, table + 18);
    const uint32_t destination = base24(mem, table + 26);
    // Widened before doubling, since the largest count, 8000h words, is 10000h bytes and would not
    // fit in 16 bits.
    const uint32_t bytes = uint32_t{regs.cx} * 2;
    if (!mem.contains(source, bytes) || !mem.contains(destination, bytes)) return kMoveFailed;
    mem.copy(destination, source, bytes);
    return 0;
}

}  // namespace

IntVector int15_handler(IntFrame& regs) {
    Machine& m = machine();
    switch (regs.ah()) {
    case 0x87:
        set_status(regs, block_move(m, regs));
        break;
    case 0x88: {
        const uint32_t kb = m.memory().extended_kb();
        regs.ax = static_cast<uint16_t>(kb > 0xFFFF ? 0xFFFF : kb);
        // Carry is cleared by hand because set_status would overwrite AH, the high half of the
        // size just returned.
        regs.flags = static_cast<uint16_t>(regs.flags & ~INT_FLAG_CARRY);
        break;
    }
    default:
        set_status(regs, kUnsupported);
        break;
    }
    return INT_IRET;
}

}  // namespace pc::ext_memory
