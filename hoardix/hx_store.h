#pragma once
// The Hoardix block store: numbered blocks of whole KB kept in one backing
// region (an XMS block, the top of extended memory or a swap file) whose
// size is fixed at open. The layout lives in a table in conventional memory;
// the region holds only block contents. Every failure calls hx_error_hook
// and then gives -1.
//
// Order of calls: hx_open, any mix of hx_alloc / hx_write / hx_read /
// hx_free, hx_close. Transfers always move a block's whole byte size.
#include <cstdint>

#include "platform/far.h"

// One entry of the table, six 16-bit fields in this order.
struct hx_block {
    uint16_t start_kb;  // where the block begins, KB from the region's start
    uint16_t bytes;     // size in bytes, even
    uint16_t kb;        // size in KB, rounded up
    int16_t prev;       // entry before this one in address order, -1 for none
    int16_t next;       // entry after this one in address order, -1 for none
    int16_t in_use;     // 1 while on the chain, 0 when free
};

inline constexpr int16_t HX_TABLE_ENTRIES = 256;
inline constexpr int16_t HX_HEAD = 0;         // sentinel at KB 0
inline constexpr int16_t HX_TAIL = 1;         // sentinel at the region's end
inline constexpr int16_t HX_FIRST_BLOCK = 2;  // blocks are entries 2 to 255

// 0 while closed, otherwise the open kind (HX_XMS, HX_EXTMEM, HX_SWAP).
extern int16_t hx_kind;
// The chain from HX_HEAD along next to HX_TAIL holds exactly the entries in
// use, in ascending start_kb, with prev and next mutual and no two extents
// overlapping. Free space is the gaps between neighbours.
extern hx_block hx_blocks[HX_TABLE_ENTRIES];

// Opens a store of kind with size_kb KB (drive, 0 = A:, for HX_SWAP only).
int16_t hx_open(int16_t kind, int16_t drive, uint16_t size_kb);
// A new block of bytes (even, 0 to 65534) at the lowest address where it
// fits: its index (2 to 255) or -1.
int16_t hx_alloc(uint16_t bytes);
int16_t hx_free(int16_t index);
// Copies the whole block into far memory at dst.
int16_t hx_read(FarPtr dst, int16_t index);
// Copies the block's full size from far memory at src into the store.
int16_t hx_write(int16_t index, FarPtr src);
// Releases the backend. On failure the store stays open with its blocks.
int16_t hx_close();

// First fit in address order: the entry after whose end a block of bytes
// fits, or -1 (after calling the hook) when no gap is large enough.
int16_t hx_find_gap(uint16_t bytes);
// Links a new block of bytes right after entry after: the lowest free index,
// or -1 (without the hook) when all 254 block entries are in use.
int16_t hx_link_block(int16_t after, uint16_t bytes);
