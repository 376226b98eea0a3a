#pragma once
// The block move between far memory and physical memory above the 1 MB
// line, through the BIOS (INT 15h function 87h) and one descriptor table.
// The extended-memory and XMS backends build their transfers on it.
#include <cstdint>

#include "platform/far.h"

// The table that INT 15h function 87h takes: six descriptors of 8 bytes. The
// limits (FFFFh) and access rights (93h) of the source and destination
// descriptors are fixed; each move rewrites only their 24-bit bases (offsets
// 18 and 26, low byte first). Everything else stays zero for the BIOS.
inline constexpr uint16_t HX_GDT_BYTES = 48;
inline constexpr uint16_t HX_GDT_SOURCE_BASE = 18;
inline constexpr uint16_t HX_GDT_DEST_BASE = 26;
extern uint8_t hx_move_gdt[HX_GDT_BYTES];

// Result of a move whose block does not lie inside its region.
inline constexpr uint16_t HX_MOVE_OUTSIDE = 0xFFFF;

// KB positions above 1 MB from this one up lie at or beyond the 16 MB line,
// which a 24-bit address cannot reach.
inline constexpr uint16_t HX_KB_LIMIT_16MB = 15360;

// The physical address segment * 16 + offset (at most 10FFEFh).
uint32_t hx_linear(FarPtr p);

// KB that a block of bytes spans: rounded up.
uint16_t hx_kb_span(uint16_t bytes);

// True when every KB of the region of size_kb at base_kb above 1 MB lies
// below the 16 MB line (an empty region always does).
bool hx_region_addressable(uint16_t base_kb, uint16_t size_kb);

// Moves a block at start_kb of bytes bytes within the region of region_kb
// KB at base_kb above 1 MB. HX_MOVE_OUTSIDE when the block does not lie
// inside the region (or the region is not below 16 MB), nothing moved;
// otherwise the BIOS status, 0 = done.
uint16_t hx_move_from_region(FarPtr dst, uint16_t start_kb, uint16_t bytes, uint16_t base_kb, uint16_t region_kb);
uint16_t hx_move_to_region(uint16_t start_kb, FarPtr src, uint16_t bytes, uint16_t base_kb, uint16_t region_kb);
