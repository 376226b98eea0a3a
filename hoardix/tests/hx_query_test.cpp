// The capacity query of the three kinds and the store's error hook.
#include "hoardix/hx_query.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_xms.h"
#include "hoardix/hx_ext.h"
#include "hx_program.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

using hx_test::hx_hook_calls;
using pc::test::Options;
using pc::test::Pc;

// Drive numbers count from 0 for A, so 2 is the drive whose free space the tests set as 'C'.
constexpr int16_t DRIVE_C = 2;

struct FreeCase {
    const char* situation;
    uint32_t free_kb;
    uint16_t expected;
};

TEST(HxQuery, DriveFreeSpaceSaturatesAt65534WithoutTheHook) {
    // FFFFh is kept for failure, so 65535 KB and more are reported as FFFEh. 65534 is therefore
    // both an exact figure and the cap, and an empty drive gives a plain 0.
    const FreeCase cases[] = {
        {"just below the installer's threshold", 6655, 6655},
        {"exactly the installer's threshold", 6656, 6656},
        {"the largest exact figure", 65534, 65534},
        {"the first saturated figure", 65535, 0xFFFE},
        {"100 MB", 102400, 0xFFFE},
        {"2 GB", 2u * 1024 * 1024, 0xFFFE},
        {"an empty drive", 0, 0},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        pc.set_free_kb('C', c.free_kb);
        // The store's variables outlive the Pc of one case, so they are reset for the next.
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            EXPECT_EQ(hx_drive_free(DRIVE_C), c.expected);
            EXPECT_EQ(hx_query_free(HX_SWAP, DRIVE_C), c.expected);
            EXPECT_EQ(hx_hook_calls, 0);
        });
    }
}

TEST(HxQuery, ReturningHookTurnsEveryFailureInto0xFFFF) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        // An unmapped drive, and kinds that do not exist.
        EXPECT_EQ(hx_drive_free(7), HX_QUERY_FAILED);
        // The drive query alone reports failure by its result; the hook runs when the same failure
        // passes through hx_query_free.
        EXPECT_EQ(hx_hook_calls, 0);
        EXPECT_EQ(hx_query_free(HX_SWAP, 7), HX_QUERY_FAILED);
        EXPECT_EQ(hx_hook_calls, 1);
        for (int16_t kind : {0, 4, -1, 0x7FFF}) {
            EXPECT_EQ(hx_query_free(kind, DRIVE_C), HX_QUERY_FAILED) << kind;
        }
        // One call from the unmapped drive and four from the kinds in the loop.
        EXPECT_EQ(hx_hook_calls, 5);
    });
}

TEST(HxQuery, InvalidDriveWithTheDefaultHookEndsTheProgram) {
    Pc pc;
    hx_test::fresh_program_default_hooks();
    bool after_hook = false;
    // Run directly instead of through run_ok, which would reject the exit code 255 expected here.
    pc::test::RunResult result = pc.run([&] {
        con_puts("screen contents");
        hx_query_free(HX_SWAP, 7);
        after_hook = true;
    });
    EXPECT_EQ(result.exit_code, 255);
    // The default hook leaves the program, so control does not come back into the body after the
    // query.
    EXPECT_FALSE(after_hook);
    EXPECT_EQ(pc.video_mode(), 3);
    // Setting the video mode has cleared the earlier text, and the message went to the redirected
    // output, not to the screen.
    EXPECT_EQ(pc.row_text(1), std::string(80, ' '));
    EXPECT_EQ(pc.out(), "Hoardix error !\a\r\r\n\r\n");
}

// On the console the message is shown on the fresh screen, with a beep.
TEST(HxQuery, DefaultHookMessageOnTheConsoleBeeps) {
    Options options;
    options.stdout_is_console = true;
    Pc pc(options);
    hx_test::fresh_program_default_hooks();
    pc::test::RunResult result = pc.run([] {
        con_gotoxy(10, 10);
        con_puts("screen contents");
        hx_query_free(HX_SWAP, 7);
    });
    EXPECT_EQ(result.exit_code, 255);
    // The message has 15 characters, and 65 blanks fill the row of 80. The bell character sounds
    // and takes no cell.
    EXPECT_EQ(pc.row_text(1), "Hoardix error !" + std::string(65, ' '));
    EXPECT_EQ(pc.row_text(10), std::string(80, ' '));
    EXPECT_EQ(pc.beeps(), 1);
}

// A missing driver is an answer of 0 KB and not a failure, so a caller must not rely on the hook
// to notice it.
TEST(HxQuery, NoXmsDriverGivesZeroWithoutHookAndLeavesTheEntryNull) {
    Options options;
    options.xms = false;
    Pc pc(options);
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        EXPECT_EQ(hx_query_free(HX_XMS, 0), 0);
        EXPECT_EQ(hx_hook_calls, 0);
        EXPECT_TRUE(far_is_null(hx_xms_entry));
    });
}

TEST(HxQuery, XmsDriverGivesItsLargestBlockAndItsEntry) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        uint16_t largest = hx_query_free(HX_XMS, 0);
        EXPECT_GT(largest, 0);
        EXPECT_NE(largest, HX_QUERY_FAILED);
        EXPECT_FALSE(far_is_null(hx_xms_entry));
        // The query leaves the driver's own entry in hx_xms_entry, which the XMS backend needs
        // before it can open a block.
        EXPECT_TRUE(far_equal(hx_xms_entry, xms_entry_point()));
        // The drive number means nothing to kinds 1 and 2.
        EXPECT_EQ(hx_query_free(HX_XMS, 25), largest);
        EXPECT_EQ(hx_query_free(HX_EXTMEM, 0), hx_query_free(HX_EXTMEM, 25));
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

struct XmsCodeCase {
    uint8_t bl;
    uint16_t ax;
    uint16_t expected;
};

// The driver's free-memory answer, as a stand-in driver gives it.
TEST(HxQuery, XmsErrorCodesAndTheLargestPossibleBlock) {
    // With codes A0h, A1h and E5h the size in AX still counts, even when it is 0. With 80h and 81h
    // the 4096 in AX is dropped and the query fails.
    const XmsCodeCase cases[] = {
        {0x00, 4096, 4096},
        {0xA0, 0, 0},
        {0xA1, 12, 12},
        {0xE5, 300, 300},
        {0x80, 4096, HX_QUERY_FAILED},
        {0x81, 4096, HX_QUERY_FAILED},
        {0x00, 65535, HX_QUERY_FAILED},  // a 65535 KB block cannot be told from failure
    };
    for (const XmsCodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "BL " << int(c.bl) << " AX " << c.ax);
        Pc pc;
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            hx_test::FakeXms fake;
            fake.install();
            // Runs after the machine's driver has answered and replaces AX and BL; BH keeps what
            // the driver left there.
            fake.query_free = [&](XmsRegs& r) {
                r.ax = c.ax;
                r.bx = static_cast<uint16_t>((r.bx & 0xFF00) | c.bl);
            };
            EXPECT_EQ(hx_query_free(HX_XMS, 0), c.expected);
            EXPECT_EQ(hx_hook_calls, c.expected == HX_QUERY_FAILED ? 1 : 0);
            EXPECT_TRUE(far_equal(hx_xms_entry, fake.entry()));
            // BX came in holding the entry's offset.
            EXPECT_EQ(fake.bx_at_query_free, fake.entry().off);
            // The fake is local to this body; left in place, the vector would lead to handlers
            // that use an object already gone.
            fake.remove();
        });
    }
}

// The machine's own driver over 64 MB of extended memory, the HMA's 64 KB
// not counted: its largest block is 65535 KB.
TEST(HxQuery, MachineDriverWithA65535KbBlockIsAFailure) {
    // The two pools lie on either side of the limit: 65534 KB is still reported as a size, while
    // 65535 is the failure value itself.
    for (uint32_t pool_kb : {65534u, 65535u}) {
        Options options;
        options.ext_kb = pool_kb + 64;
        Pc pc(options);
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            // Asks the driver directly first, to show that the pool has the intended size;
            // otherwise the query's result below would prove nothing.
            XmsRegs direct = xms_call(xms_entry_point(), 0x08, 0, 0);
            ASSERT_EQ(direct.ax, pool_kb);
            const bool fails = pool_kb == 65535;
            EXPECT_EQ(hx_query_free(HX_XMS, 0), fails ? HX_QUERY_FAILED : uint16_t(65534));
            EXPECT_EQ(hx_hook_calls, fails ? 1 : 0);
        });
    }
}

TEST(HxQuery, ExtendedMemoryIsWhatTheBiosReports) {
    // The figure is passed through unchanged, from 0, which is no failure, up to 65534, the
    // largest that differs from the failure value.
    for (uint32_t ext_kb : {0u, 3072u, 15360u, 65534u}) {
        Options options;
        options.xms = false;
        options.ext_kb = ext_kb;
        Pc pc(options);
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            EXPECT_EQ(hx_query_free(HX_EXTMEM, 0), ext_kb);
            EXPECT_EQ(hx_hook_calls, 0);
        });
    }
}

// FFFFh from the BIOS equals the failure value, so the query treats it as a failure and runs the
// hook once.
TEST(HxQuery, BiosReportOf0xFFFFIsAFailure) {
    Options options;
    options.xms = false;
    options.ext_kb = 0xFFFF;
    Pc pc(options);
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        EXPECT_EQ(hx_query_free(HX_EXTMEM, 0), HX_QUERY_FAILED);
        EXPECT_EQ(hx_hook_calls, 1);
    });
}

}  // namespace
