#pragma once
// Real-mode memory as the programs see it: segment:offset far pointers and
// direct access to any byte or word of the machine's first megabyte.
#include <cstdint>

// A far pointer laid out as on the 8086: offset in the low word, segment in
// the high word.
struct FarPtr {
    uint16_t off;
    uint16_t seg;
};

constexpr FarPtr far_ptr(uint16_t seg, uint16_t off) { return FarPtr{off, seg}; }
constexpr bool far_is_null(FarPtr p) { return p.seg == 0 && p.off == 0; }
constexpr bool far_equal(FarPtr a, FarPtr b) { return a.seg == b.seg && a.off == b.off; }

// The address segment * 16 + offset, wrapping at 1 MB as with address line
// 20 off. Any segment and offset are valid.
uint8_t peek8(uint16_t seg, uint16_t off);
uint16_t peek16(uint16_t seg, uint16_t off);  // little endian, low byte at off
void poke8(uint16_t seg, uint16_t off, uint8_t value);
void poke16(uint16_t seg, uint16_t off, uint16_t value);

// Copies between the program's own (near) data and far memory. The far side
// advances its offset and wraps within its segment, as string moves do.
void far_read(void* dst, FarPtr src, uint16_t count);
void far_write(FarPtr dst, const void* src, uint16_t count);
