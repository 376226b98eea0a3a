#pragma once
// The machine's physical memory: the first megabyte (conventional memory,
// video memory, BIOS area) and the extended memory above it. Extended
// memory is kept in pages made on first write, so a machine with a large
// extended memory costs nothing until it is used; unwritten memory reads 0.
// Addresses at or above the end of installed memory hold nothing.
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class PhysicalMemory {
  public:
    static constexpr uint32_t kOneMegabyte = 0x100000;
    // The most extended memory a machine may have (32-bit addresses).
    static constexpr uint32_t kMaxExtendedKb = 4u * 1024 * 1024 - 1024 - 64;

    explicit PhysicalMemory(uint32_t extended_kb);

    uint32_t extended_kb() const { return extended_kb_; }
    // One past the last installed byte.
    uint64_t end() const { return kOneMegabyte + uint64_t{extended_kb_} * 1024; }
    bool contains(uint64_t address, uint64_t length) const { return address <= end() && length <= end() - address; }

    // The first megabyte, contiguous.
    uint8_t* low() { return low_.get(); }
    const uint8_t* low() const { return low_.get(); }

    // Single bytes anywhere; outside installed memory reads give 0xFF and
    // writes are lost, as on a bus with nothing behind the address.
    uint8_t read8(uint32_t address) const;
    void write8(uint32_t address, uint8_t value);

    // Copies between host buffers and installed memory; false (nothing
    // copied) unless the whole range is installed.
    bool read(uint32_t address, void* dst, uint32_t length) const;
    bool write(uint32_t address, const void* src, uint32_t length);

    // Copies length bytes from source to destination within installed
    // memory, as a forward word move does when they do not overlap; false
    // (nothing copied) unless both ranges are installed.
    bool copy(uint32_t destination, uint32_t source, uint32_t length);

  private:
    static constexpr uint32_t kPageBytes = 0x10000;
    // Host blocks start on a host page, so that the host's copies between
    // them and page-aligned buffers run at full speed.
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    using Block = std::unique_ptr<uint8_t[], FreeDeleter>;
    static Block zeroed_block(uint32_t bytes);
    // The contiguous host bytes at address, and how many of them follow.
    uint8_t* span_for_write(uint32_t address, uint32_t& available);
    uint8_t* page_for_write(uint32_t extended_offset);
    const uint8_t* page_for_read(uint32_t extended_offset) const;

    uint32_t extended_kb_;
    Block low_;
    std::vector<Block> pages_;
};

}  // namespace pc
