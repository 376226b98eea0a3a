#pragma once
// XMS backend: the store's region is one XMS block, allocated and locked at
// open and held until close. The locked block is addressed as extended
// memory and moved with the BIOS block move; the driver (reached through
// hx_xms_entry, which a kind-1 capacity query fills in) only allocates,
// locks, unlocks and frees it.
#include <cstdint>

#include "platform/far.h"

// Handle of the store's block; 0 while the backend holds none.
extern uint16_t hx_xms_handle;
// KB position of the locked block above 1 MB.
extern uint16_t hx_xms_base_kb;
// The block's size in KB, as requested at open.
extern uint16_t hx_xms_size_kb;

// Allocates and locks a size_kb block. -1 when a block is already held,
// when no driver entry is known, when the driver refuses, or when the locked
// block does not start on a KB boundary or reaches the 16 MB line (the block
// is then given back); nothing is held after a failure.
int16_t hx_xms_open(uint16_t size_kb);
// Unlocks and frees the block. -1 when none is held or the driver refuses
// (the handle is kept then).
int16_t hx_xms_close();

// Block transfers inside the block: 0 when done, 0xFFFF when the block does
// not lie inside it, otherwise the BIOS status.
uint16_t hx_xms_read(FarPtr dst, uint16_t start_kb, uint16_t bytes);
uint16_t hx_xms_write(uint16_t start_kb, FarPtr src, uint16_t bytes);

// Driver wrappers. The driver reports success with AX not 0; BL is not
// examined.
// The new block's handle, or -1.
int16_t hx_xms_alloc(uint16_t size_kb);
// Locks the block: (physical address - 100000h) / 1024, a signed 32-bit
// division, low 16 bits; or -1.
int16_t hx_xms_lock(uint16_t handle);
// Locks the block and gives its full physical address in *address: 0 or -1.
int16_t hx_xms_lock_address(uint16_t handle, uint32_t* address);
int16_t hx_xms_unlock(uint16_t handle);   // 0 or -1
int16_t hx_xms_dealloc(uint16_t handle);  // 0 or -1
