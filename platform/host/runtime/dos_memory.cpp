/*
 * Hands out paragraphs from a list of blocks kept in segment order, with free space being just the
 * gaps between them. Because of that order, one pass finds the lowest fitting gap, and freeing a
 * block merges its space with its neighbours without further work.
 */
#include "platform/host/runtime/dos_memory.h"

#include <algorithm>

namespace pc {

uint16_t DosMemory::allocate(uint16_t paragraphs, int owner) {
    if (paragraphs == 0) return 0;
    uint32_t at = kFirstSegment;
    auto it = blocks_.begin();
    for (; it != blocks_.end(); ++it) {
        // With blocks at 1000h (100h long) and 1200h, a request for 80h skips the empty gap at
        // 1000h and takes 1100h; inserting before it keeps the order.
        if (it->segment - at >= paragraphs) break;
        at = uint32_t{it->segment} + it->paragraphs;
    }
    if (it == blocks_.end() && kEndSegment - at < paragraphs) return 0;
    blocks_.insert(it, Block{static_cast<uint16_t>(at), paragraphs, owner});
    return static_cast<uint16_t>(at);
}

int16_t DosMemory::free(uint16_t segment) {
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [segment](const Block& b) { return b.segment == segment; });
    if (it == blocks_.end()) return -1;
    blocks_.erase(it);
    return 0;
}

void DosMemory::free_all_of(int owner) {
    std::erase_if(blocks_, [owner](const Block& b) { return b.owner == owner; });
}

}  // namespace pc
