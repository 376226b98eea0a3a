#pragma once
// Test support: the store's program-wide state as a fresh program starts
// with it, hooks that count their calls, far buffers in conventional memory
// and a spy on INT 15h.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/far.h"
#include "platform/interrupts.h"
#include "platform/host/testing/pc_harness.h"

namespace hx_test {

// Calls of the counting hooks since the last fresh_program().
extern int hx_hook_calls;
extern int mem_hook_calls;
void counting_hx_hook();
void counting_mem_hook();

// Puts every piece of store state back to its value at program start (one
// test process runs many programs) and installs the counting hooks.
void fresh_program();
// The same with the default hooks left in place.
void fresh_program_default_hooks();

// Runs body as a program on pc and expects it to end by itself.
void run_ok(pc::test::Pc& pc, const std::function<void()>& body);

// A buffer of DOS memory in conventional memory.
class FarBuffer {
  public:
    explicit FarBuffer(uint32_t bytes);
    ~FarBuffer();
    FarBuffer(const FarBuffer&) = delete;
    FarBuffer& operator=(const FarBuffer&) = delete;
    FarPtr ptr() const { return far_ptr(seg_, 0); }
    void fill(const std::vector<uint8_t>& bytes);
    void fill_byte(uint8_t value, uint32_t count);
    std::vector<uint8_t> read(uint32_t count) const;

  private:
    uint16_t seg_ = 0;
};

std::vector<uint8_t> pattern(uint32_t count, uint32_t seed);

// Copies physical memory above 1 MB into conventional memory and back with
// a descriptor table of the test's own, bypassing the store.
std::vector<uint8_t> read_physical(uint32_t address, uint16_t bytes);
void write_physical(uint32_t address, const std::vector<uint8_t>& bytes);

// Records every INT 15h that reaches it and passes it on to the vector that
// was in place when it was installed (or answers itself when answer is set).
struct Int15Spy {
    struct Call {
        uint16_t ax, cx;
    };
    std::vector<Call> calls;
    IntVector previous{0, 0};
    std::function<bool(IntFrame&)> answer;  // true: answered, not passed on
    void install();
    void remove();
    int count_of(uint8_t ah) const;
};
extern Int15Spy* active_int15_spy;

}  // namespace hx_test
