/*
 * Holds one locked extended-memory block as the store's region. Open allocates it through the
 * driver, locks it to learn its physical address, checks that address, and only then records
 * handle, base and size; close unlocks and frees it. Reads and writes do not call the driver here:
 * they hand the recorded base and size to the block move. A nonzero handle marks the backend as
 * open.
 */
#include "hoardix/hx_xms.h"

#include "hoardix/hx_move.h"
#include "hoardix/hx_query.h"
#include "platform/dos.h"

uint16_t hx_xms_handle = 0;
uint16_t hx_xms_base_kb = 0;
uint16_t hx_xms_size_kb = 0;

namespace {
constexpr uint8_t XMS_ALLOC = 0x09;
constexpr uint8_t XMS_FREE = 0x0A;
constexpr uint8_t XMS_LOCK = 0x0C;
constexpr uint8_t XMS_UNLOCK = 0x0D;
constexpr uint32_t ONE_MB = 0x100000;

XmsRegs driver(uint8_t fn, uint16_t dx) { return xms_call(hx_xms_entry, fn, dx, 0); }

// An address of 110000h gives (110000h - 100000h) / 1024 = 64. The result is meaningful as an
// unsigned KB position only for addresses from 1 MB up, which open checks before it uses it.
int16_t kb_above_1mb(uint32_t address) {
    int32_t kb = static_cast<int32_t>(address - ONE_MB) / 1024;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(kb) & 0xFFFF));
}

// The block can be addressed as a region of whole KB below 16 MB, so no
// transfer ever reaches memory outside it.
bool block_addressable(uint32_t address, uint16_t size_kb) {
    // The base is kept in whole KB, so the low ten address bits must be clear. The lower bound
    // also keeps the unsigned subtraction below from wrapping.
    if (address < ONE_MB || (address & 0x3FF) != 0) {
        return false;
    }
    uint32_t kb = (address - ONE_MB) >> 10;
    // The sum is made in 32 bits, so a large size cannot wrap round to a small one.
    return kb + size_kb <= HX_KB_LIMIT_16MB;
}
}  // namespace

int16_t hx_xms_alloc(uint16_t size_kb) {
    XmsRegs out = driver(XMS_ALLOC, size_kb);
    return out.ax != 0 ? static_cast<int16_t>(out.dx) : static_cast<int16_t>(-1);
}

int16_t hx_xms_lock_address(uint16_t handle, uint32_t* address) {
    XmsRegs out = driver(XMS_LOCK, handle);
    if (out.ax == 0) {
        return -1;
    }
    *address = (static_cast<uint32_t>(out.dx) << 16) | out.bx;
    return 0;
}

int16_t hx_xms_lock(uint16_t handle) {
    uint32_t address = 0;
    if (hx_xms_lock_address(handle, &address) != 0) {
        return -1;
    }
    return kb_above_1mb(address);
}

int16_t hx_xms_unlock(uint16_t handle) { return driver(XMS_UNLOCK, handle).ax != 0 ? 0 : -1; }

int16_t hx_xms_dealloc(uint16_t handle) { return driver(XMS_FREE, handle).ax != 0 ? 0 : -1; }

int16_t hx_xms_open(uint16_t size_kb) {
    if (hx_xms_handle != 0 || far_is_null(hx_xms_entry)) {
        return -1;
    }
    int16_t handle = hx_xms_alloc(size_kb);
    if (handle == -1) {
        return -1;
    }
    uint16_t h = static_cast<uint16_t>(handle);
    uint32_t address = 0;
    if (hx_xms_lock_address(h, &address) != 0) {
        hx_xms_dealloc(h);
        hx_xms_handle = 0;
        return -1;
    }
    if (!block_addressable(address, size_kb)) {
        // An XMS driver refuses to free a block that is still locked, so the unlock comes first.
        hx_xms_unlock(h);
        hx_xms_dealloc(h);
        hx_xms_handle = 0;
        return -1;
    }
    hx_xms_handle = h;
    hx_xms_base_kb = static_cast<uint16_t>(kb_above_1mb(address));
    hx_xms_size_kb = size_kb;
    return 0;
}

int16_t hx_xms_close() {
    if (hx_xms_handle == 0) {
        return -1;
    }
    if (hx_xms_unlock(hx_xms_handle) != 0) {
        return -1;
    }
    if (hx_xms_dealloc(hx_xms_handle) != 0) {
        return -1;
    }
    hx_xms_handle = 0;
    return 0;
}

uint16_t hx_xms_read(FarPtr dst, uint16_t start_kb, uint16_t bytes) {
    return hx_move_from_region(dst, start_kb, bytes, hx_xms_base_kb, hx_xms_size_kb);
}

uint16_t hx_xms_write(uint16_t start_kb, FarPtr src, uint16_t bytes) {
    return hx_move_to_region(start_kb, src, bytes, hx_xms_base_kb, hx_xms_size_kb);
}
