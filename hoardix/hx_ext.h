#pragma once
// Extended-memory backend: the store's region is the top of the extended
// memory that the BIOS reports. While open, an INT 15h handler answers the
// size query (function 88h) with the region's start, so every other caller
// sees extended memory end where the region begins.
#include <cstdint>

#include "platform/far.h"
#include "platform/interrupts.h"

inline constexpr uint16_t HX_EXT_CLOSED = 0xFFFF;

// KB position above 1 MB where the region begins; HX_EXT_CLOSED while closed.
extern uint16_t hx_ext_start_kb;
// The region's size in KB, 0 while closed.
extern uint16_t hx_ext_size_kb;
// The INT 15h vector found at open; the handler passes other calls to it.
extern IntVector hx_ext_prev_vector;

// Reserves size_kb KB at the top of extended memory and installs the
// handler. -1 when already open, when the BIOS reports less than size_kb, or
// when the region would reach the 16 MB line; nothing changes then.
int16_t hx_ext_open(uint16_t size_kb);
// Puts INT 15h back and releases the region. -1 when closed.
int16_t hx_ext_close();

// The INT 15h handler: AH = 88h gives AX = hx_ext_start_kb; every other
// function goes on to hx_ext_prev_vector untouched.
IntVector hx_ext_hook(IntFrame& regs);

// Block transfers inside the region: 0 when done, HX_MOVE_OUTSIDE (0xFFFF)
// when the block does not lie inside it, otherwise the BIOS status.
uint16_t hx_ext_read(FarPtr dst, uint16_t start_kb, uint16_t bytes);
uint16_t hx_ext_write(uint16_t start_kb, FarPtr src, uint16_t bytes);
