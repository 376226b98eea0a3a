#include "memory/physical_memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pc {

namespace {
const uint8_t kZeroPage[0x10000] = {};
}

PhysicalMemory::PhysicalMemory(uint32_t extended_kb)
    : extended_kb_(extended_kb), low_(new uint8_t[kOneMegabyte]()) {
    if (extended_kb > kMaxExtendedKb) throw std::invalid_argument("extended memory too large");
    const uint64_t bytes = uint64_t{extended_kb} * 1024;
    pages_.resize(static_cast<size_t>((bytes + kPageBytes - 1) / kPageBytes));
}

uint8_t* PhysicalMemory::page_for_write(uint32_t extended_offset) {
    auto& page = pages_[extended_offset / kPageBytes];
    if (!page) page.reset(new uint8_t[kPageBytes]());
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

}  // namespace pc
