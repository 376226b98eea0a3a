// The far.h primitives: every segment:offset names a byte of the first
// megabyte of the machine (address line 20 off), so no value can reach
// outside it.
#include "platform/far.h"

#include <cstring>

#include "platform/host/machine/machine.h"
#include "platform/host/memory/physical_memory.h"

namespace {

uint32_t real_mode_address(uint16_t seg, uint16_t off) { return ((uint32_t{seg} << 4) + off) & 0xFFFFF; }

uint8_t* low() { return pc::machine().memory().low(); }

// Whether count bytes at p lie in one piece: no wrap at the segment's end
// nor at 1 MB.
bool contiguous(FarPtr p, uint16_t count) {
    // (A copy of nothing takes the byte loop, which touches no pointer.)
    if (count == 0) return false;
    const uint32_t linear = (uint32_t{p.seg} << 4) + p.off;
    return uint32_t{p.off} + count <= 0x10000 && linear + count <= 0x100000;
}

}  // namespace

uint8_t peek8(uint16_t seg, uint16_t off) { return low()[real_mode_address(seg, off)]; }

uint16_t peek16(uint16_t seg, uint16_t off) {
    const uint8_t lo = peek8(seg, off);
    const uint8_t hi = peek8(seg, static_cast<uint16_t>(off + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
}

void poke8(uint16_t seg, uint16_t off, uint8_t value) { low()[real_mode_address(seg, off)] = value; }

void poke16(uint16_t seg, uint16_t off, uint16_t value) {
    poke8(seg, off, static_cast<uint8_t>(value & 0xFF));
    poke8(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(value >> 8));
}

void far_read(void* dst, FarPtr src, uint16_t count) {
    auto* out = static_cast<uint8_t*>(dst);
    uint8_t* mem = low();
    if (contiguous(src, count)) {
        std::memcpy(out, mem + real_mode_address(src.seg, src.off), count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) out[i] = mem[real_mode_address(src.seg, static_cast<uint16_t>(src.off + i))];
}

void far_write(FarPtr dst, const void* src, uint16_t count) {
    const auto* in = static_cast<const uint8_t*>(src);
    uint8_t* mem = low();
    if (contiguous(dst, count)) {
        std::memcpy(mem + real_mode_address(dst.seg, dst.off), in, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) mem[real_mode_address(dst.seg, static_cast<uint16_t>(dst.off + i))] = in[i];
}
