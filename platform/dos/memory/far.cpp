// far.h on the real machine: FS reaches any segment for single accesses
// (the compiled code never uses FS, and interrupt entries preserve it);
// block copies are string moves with 16-bit addressing, so the far offset
// wraps within its segment as the contract says.
#include "platform/far.h"

uint8_t peek8(uint16_t seg, uint16_t off) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(seg), "r"(static_cast<uint32_t>(off))
                 : "memory");
    return value;
}

uint16_t peek16(uint16_t seg, uint16_t off) {
    // A word at offset FFFFh takes its high byte from offset 0 of the same
    // segment on a 386 only through a fault; read it byte by byte instead.
    if (off == 0xFFFF) return static_cast<uint16_t>(peek8(seg, off) | (peek8(seg, 0) << 8));
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(seg), "r"(static_cast<uint32_t>(off))
                 : "memory");
    return value;
}

void poke8(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(seg), "q"(value), "r"(static_cast<uint32_t>(off))
                 : "memory");
}

void poke16(uint16_t seg, uint16_t off, uint16_t value) {
    if (off == 0xFFFF) {
        poke8(seg, off, static_cast<uint8_t>(value));
        poke8(seg, 0, static_cast<uint8_t>(value >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
                 :
                 : "r"(seg), "r"(value), "r"(static_cast<uint32_t>(off))
                 : "memory");
}

void far_read(void* dst, FarPtr src, uint16_t count) {
    uint32_t si = src.off;
    uint32_t di = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst));
    uint32_t cx = count;
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%si), %%es:(%%di)"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(src.seg)
                 : "memory");
}

void far_write(FarPtr dst, const void* src, uint16_t count) {
    uint32_t si = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(src));
    uint32_t di = dst.off;
    uint32_t cx = count;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb (%%si), %%es:(%%di)\n\tpopw %%es"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"(dst.seg)
                 : "memory");
}
