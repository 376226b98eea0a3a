#pragma once
// Capacity query of the Hoardix store, and the store's error hook.
//
// A capacity is a count of KB (0 to 65534) as an unsigned 16-bit value;
// HX_QUERY_FAILED (0xFFFF, -1 signed) means failure. Callers compare results
// unsigned.
#include <cstdint>

#include "platform/far.h"

// Store kinds.
inline constexpr int16_t HX_XMS = 1;     // a block of XMS memory
inline constexpr int16_t HX_EXTMEM = 2;  // raw extended memory, top of what the BIOS reports
inline constexpr int16_t HX_SWAP = 3;    // a swap file on a disk drive

inline constexpr uint16_t HX_QUERY_FAILED = 0xFFFF;
// A drive with 65535 KB or more free reports this, the same as 65534 KB.
inline constexpr uint16_t HX_QUERY_SATURATED = 0xFFFE;

using HxErrorHook = void (*)();

// The store's one error hook; every failing store operation calls it before
// returning its failure value. Starts as hx_default_error; change it with
// hx_set_error_hook.
extern HxErrorHook hx_error_hook;

// The XMS driver's entry point: null until a kind-1 query finds a driver,
// then the last one found. The XMS backend calls the driver only through it.
extern FarPtr hx_xms_entry;

// KB that a store of kind could hold now. drive (0 = A:) is used by kind 3
// only. A failure (also a kind other than 1, 2, 3) calls the hook and, if it
// returns, gives HX_QUERY_FAILED.
uint16_t hx_query_free(int16_t kind, int16_t drive);

void hx_set_error_hook(HxErrorHook fn);

// Video mode 3, "Hoardix error !" on standard output, exit 255. It closes no
// store; leaving through dos_exit puts back every interrupt vector the
// program still has replaced (INT 15h of an open extended-memory store).
[[noreturn]] void hx_default_error();

// The kind pieces; none of them calls the hook.
// Largest free XMS block in KB; 0 without a driver; HX_QUERY_FAILED when the
// driver reports an error. Stores the driver's entry in hx_xms_entry.
uint16_t hx_xms_largest();
// The BIOS extended-memory size (INT 15h function 88h) as the call gives it.
uint16_t hx_ext_size();
// Free KB of drive (0 = A:), HX_QUERY_SATURATED from 65535 KB up,
// HX_QUERY_FAILED for an invalid drive.
uint16_t hx_drive_free(int16_t drive);
