#pragma once
// The XMS driver of the machine: it owns the extended memory. The first
// 64 KB above 1 MB (the HMA) are the driver's own and never given out;
// blocks are handed out first-fit from the rest and start on 1 KB
// boundaries. It is reached through its far-call entry (INT 2Fh AX=4310h);
// while loaded it also hooks INT 15h so that function 88h reports 0, as
// the BIOS memory would be taken.
//
// Functions (AH): 00h version, 01h HMA request (always 91h, in use), 07h
// A20 query (0, off), 08h free memory, 09h allocate, 0Ah free, 0Ch lock,
// 0Dh unlock, 0Eh handle information. Others: AX=0, BL=80h.
#include <cstdint>
#include <vector>

#include "platform/interrupts.h"

namespace pc {

class XmsDriver {
  public:
    static constexpr uint16_t kHmaKb = 64;
    static constexpr int kHandles = 64;

    // Error codes in BL.
    static constexpr uint8_t kNotImplemented = 0x80;
    static constexpr uint8_t kHmaInUse = 0x91;
    static constexpr uint8_t kAllMemoryAllocated = 0xA0;
    static constexpr uint8_t kAllHandlesUsed = 0xA1;
    static constexpr uint8_t kInvalidHandle = 0xA2;
    static constexpr uint8_t kBlockNotLocked = 0xAA;
    static constexpr uint8_t kBlockLocked = 0xAB;
    static constexpr uint8_t kLockCountOverflow = 0xAC;

    explicit XmsDriver(uint32_t extended_kb);

    // One call of the driver: AH the function, the rest as XMS defines.
    void call(IntFrame& regs);

    // The driver's far-call entry and its INT 15h hook.
    static IntVector entry();
    static IntVector int15_hook();

    uint32_t largest_free_kb() const;
    uint32_t total_free_kb() const;

  private:
    struct Block {
        bool used = false;
        uint32_t start_kb = 0;  // from the start of extended memory
        uint32_t size_kb = 0;
        uint8_t locks = 0;
    };
    Block* block_of(uint16_t handle);
    // First free gap of at least size_kb; false when none.
    bool find_gap(uint32_t size_kb, uint32_t& start_kb) const;
    int free_handles() const;

    uint32_t pool_kb_;  // extended memory the driver gives out (above the HMA)
    std::vector<Block> blocks_;
};

}  // namespace pc
