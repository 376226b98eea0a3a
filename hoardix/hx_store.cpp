/*
 * Keeps the layout as a doubly linked chain inside a fixed array and sends transfers to the
 * backend that hx_kind selects. hx_open checks capacity, opens the backend and lays two sentinels;
 * hx_alloc then has hx_find_gap choose a place and hx_link_block claim an entry there. Freeing
 * only relinks neighbours, so the space joins the gap around it and no contents move. The table
 * means something only while hx_kind is nonzero.
 */
#include "hoardix/hx_store.h"

#include "hoardix/hx_ext.h"
#include "hoardix/hx_move.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"

int16_t hx_kind = 0;
hx_block hx_blocks[HX_TABLE_ENTRIES] = {};

namespace {

// The default hook ends the program, so callers see the -1 only when a hook that returns has been
// set.
int16_t fail() {
    hx_error_hook();
    return -1;
}

bool known_kind(int16_t kind) { return kind == HX_XMS || kind == HX_EXTMEM || kind == HX_SWAP; }

bool valid_index(int16_t index) { return index >= 0 && index < HX_TABLE_ENTRIES; }

// Sentinels are refused too: unlinking one would use its -1 link as a table index.
bool allocated_block(int16_t index) {
    return index >= HX_FIRST_BLOCK && index < HX_TABLE_ENTRIES && hx_blocks[index].in_use == 1;
}

int16_t backend_open(int16_t kind, int16_t drive, uint16_t size_kb) {
    switch (kind) {
    case HX_XMS:
        return hx_xms_open(size_kb);
    case HX_EXTMEM:
        return hx_ext_open(size_kb);
    case HX_SWAP:
        return hx_swap_open(drive, size_kb);
    default:
        return -1;
    }
}

int16_t backend_close() {
    switch (hx_kind) {
    case HX_XMS:
        return hx_xms_close();
    case HX_EXTMEM:
        return hx_ext_close();
    case HX_SWAP:
        return hx_swap_close();
    default:
        return -1;
    }
}

// 0 when done, anything else is a failure.
uint16_t backend_read(FarPtr dst, const hx_block& b) {
    switch (hx_kind) {
    case HX_XMS:
        return hx_xms_read(dst, b.start_kb, b.bytes);
    case HX_EXTMEM:
        return hx_ext_read(dst, b.start_kb, b.bytes);
    case HX_SWAP:
        return static_cast<uint16_t>(hx_swap_read(dst, b.start_kb, b.bytes));
    default:
        return 0xFFFF;
    }
}

uint16_t backend_write(const hx_block& b, FarPtr src) {
    switch (hx_kind) {
    case HX_XMS:
        return hx_xms_write(b.start_kb, src, b.bytes);
    case HX_EXTMEM:
        return hx_ext_write(b.start_kb, src, b.bytes);
    case HX_SWAP:
        return static_cast<uint16_t>(hx_swap_write(b.start_kb, src, b.bytes));
    default:
        return 0xFFFF;
    }
}

void set_up_table(uint16_t size_kb) {
    hx_blocks[HX_HEAD] = hx_block{0, 0, 0, -1, HX_TAIL, 1};
    // The tail starts at size_kb, so the space after the last block is measured like any other
    // gap; a new 100 KB store has one gap of 100 - (0 + 0).
    hx_blocks[HX_TAIL] = hx_block{size_kb, 0, 0, HX_HEAD, -1, 1};
    // Clearing in_use is enough, because hx_link_block rewrites the other fields when it claims an
    // entry.
    for (int16_t i = HX_FIRST_BLOCK; i < HX_TABLE_ENTRIES; ++i) {
        hx_blocks[i].in_use = 0;
    }
}

}  // namespace

int16_t hx_open(int16_t kind, int16_t drive, uint16_t size_kb) {
    if (hx_kind != 0 || !known_kind(kind)) {
        return fail();
    }
    // A failed query answers 0xFFFF after calling the hook itself; that
    // value passes this test and the backend decides.
    if (hx_query_free(kind, drive) < size_kb) {
        return fail();
    }
    int16_t result = backend_open(kind, drive, size_kb);
    if (result == -1) {
        return fail();
    }
    hx_kind = kind;
    set_up_table(size_kb);
    return result;
}

int16_t hx_find_gap(uint16_t bytes) {
    uint16_t needed_kb = hx_kb_span(bytes);
    int16_t current = HX_HEAD;
    // Each step moves one entry along; a sound chain ends within the table.
    for (int16_t steps = 0; steps < HX_TABLE_ENTRIES; ++steps) {
        if (!valid_index(current)) {
            break;
        }
        const hx_block& here = hx_blocks[current];
        // A full search normally ends here, at the tail, whose next is -1.
        if (here.in_use != 1 || !valid_index(here.next)) {
            break;
        }
        const hx_block& after = hx_blocks[here.next];
        if (after.in_use != 1) {
            break;
        }
        // A block at KB 0 of 3 KB followed by one at KB 5 leaves 2: 2048 bytes fit, while 2050
        // need 3 KB and the search goes on. A request of 0 bytes fits even a gap of 0.
        uint16_t gap = static_cast<uint16_t>(after.start_kb - (here.start_kb + here.kb));
        if (gap >= needed_kb) {
            return current;
        }
        current = here.next;
    }
    return fail();
}

int16_t hx_link_block(int16_t after, uint16_t bytes) {
    if (!valid_index(after) || !valid_index(hx_blocks[after].next)) {
        return -1;
    }
    int16_t index = HX_FIRST_BLOCK;
    while (index < HX_TABLE_ENTRIES && hx_blocks[index].in_use == 1) {
        ++index;
    }
    if (index == HX_TABLE_ENTRIES) {
        return -1;
    }
    hx_block& chosen = hx_blocks[after];
    hx_block& block = hx_blocks[index];
    // Nothing here checks the room, so after must be an entry that hx_find_gap returned for the
    // same size.
    block.start_kb = static_cast<uint16_t>(chosen.start_kb + chosen.kb);
    block.bytes = bytes;
    block.kb = hx_kb_span(bytes);
    block.prev = after;
    block.next = chosen.next;
    // The old successor has to be updated before chosen.next is overwritten, or its index is lost.
    hx_blocks[chosen.next].prev = index;
    chosen.next = index;
    block.in_use = 1;
    return index;
}

int16_t hx_alloc(uint16_t bytes) {
    // The block mover counts 16-bit words, so an odd size would lose its last byte.
    if (hx_kind == 0 || bytes % 2 != 0) {
        return fail();
    }
    int16_t after = hx_find_gap(bytes);
    if (after == -1) {
        return fail();  // the second hook call: hx_find_gap has made the first
    }
    int16_t index = hx_link_block(after, bytes);
    if (index == -1) {
        return fail();
    }
    return index;
}

int16_t hx_free(int16_t index) {
    if (hx_kind == 0 || !allocated_block(index)) {
        return fail();
    }
    hx_block& block = hx_blocks[index];
    // Both neighbours exist, since every block lies between the sentinels.
    hx_blocks[block.prev].next = block.next;
    hx_blocks[block.next].prev = block.prev;
    block.in_use = 0;
    return 0;
}

int16_t hx_read(FarPtr dst, int16_t index) {
    if (hx_kind == 0 || !allocated_block(index)) {
        return fail();
    }
    // Backends report failure differently, as a BIOS status, 0xFFFF or a -1 cast to 0xFFFF, so
    // only 0 counts as done.
    if (backend_read(dst, hx_blocks[index]) != 0) {
        return fail();
    }
    return 0;
}

int16_t hx_write(int16_t index, FarPtr src) {
    if (hx_kind == 0 || !allocated_block(index)) {
        return fail();
    }
    if (backend_write(hx_blocks[index], src) != 0) {
        return fail();
    }
    return 0;
}

int16_t hx_close() {
    if (hx_kind == 0) {
        return fail();
    }
    int16_t result = backend_close();
    if (result == -1) {
        return fail();
    }
    // The old entries stay in the table, but alloc, free, read and write test hx_kind first and
    // the next open lays out a new chain.
    hx_kind = 0;
    return result;
}
