#include "hoardix/hx_move.h"

#include "platform/dos.h"

uint8_t hx_move_gdt[HX_GDT_BYTES] = {
    0,    0,    0, 0, 0, 0,    0, 0,  // dummy descriptor
    0,    0,    0, 0, 0, 0,    0, 0,  // the table itself (the BIOS fills it)
    0xFF, 0xFF, 0, 0, 0, 0x93, 0, 0,  // source: limit, base, rights, reserved
    0xFF, 0xFF, 0, 0, 0, 0x93, 0, 0,  // destination
    0,    0,    0, 0, 0, 0,    0, 0,  // BIOS code segment (the BIOS fills it)
    0,    0,    0, 0, 0, 0,    0, 0,  // stack segment (the BIOS fills it)
};

namespace {

// 100000h + kb_position * 1024 in 24 bits: the low word of kb * 1024 and a
// third byte of its bits 16 to 23 plus 10h, modulo 256.
void put_region_base(uint16_t at, uint16_t kb_position) {
    uint32_t offset = static_cast<uint32_t>(kb_position) << 10;
    hx_move_gdt[at] = static_cast<uint8_t>(offset & 0xFF);
    hx_move_gdt[at + 1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
    hx_move_gdt[at + 2] = static_cast<uint8_t>(((offset >> 16) + 0x10) & 0xFF);
}

void put_far_base(uint16_t at, FarPtr p) {
    uint32_t linear = hx_linear(p);
    hx_move_gdt[at] = static_cast<uint8_t>(linear & 0xFF);
    hx_move_gdt[at + 1] = static_cast<uint8_t>((linear >> 8) & 0xFF);
    hx_move_gdt[at + 2] = static_cast<uint8_t>((linear >> 16) & 0xFF);
}

bool block_inside(uint16_t start_kb, uint16_t bytes, uint16_t base_kb, uint16_t region_kb) {
    // Summed wider than 16 bits, so a start near 65535 cannot wrap into range.
    uint32_t end_kb = static_cast<uint32_t>(start_kb) + hx_kb_span(bytes);
    return end_kb <= region_kb && hx_region_addressable(base_kb, region_kb);
}

uint16_t move(bool to_region, FarPtr far_side, uint16_t start_kb, uint16_t bytes, uint16_t base_kb,
              uint16_t region_kb) {
    if (!block_inside(start_kb, bytes, base_kb, region_kb)) {
        return HX_MOVE_OUTSIDE;
    }
    uint16_t kb_position = static_cast<uint16_t>(base_kb + start_kb);
    if (to_region) {
        put_far_base(HX_GDT_SOURCE_BASE, far_side);
        put_region_base(HX_GDT_DEST_BASE, kb_position);
    } else {
        put_region_base(HX_GDT_SOURCE_BASE, kb_position);
        put_far_base(HX_GDT_DEST_BASE, far_side);
    }
    return bios_ext_move(hx_move_gdt, static_cast<uint16_t>(bytes / 2));
}

}  // namespace

uint32_t hx_linear(FarPtr p) { return (static_cast<uint32_t>(p.seg) << 4) + p.off; }

uint16_t hx_kb_span(uint16_t bytes) { return static_cast<uint16_t>(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0)); }

bool hx_region_addressable(uint16_t base_kb, uint16_t size_kb) {
    return size_kb == 0 || static_cast<uint32_t>(base_kb) + size_kb <= HX_KB_LIMIT_16MB;
}

uint16_t hx_move_from_region(FarPtr dst, uint16_t start_kb, uint16_t bytes, uint16_t base_kb, uint16_t region_kb) {
    return move(false, dst, start_kb, bytes, base_kb, region_kb);
}

uint16_t hx_move_to_region(uint16_t start_kb, FarPtr src, uint16_t bytes, uint16_t base_kb, uint16_t region_kb) {
    return move(true, src, start_kb, bytes, base_kb, region_kb);
}
