/*
 * Claims the region by arithmetic on the size the BIOS reports, then guards it by having INT 15h
 * report less. hx_ext_start_kb is both the open flag and the hook's answer, so open and close
 * change it only while the hook is not installed. Transfers hand start and size to the block
 * mover, which checks the bounds.
 */
#include "hoardix/hx_ext.h"

#include "hoardix/hx_move.h"
#include "hoardix/hx_query.h"
#include "platform/dos.h"

uint16_t hx_ext_start_kb = HX_EXT_CLOSED;
uint16_t hx_ext_size_kb = 0;
IntVector hx_ext_prev_vector = {0, 0};

namespace {
constexpr uint8_t BIOS_INT = 0x15;
constexpr uint8_t BIOS_EXT_SIZE_FN = 0x88;
}  // namespace

IntVector hx_ext_hook(IntFrame& regs) {
    if (regs.ah() == BIOS_EXT_SIZE_FN) {
        regs.ax = hx_ext_start_kb;
        return INT_IRET;
    }
    return hx_ext_prev_vector;
}

int16_t hx_ext_open(uint16_t size_kb) {
    if (hx_ext_start_kb != HX_EXT_CLOSED) {
        return -1;
    }
    uint16_t reported_kb = hx_ext_size();
    if (reported_kb < size_kb) {
        return -1;
    }
    // With 4096 KB reported and 1024 wanted, the region starts at 3072, and 3072 is what later
    // size queries get.
    uint16_t start_kb = static_cast<uint16_t>(reported_kb - size_kb);
    if (!hx_region_addressable(start_kb, size_kb)) {
        return -1;
    }
    // Size and start first: the handler must never answer with the closed marker.
    hx_ext_size_kb = size_kb;
    hx_ext_start_kb = start_kb;
    hx_ext_prev_vector = dos_getvect(BIOS_INT);
    dos_setvect(BIOS_INT, int_vector_of(hx_ext_hook));
    return 0;
}

int16_t hx_ext_close() {
    if (hx_ext_start_kb == HX_EXT_CLOSED) {
        return -1;
    }
    // The vector goes back before the start is reset, for the same reason.
    dos_setvect(BIOS_INT, hx_ext_prev_vector);
    hx_ext_start_kb = HX_EXT_CLOSED;
    // Size 0 makes the mover refuse a later transfer of one byte or more.
    hx_ext_size_kb = 0;
    return 0;
}

uint16_t hx_ext_read(FarPtr dst, uint16_t start_kb, uint16_t bytes) {
    return hx_move_from_region(dst, start_kb, bytes, hx_ext_start_kb, hx_ext_size_kb);
}

uint16_t hx_ext_write(uint16_t start_kb, FarPtr src, uint16_t bytes) {
    return hx_move_to_region(start_kb, src, bytes, hx_ext_start_kb, hx_ext_size_kb);
}
