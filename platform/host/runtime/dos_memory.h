#pragma once
// DOS memory blocks in conventional memory: paragraphs from segment 1000h
// up to the end of conventional memory at A000h, first fit. A block belongs
// to the program that allocated it and is freed when that program ends.
#include <cstdint>
#include <vector>

namespace pc {

class DosMemory {
  public:
    static constexpr uint16_t kFirstSegment = 0x1000;
    static constexpr uint16_t kEndSegment = 0xA000;

    // Segment of the new block, or 0.
    uint16_t allocate(uint16_t paragraphs, int owner);
    // 0, or -1 when segment starts no block.
    int16_t free(uint16_t segment);
    void free_all_of(int owner);
    std::size_t blocks() const { return blocks_.size(); }

  private:
    struct Block {
        uint16_t segment;
        uint16_t paragraphs;
        int owner;
    };
    std::vector<Block> blocks_;  // sorted by segment
};

}  // namespace pc
