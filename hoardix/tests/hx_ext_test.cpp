// The extended-memory backend: the reserved top of extended memory, the
// INT 15h handler that hides it, and the way out of the program with the
// backend open.
#include "hoardix/hx_ext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hx_program.h"
#include "platform/dos.h"

namespace {

using hx_test::FarBuffer;
using hx_test::hx_hook_calls;
using hx_test::Int15Spy;
using pc::test::Options;
using pc::test::Pc;

// A machine without an XMS driver whose BIOS reports ext_kb of extended memory.
Options bios_reports(uint32_t ext_kb) {
    Options options;
    options.xms = false;
    options.ext_kb = ext_kb;
    return options;
}

// Issues INT 15h function 88h directly, to show that a caller that does not use the platform
// wrapper sees the reduced size too.
uint16_t size_query() {
    IntFrame regs{};
    regs.ax = 0x8800;
    int_call(0x15, regs);
    return regs.ax;
}

TEST(HxExt, OpenStoreHidesItsRegionFromEveryCallerUntilClosed) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        const IntVector bios = dos_getvect(0x15);
        ASSERT_EQ(hx_open(HX_EXTMEM, 0, 1024), 0);
        // The region is cut from the top of what the BIOS reports: 3072 - 1024 = 2048, which is
        // also the size left for others.
        EXPECT_EQ(hx_ext_start_kb, 2048);
        EXPECT_EQ(hx_ext_size_kb, 1024);
        EXPECT_TRUE(far_equal(hx_ext_prev_vector, bios));
        EXPECT_TRUE(far_equal(dos_getvect(0x15), int_vector_of(hx_ext_hook)));
        EXPECT_EQ(bios_ext_size(), 2048);
        EXPECT_EQ(hx_query_free(HX_EXTMEM, 0), 2048);
        EXPECT_EQ(size_query(), 2048);

        // A block at KB 5 of the region is at 301400h.
        int16_t filler = hx_alloc(5 * 1024);
        // The filler takes KB 0 to 4, so this block starts at KB 5: 100000h + (2048 + 5) * 1024 =
        // 301400h.
        int16_t block = hx_alloc(1024);
        ASSERT_EQ(hx_blocks[block].start_kb, 5);
        FarBuffer buffer(1024);
        const std::vector<uint8_t> data = hx_test::pattern(1024, 11);
        buffer.fill(data);
        ASSERT_EQ(hx_write(block, buffer.ptr()), 0);
        // Reads the physical address without going through the store; a wrong base would cancel
        // out if the store read back its own write.
        EXPECT_EQ(hx_test::read_physical(0x301400, 1024), data);
        hx_free(filler);

        ASSERT_EQ(hx_close(), 0);
        EXPECT_TRUE(far_equal(dos_getvect(0x15), bios));
        EXPECT_EQ(hx_ext_start_kb, HX_EXT_CLOSED);
        EXPECT_EQ(hx_ext_size_kb, 0);
        EXPECT_EQ(bios_ext_size(), 3072);
        EXPECT_EQ(hx_query_free(HX_EXTMEM, 0), 3072);
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

TEST(HxExt, EmptyRegionStillInstallsTheHandler) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        // A region of 0 KB hides nothing, so the reported size stays 3072, yet the backend counts
        // as open: a second open is refused and exactly one close succeeds.
        ASSERT_EQ(hx_ext_open(0), 0);
        EXPECT_TRUE(far_equal(dos_getvect(0x15), int_vector_of(hx_ext_hook)));
        EXPECT_EQ(bios_ext_size(), 3072);
        EXPECT_EQ(hx_ext_open(0), -1);  // already open
        EXPECT_EQ(hx_ext_close(), 0);
        EXPECT_EQ(hx_ext_close(), -1);
    });
}

TEST(HxExt, RefusedOpensLeaveInt15Untouched) {
    struct Case {
        const char* situation;
        uint32_t ext_kb;
        uint16_t size_kb;
    };
    // The 16 MB line lies 15360 KB above 1 MB. With 16384 KB reported, a 1024 KB region would run
    // from 15360 to 16384; with 40000 KB, an 8 KB region would start at 39992.
    const Case cases[] = {
        {"more than the BIOS reports", 3072, 3073},
        {"a region that reaches the 16 MB line", 16384, 1024},
        {"a region that lies wholly above 16 MB", 40000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc(bios_reports(c.ext_kb));
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            const IntVector bios = dos_getvect(0x15);
            EXPECT_EQ(hx_ext_open(c.size_kb), -1);
            EXPECT_TRUE(far_equal(dos_getvect(0x15), bios));
            EXPECT_EQ(hx_ext_start_kb, HX_EXT_CLOSED);
            EXPECT_EQ(bios_ext_size(), c.ext_kb);
            // The backend's own open fails without running the hook; the same refusal through the
            // store runs it once and leaves no kind selected.
            EXPECT_EQ(hx_open(HX_EXTMEM, 0, c.size_kb), -1);
            EXPECT_EQ(hx_hook_calls, 1);
            EXPECT_EQ(hx_kind, 0);
        });
    }
}

TEST(HxExt, RegionEndingExactlyAt16MbIsUsable) {
    Pc pc(bios_reports(15360));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        ASSERT_EQ(hx_open(HX_EXTMEM, 0, 1024), 0);
        // 15360 - 1024 = 14336, and the region's end at 15360 is the 16 MB line itself, which is
        // still allowed.
        EXPECT_EQ(hx_ext_start_kb, 14336);
        int16_t top = -1;
        // Each 65534-byte block takes 64 KB, so sixteen fill the 1024 KB region and the last
        // starts at 15 * 64 = 960.
        for (int i = 0; i < 16; ++i) top = hx_alloc(65534);
        ASSERT_NE(top, -1);
        EXPECT_EQ(hx_blocks[top].start_kb, 960);
        FarBuffer buffer(65534);
        const std::vector<uint8_t> data = hx_test::pattern(65534, 5);
        buffer.fill(data);
        ASSERT_EQ(hx_write(top, buffer.ptr()), 0);
        // The last 64 KB below the 16 MB line.
        EXPECT_EQ(hx_test::read_physical(0xFF0000, 65534), data);
        EXPECT_EQ(hx_close(), 0);
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

// Each function of INT 15h but 88h reaches the BIOS as it would without the
// handler: the same registers come back.
TEST(HxExt, EveryOtherFunctionPassesThroughUnchanged) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FarBuffer gdt(48);
        std::vector<IntFrame> requests;
        // 88h is missing from the list because the handler answers it; it is tested on its own
        // below.
        for (uint16_t ah : {0x00, 0x4F, 0x86, 0x87, 0x89, 0x8A, 0xC0, 0xC2, 0xD8, 0xE8, 0xFF}) {
            for (uint16_t al : {0x00, 0x01, 0x20}) {
                IntFrame r{};
                r.ax = static_cast<uint16_t>(ah << 8 | al);
                r.bx = 0x1234;
                r.cx = 0;  // no words for function 87h
                r.dx = 0x5678;
                // ES:SI is where function 87h expects its descriptor table, so it points at a real
                // 48-byte buffer.
                r.es = gdt.ptr().seg;
                r.si = 0;
                r.di = 0x9ABC;
                // Carry is set on entry so that a handler that loses the caller's flags shows up
                // in the comparison.
                r.flags = INT_FLAG_IF | INT_FLAG_CARRY;
                requests.push_back(r);
            }
        }
        auto answers = [&] {
            std::vector<IntFrame> out;
            // The frame is copied for each call, so both rounds start from the same registers.
            for (IntFrame r : requests) {
                int_call(0x15, r);
                out.push_back(r);
            }
            return out;
        };
        const std::vector<IntFrame> without = answers();
        ASSERT_EQ(hx_ext_open(1024), 0);
        const std::vector<IntFrame> with = answers();
        ASSERT_EQ(hx_ext_close(), 0);
        ASSERT_EQ(with.size(), without.size());
        for (size_t i = 0; i < with.size(); ++i) {
            SCOPED_TRACE(testing::Message() << std::hex << "AX " << requests[i].ax);
            // Compares whole frames, flags included.
            EXPECT_EQ(std::memcmp(&with[i], &without[i], sizeof(IntFrame)), 0);
        }

        // Function 88h itself: only AX changes, the flags stay as they were.
        ASSERT_EQ(hx_ext_open(1024), 0);
        IntFrame r = requests[0];
        r.ax = 0x8800;
        IntFrame answered = r;
        int_call(0x15, answered);
        EXPECT_EQ(answered.ax, 2048);
        // With AX put back to the request, the comparison covers every other register and the
        // flags.
        answered.ax = r.ax;
        EXPECT_EQ(std::memcmp(&answered, &r, sizeof(IntFrame)), 0);
        ASSERT_EQ(hx_ext_close(), 0);
    });
}

TEST(HxExt, TheHandlerPassesOnToWhateverWasInstalledBefore) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        Int15Spy spy;
        // Installed before the open, the spy sits behind the store's handler and sees only what
        // that handler passes on.
        spy.install();
        ASSERT_EQ(hx_ext_open(1024), 0);
        EXPECT_EQ(spy.count_of(0x88), 1);  // the open's own size query
        FarBuffer buffer(16);
        ASSERT_EQ(hx_ext_write(0, buffer.ptr(), 16), 0);
        EXPECT_EQ(bios_ext_size(), 2048);
        // The move reached the spy; the size query was answered in front of it.
        EXPECT_EQ(spy.count_of(0x87), 1);
        EXPECT_EQ(spy.count_of(0x88), 1);
        ASSERT_EQ(hx_ext_close(), 0);
        EXPECT_EQ(bios_ext_size(), 3072);
        // With the handler gone, the query just made reaches the spy again.
        EXPECT_EQ(spy.count_of(0x88), 2);
        spy.remove();
    });
}

TEST(HxExt, FailedMoveIsAStoreFailureAndTheStoreStaysOpen) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        ASSERT_EQ(hx_open(HX_EXTMEM, 0, 64), 0);
        int16_t block = hx_alloc(100);
        Int15Spy spy;
        spy.answer = [](IntFrame& r) {
            if (r.ah() != 0x87) return false;
            // A nonzero AH is the failure status of the move; returning true keeps the call from
            // going on to the BIOS.
            r.set_ah(0x01);
            return true;
        };
        // Installed after the open, the spy stands in front of the store's handler. It has to be
        // removed before the close, or its removal would put the store's handler back.
        spy.install();
        FarBuffer buffer(100);
        EXPECT_EQ(hx_write(block, buffer.ptr()), -1);
        EXPECT_EQ(hx_read(buffer.ptr(), block), -1);
        // One hook call for each of the two failed transfers.
        EXPECT_EQ(hx_hook_calls, 2);
        EXPECT_EQ(hx_kind, HX_EXTMEM);
        spy.remove();
        // The same block works again once moves succeed, so the failure left the store usable.
        EXPECT_EQ(hx_write(block, buffer.ptr()), 0);
        EXPECT_EQ(hx_close(), 0);
    });
}

// The default hook ends the program at the first store failure without
// closing the store; the program's end still puts INT 15h back.
TEST(HxExt, FatalHookWithTheStoreOpenPutsInt15Back) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program_default_hooks();
    IntVector bios{};
    bool after_hook = false;
    pc::test::RunResult result = pc.run([&] {
        bios = dos_getvect(0x15);
        ASSERT_EQ(hx_open(HX_EXTMEM, 0, 1024), 0);
        // Freeing the head sentinel is a store failure, which runs the default hook; the line
        // after it would run only if that hook returned.
        hx_free(HX_HEAD);
        after_hook = true;
    });
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_FALSE(after_hook);
    EXPECT_EQ(pc.out(), "Hoardix error !\a\r\r\n\r\n");
    // Only the program's variables are reset here, not the interrupt vectors, so the next run on
    // the same machine sees what the first program's end left behind.
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&] {
        EXPECT_TRUE(far_equal(dos_getvect(0x15), bios));
        EXPECT_EQ(bios_ext_size(), 3072);
    });
}

}  // namespace

namespace {

// A program that simply ends with the store open leaves INT 15h as it found it.
TEST(HxExt, ProgramEndWithTheStoreOpenPutsInt15Back) {
    Pc pc(bios_reports(3072));
    hx_test::fresh_program();
    IntVector bios{};
    hx_test::run_ok(pc, [&] {
        bios = dos_getvect(0x15);
        // The body returns without closing, and run_ok still expects exit code 0.
        ASSERT_EQ(hx_open(HX_EXTMEM, 0, 1024), 0);
    });
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&] {
        // The first program never called close, so this vector can only have been put back by its
        // end.
        EXPECT_TRUE(far_equal(dos_getvect(0x15), bios));
        EXPECT_EQ(bios_ext_size(), 3072);
    });
}

}  // namespace
