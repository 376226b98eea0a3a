/*
 * Backs the machine's address space with one fixed block for the first megabyte and a table of 64
 * KB pages for what lies above it. Reading a page that was never written uses a shared page of
 * zeros, while writing creates the page first, so the two page lookups must not be swapped. The
 * block operations check the whole range once, then move it in chunks that stop at the 1 MB line
 * or at a page's edge.
 */
#include "platform/host/memory/physical_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace pc {

namespace {
// Must be as large as kPageBytes, because readers index it with any offset inside a page.
const uint8_t kZeroPage[0x10000] = {};
constexpr size_t kHostPage = 4096;
}  // namespace

void PhysicalMemory::FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

// aligned_alloc wants a size that is a multiple of the alignment, so 5000 bytes become 8192; only
// the bytes asked for are cleared.
PhysicalMemory::Block PhysicalMemory::zeroed_block(uint32_t bytes) {
    void* p = std::aligned_alloc(kHostPage, (bytes + kHostPage - 1) / kHostPage * kHostPage);
    if (p == nullptr) throw std::bad_alloc();
    std::memset(p, 0, bytes);
    return Block(static_cast<uint8_t*>(p));
}

PhysicalMemory::PhysicalMemory(uint32_t extended_kb) : extended_kb_(extended_kb), low_(zeroed_block(kOneMegabyte)) {
    // The limit keeps end() at least 64 KB below 4 GB, so 32-bit addresses stepping through
    // installed memory do not wrap.
    if (extended_kb > kMaxExtendedKb) throw std::invalid_argument("extended memory too large");
    const uint64_t bytes = uint64_t{extended_kb} * 1024;
    // Rounds up: 100 KB gives two pages. The second reaches past installed memory, and contains()
    // keeps callers out of that part.
    pages_.resize(static_cast<size_t>((bytes + kPageBytes - 1) / kPageBytes));
}

// Takes an offset counted from 1 MB, not an address. The caller must have checked it, since the
// index into pages_ is not checked here.
uint8_t* PhysicalMemory::page_for_write(uint32_t extended_offset) {
    auto& page = pages_[extended_offset / kPageBytes];
    if (!page) page = zeroed_block(kPageBytes);
    return page.get();
}

const uint8_t* PhysicalMemory::page_for_read(uint32_t extended_offset) const {
    const auto& page = pages_[extended_offset / kPageBytes];
    return page ? page.get() : kZeroPage;
}

uint8_t PhysicalMemory::read8(uint32_t address) const {
    if (address < kOneMegabyte) return low_[address];
    if (!contains(address, 1)) return 0xFF;
    const uint32_t off = address - kOneMegabyte;
    return page_for_read(off)[off % kPageBytes];
}

void PhysicalMemory::write8(uint32_t address, uint8_t value) {
    if (address < kOneMegabyte) {
        low_[address] = value;
        return;
    }
    if (!contains(address, 1)) return;
    const uint32_t off = address - kOneMegabyte;
    page_for_write(off)[off % kPageBytes] = value;
}

bool PhysicalMemory::read(uint32_t address, void* dst, uint32_t length) const {
    if (!contains(address, length)) return false;
    auto* out = static_cast<uint8_t*>(dst);
    while (length > 0) {
        uint32_t chunk;
        if (address < kOneMegabyte) {
            // Four bytes from 0xFFFFE go as two from the low block, then two from the start of
            // page 0.
            chunk = std::min(length, kOneMegabyte - address);
            std::memcpy(out, low_.get() + address, chunk);
        } else {
            const uint32_t off = address - kOneMegabyte;
            chunk = std::min(length, kPageBytes - off % kPageBytes);
            std::memcpy(out, page_for_read(off) + off % kPageBytes, chunk);
        }
        out += chunk;
        address += chunk;
        length -= chunk;
    }
    return true;
}

bool PhysicalMemory::write(uint32_t address, const void* src, uint32_t length) {
    if (!contains(address, length)) return false;
    const auto* in = static_cast<const uint8_t*>(src);
    while (length > 0) {
        uint32_t chunk;
        if (address < kOneMegabyte) {
            chunk = std::min(length, kOneMegabyte - address);
            std::memcpy(low_.get() + address, in, chunk);
        } else {
            const uint32_t off = address - kOneMegabyte;
            chunk = std::min(length, kPageBytes - off % kPageBytes);
            std::memcpy(page_for_write(off) + off % kPageBytes, in, chunk);
        }
        in += chunk;
        address += chunk;
        length -= chunk;
    }
    return true;
}

// Checks no range and may create a page, so it is for bytes about to be written, after contains()
// has accepted them.
uint8_t* PhysicalMemory::span_for_write(uint32_t address, uint32_t& available) {
    if (address < kOneMegabyte) {
        available = kOneMegabyte - address;
        return low_.get() + address;
    }
    const uint32_t off = address - kOneMegabyte;
    available = kPageBytes - off % kPageBytes;
    return page_for_write(off) + off % kPageBytes;
}

bool PhysicalMemory::copy(uint32_t destination, uint32_t source, uint32_t length) {
    if (!contains(source, length) || !contains(destination, length)) return false;
    // The 64-bit sums cannot wrap near 4 GB. Ranges that only touch do not count: 0x100 bytes from
    // 0x1000 to 0x1100 are copied directly.
    const bool overlap = source < destination + uint64_t{length} && destination < source + uint64_t{length};
    if (overlap) {
        // A forward word move over an overlap: what the move reads is what
        // it has not yet written; keep that with a staging copy.
        std::vector<uint8_t> staged(length);
        read(source, staged.data(), length);
        return write(destination, staged.data(), length);
    }
    while (length > 0) {
        uint32_t dst_room = 0;
        uint8_t* dst = span_for_write(destination, dst_room);
        uint32_t src_room = 0;
        const uint8_t* src;
        if (source < kOneMegabyte) {
            src_room = kOneMegabyte - source;
            src = low_.get() + source;
        } else {
            const uint32_t off = source - kOneMegabyte;
            src_room = kPageBytes - off % kPageBytes;
            src = page_for_read(off) + off % kPageBytes;
        }
        // Source and destination reach their block edges at different times; the smallest room
        // keeps both pointers inside their own block.
        const uint32_t chunk = std::min({length, dst_room, src_room});
        std::memcpy(dst, src, chunk);
        destination += chunk;
        source += chunk;
        length -= chunk;
    }
    return true;
}

}  // namespace pc
