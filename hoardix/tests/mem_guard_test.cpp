// Guarded allocation: failures reach the hook; the default hook resets the
// screen, reports and ends the program with every replaced vector put back.
#include "hoardix/mem_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hx_program.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

using hx_test::mem_hook_calls;
using pc::test::Pc;

// The message carries its own CR LF, which redirected output writes as CR
// CR LF, and out_puts adds a line end of its own.
const std::string kMemOutput = "Memory _alloc/_free error !\a\r\r\n\r\n";

TEST(MemGuard, ZeroByteRequestIsAFailureThatReachesTheHook) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        EXPECT_EQ(mem_alloc_checked(0), nullptr);
        EXPECT_EQ(mem_hook_calls, 1);
    });
}

TEST(MemGuard, CopyBufferSizedBlockIsUsableWithoutTheHook) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        auto* block = static_cast<uint8_t*>(mem_alloc_checked(32768));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, 32768);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[32767], 0xA5);
        mem_free_checked(block);
        EXPECT_EQ(mem_hook_calls, 0);
    });
}

TEST(MemGuard, ReturningHookGivesNullForAnExhaustedHeapAndNullFreeReturns) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&pc] {
        pc.refuse_alloc(1);
        EXPECT_EQ(mem_alloc_checked(16), nullptr);
        EXPECT_EQ(mem_hook_calls, 1);
        mem_free_checked(nullptr);
        EXPECT_EQ(mem_hook_calls, 2);
        // The next request is served again.
        void* block = mem_alloc_checked(16);
        EXPECT_NE(block, nullptr);
        mem_free_checked(block);
        EXPECT_EQ(mem_hook_calls, 2);
    });
}

namespace {
int guard_calls = 0;
IntVector ctrl_break_guard(IntFrame&) {
    ++guard_calls;
    return INT_IRET;
}
}  // namespace

// The default hook ends the program: mode 3 with a cleared screen, the
// message on standard output, exit code 255, and the Ctrl-Break vector that
// the program had replaced is back in place.
TEST(MemGuard, DefaultHookResetsScreenReportsExitsAndRestoresVectors) {
    Pc pc;
    hx_test::fresh_program_default_hooks();
    IntVector before{};
    bool after_hook = false;
    pc::test::RunResult result = pc.run([&] {
        before = dos_getvect(0x1B);
        dos_setvect(0x1B, int_vector_of(ctrl_break_guard));
        con_puts("something on the screen");
        mem_free_checked(nullptr);
        after_hook = true;
    });
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_FALSE(after_hook);
    EXPECT_EQ(pc.video_mode(), 3);
    EXPECT_EQ(pc.row_text(1), std::string(80, ' '));
    EXPECT_EQ(pc.out(), kMemOutput);

    guard_calls = 0;
    hx_test::run_ok(pc, [&] { EXPECT_TRUE(far_equal(dos_getvect(0x1B), before)); });
    pc.press_ctrl_break();
    EXPECT_EQ(guard_calls, 0);
}

TEST(MemGuard, DefaultHookEndsTheProgramOnAnExhaustedHeap) {
    Pc pc;
    hx_test::fresh_program_default_hooks();
    pc::test::RunResult result = pc.run([&pc] {
        pc.refuse_alloc(1);
        mem_alloc_checked(100);
    });
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(pc.out(), kMemOutput);
}

}  // namespace
