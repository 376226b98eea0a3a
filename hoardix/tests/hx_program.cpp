/*
 * Gives tests a fresh program state, a way to run a body on the test machine, and access to memory
 * on both sides of 1 MB. FarBuffer holds conventional memory taken from DOS, and the physical
 * copies go through such a buffer with a block move. Int15Spy and its handler share
 * active_int15_spy, because an interrupt vector carries no object; one spy can be active at a
 * time.
 */
#include "hx_program.h"

#include "hx_fresh_state.h"

#include "hoardix/hx_ext.h"
#include "hoardix/hx_move.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"
#include "hoardix/mem_guard.h"
#include "platform/dos.h"

namespace hx_test {

int hx_hook_calls = 0;
int mem_hook_calls = 0;
Int15Spy* active_int15_spy = nullptr;

void counting_hx_hook() { ++hx_hook_calls; }
void counting_mem_hook() { ++mem_hook_calls; }

void fresh_program_default_hooks() {
    fresh_store_state(hx_default_error);
    mem_set_error_hook(mem_default_error);
    hx_hook_calls = 0;
    mem_hook_calls = 0;
}

// The counting hooks replace the defaults after the reset. They return, so a failing call goes on
// to give its result instead of ending the program.
void fresh_program() {
    fresh_program_default_hooks();
    hx_set_error_hook(counting_hx_hook);
    mem_set_error_hook(counting_mem_hook);
}

void run_ok(pc::test::Pc& pc, const std::function<void()>& body) {
    pc::test::RunResult result = pc.run(body);
    // A body that runs into a default error hook exits with 255 and fails here.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.rebooted);
}

FarBuffer::FarBuffer(uint32_t bytes) {
    // DOS hands out paragraphs of 16 bytes, so the size is rounded up: 1025 bytes take 65
    // paragraphs.
    seg_ = dos_allocmem(static_cast<uint16_t>((bytes + 15) / 16));
    EXPECT_NE(seg_, 0) << "no DOS memory for a test buffer";
}

FarBuffer::~FarBuffer() {
    if (seg_ != 0) dos_freemem(seg_);
}

void FarBuffer::fill(const std::vector<uint8_t>& bytes) {
    // The count is passed in 16 bits, so at most 65535 bytes can be filled at once, even in a
    // 65536-byte buffer.
    far_write(ptr(), bytes.data(), static_cast<uint16_t>(bytes.size()));
}

void FarBuffer::fill_byte(uint8_t value, uint32_t count) { fill(std::vector<uint8_t>(count, value)); }

std::vector<uint8_t> FarBuffer::read(uint32_t count) const {
    std::vector<uint8_t> out(count);
    far_read(out.data(), ptr(), static_cast<uint16_t>(count));
    return out;
}

std::vector<uint8_t> pattern(uint32_t count, uint32_t seed) {
    std::vector<uint8_t> out(count);
    // The same seed gives the same bytes, and a shorter pattern is the start of a longer one. Bits
    // 16 to 23 are used because the low bits of such a generator repeat after a few steps.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return out;
}

namespace {
void put24(uint8_t* at, uint32_t address) {
    at[0] = static_cast<uint8_t>(address);
    at[1] = static_cast<uint8_t>(address >> 8);
    at[2] = static_cast<uint8_t>(address >> 16);
}

void physical_move(uint32_t source, uint32_t dest, uint16_t bytes) {
    uint8_t gdt[48] = {};
    for (int d : {16, 24}) {
        gdt[d] = 0xFF;
        gdt[d + 1] = 0xFF;
        gdt[d + 5] = 0x93;
    }
    put24(gdt + 18, source);
    put24(gdt + 26, dest);
    // The move counts words, so bytes must be even. A failed assertion leaves just this function;
    // the caller still runs on with the failure recorded.
    ASSERT_EQ(bios_ext_move(gdt, static_cast<uint16_t>(bytes / 2)), 0);
}
}  // namespace

std::vector<uint8_t> read_physical(uint32_t address, uint16_t bytes) {
    FarBuffer buffer(bytes);
    physical_move(address, hx_linear(buffer.ptr()), bytes);
    return buffer.read(bytes);
}

void write_physical(uint32_t address, const std::vector<uint8_t>& bytes) {
    FarBuffer buffer(static_cast<uint32_t>(bytes.size()));
    buffer.fill(bytes);
    physical_move(hx_linear(buffer.ptr()), address, static_cast<uint16_t>(bytes.size()));
}

namespace {
IntVector spy_handler(IntFrame& regs) {
    Int15Spy* spy = active_int15_spy;
    // Recorded before answer runs, as that may change the registers.
    spy->calls.push_back({regs.ax, regs.cx});
    if (spy->answer && spy->answer(regs)) return INT_IRET;
    return spy->previous;
}
}  // namespace

void Int15Spy::install() {
    active_int15_spy = this;
    // Saved before the vector is replaced: the handler passes calls on to it, and remove puts it
    // back.
    previous = dos_getvect(0x15);
    dos_setvect(0x15, int_vector_of(spy_handler));
}

void Int15Spy::remove() {
    dos_setvect(0x15, previous);
    active_int15_spy = nullptr;
}

int Int15Spy::count_of(uint8_t ah) const {
    int n = 0;
    for (const auto& c : calls) n += (c.ax >> 8) == ah;
    return n;
}

}  // namespace hx_test
