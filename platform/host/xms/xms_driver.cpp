/*
 * Implements the XMS driver as a table of 64 block slots over a pool measured in KB. A far call to
 * the entry reaches entry_handler, which hands the registers to the loaded driver's call; that
 * picks the function by AH and writes the results into the same frame. Free space is not stored
 * anywhere: it is worked out from the used slots when needed, so allocating or freeing only has to
 * update one slot. The INT 15h hook hides the extended memory from programs that ask the BIOS for
 * its size.
 */
#include "platform/host/xms/xms_driver.h"

#include <algorithm>

#include "platform/host/bios/ext_memory_bios.h"
#include "platform/host/cpu/handler_registry.h"
#include "platform/host/machine/machine.h"
#include "platform/host/memory/physical_memory.h"

namespace pc {

namespace {

IntVector entry_handler(IntFrame& regs) {
    // With no driver in the machine the registers go back unchanged.
    if (XmsDriver* xms = machine().xms()) xms->call(regs);
    return INT_IRET;
}

// While the driver is loaded it owns extended memory: the BIOS size query
// reports none left. Other functions go on to the BIOS.
IntVector int15_hook_handler(IntFrame& regs) {
    if (regs.ah() == 0x88) {
        regs.ax = 0;
        // Carry clear marks the 0 as a valid answer, not a failed call.
        regs.flags = static_cast<uint16_t>(regs.flags & ~INT_FLAG_CARRY);
        return INT_IRET;
    }
    return system_vector_of(ext_memory::int15_handler);
}

// Caps instead of cutting off the high bits: 65536 KB reports as 65535, not 0.
uint16_t clamp16(uint32_t v) { return static_cast<uint16_t>(v > 0xFFFF ? 0xFFFF : v); }

// DX is left as the caller passed it; a function that must clear it does so itself.
void fail(IntFrame& regs, uint8_t code) {
    regs.ax = 0;
    regs.set_bl(code);
}

}  // namespace

XmsDriver::XmsDriver(uint32_t extended_kb)
    : pool_kb_(extended_kb > kHmaKb ? extended_kb - kHmaKb : 0), blocks_(kHandles) {}

IntVector XmsDriver::entry() { return system_vector_of(entry_handler); }
IntVector XmsDriver::int15_hook() { return system_vector_of(int15_hook_handler); }

// Handles are slot index + 1, so 1 is blocks_[0] and 0 is never valid. A freed handle gives null
// until its slot is allocated again.
XmsDriver::Block* XmsDriver::block_of(uint16_t handle) {
    if (handle == 0 || handle > blocks_.size()) return nullptr;
    Block& b = blocks_[handle - 1];
    return b.used ? &b : nullptr;
}

int XmsDriver::free_handles() const {
    return static_cast<int>(std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b.used; }));
}

bool XmsDriver::find_gap(uint32_t size_kb, uint32_t& start_kb) const {
    // Sorts pointers, not the slots, because a slot's position is its handle.
    std::vector<const Block*> used;
    for (const Block& b : blocks_)
        if (b.used) used.push_back(&b);
    std::sort(used.begin(), used.end(), [](const Block* a, const Block* b) { return a->start_kb < b->start_kb; });
    uint32_t at = 0;
    for (const Block* b : used) {
        // The gap runs from the end of the previous block to the start of this one. With blocks at
        // 0-10 and 30-60 in a pool of 100, a request for 15 gets 10, while 25 passes over that gap
        // and gets the tail at 60.
        if (b->start_kb - at >= size_kb) {
            start_kb = at;
            return true;
        }
        at = b->start_kb + b->size_kb;
    }
    if (pool_kb_ - at >= size_kb) {
        start_kb = at;
        return true;
    }
    return false;
}

// The same walk as find_gap, but it keeps the widest gap, the tail after the last block included.
uint32_t XmsDriver::largest_free_kb() const {
    uint32_t largest = 0, at = 0;
    std::vector<const Block*> used;
    for (const Block& b : blocks_)
        if (b.used) used.push_back(&b);
    std::sort(used.begin(), used.end(), [](const Block* a, const Block* b) { return a->start_kb < b->start_kb; });
    for (const Block* b : used) {
        largest = std::max(largest, b->start_kb - at);
        at = b->start_kb + b->size_kb;
    }
    return std::max(largest, pool_kb_ - at);
}

uint32_t XmsDriver::total_free_kb() const {
    uint32_t used = 0;
    for (const Block& b : blocks_)
        if (b.used) used += b.size_kb;
    return pool_kb_ - used;
}

void XmsDriver::call(IntFrame& regs) {
    switch (regs.ah()) {
    case 0x00:  // version 3.00, HMA present
        regs.ax = 0x0300;
        regs.bx = 0x0300;
        regs.dx = 1;
        break;
    case 0x01:  // the HMA is the driver's own
        fail(regs, kHmaInUse);
        break;
    case 0x07:  // address line 20 is off
        // BL=0 tells "off" apart from a failed call, which also has AX=0.
        regs.ax = 0;
        regs.set_bl(0);
        break;
    case 0x08: {
        const uint32_t total = total_free_kb();
        if (total == 0) {
            regs.ax = 0;
            regs.dx = 0;
            regs.set_bl(kAllMemoryAllocated);
        } else {
            regs.ax = clamp16(largest_free_kb());
            regs.dx = clamp16(total);
            regs.set_bl(0);
        }
        break;
    }
    case 0x09: {
        // The slot is looked for before the memory, so when both have run out the caller gets A1h.
        auto slot = std::find_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b.used; });
        uint32_t start = 0;
        if (slot == blocks_.end()) {
            fail(regs, kAllHandlesUsed);
        } else if (!find_gap(regs.dx, start)) {
            fail(regs, kAllMemoryAllocated);
        } else {
            *slot = Block{true, start, regs.dx, 0};
            regs.ax = 1;
            // DX carries the size in and the handle out, so the block has to be filled in before
            // this line.
            regs.dx = static_cast<uint16_t>(slot - blocks_.begin() + 1);
        }
        break;
    }
    case 0x0A: {
        Block* b = block_of(regs.dx);
        if (!b) {
            fail(regs, kInvalidHandle);
        } else if (b->locks != 0) {
            // A locked block's owner may still be using its linear address, so the space is not
            // given out again.
            fail(regs, kBlockLocked);
        } else {
            *b = Block{};
            regs.ax = 1;
        }
        break;
    }
    case 0x0C: {
        Block* b = block_of(regs.dx);
        if (!b) {
            // The count is one byte: a 256th lock would wrap it to 0 and let the block be freed
            // while in use.
            fail(regs, kInvalidHandle);
        } else if (b->locks == 0xFF) {
            fail(regs, kLockCountOverflow);
        } else {
            ++b->locks;
            // start_kb counts from the end of the HMA. A block at 10 is at 1 MB + 74 KB =
            // 0x112800, returned as DX=0011h, BX=2800h.
            const uint32_t address = PhysicalMemory::kOneMegabyte + (kHmaKb + b->start_kb) * 1024;
            regs.ax = 1;
            regs.dx = static_cast<uint16_t>(address >> 16);
            regs.bx = static_cast<uint16_t>(address & 0xFFFF);
        }
        break;
    }
    case 0x0D: {
        Block* b = block_of(regs.dx);
        if (!b) {
            fail(regs, kInvalidHandle);
        } else if (b->locks == 0) {
            // Without this check the count would wrap from 0 to 255.
            fail(regs, kBlockNotLocked);
        } else {
            --b->locks;
            regs.ax = 1;
        }
        break;
    }
    case 0x0E: {
        Block* b = block_of(regs.dx);
        if (!b) {
            fail(regs, kInvalidHandle);
        } else {
            regs.ax = 1;
            // Two locks and 63 free handles give BX=023Fh; the cap keeps the handle count out of
            // BH.
            regs.bx = static_cast<uint16_t>((b->locks << 8) | std::min(free_handles(), 0xFF));
            regs.dx = clamp16(b->size_kb);
        }
        break;
    }
    default:
        fail(regs, kNotImplemented);
        break;
    }
}

}  // namespace pc
