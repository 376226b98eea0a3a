// Opening a swap-file store with each of its I/O operations failing in turn:
// a failed open reports the failure, leaves no swap file and no vector
// behind and keeps the store closed; an open that did not notice its fault
// gives a working store that closes without a trace. A swap file of another
// store that was already there is never touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "hoardix/tests/hx_fresh_state.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/pc_harness.h"
#include "sweep.h"

namespace {

using pc::test::IoOp;
using pc::test::Pc;

constexpr int16_t DRIVE_C = 2;
constexpr uint16_t STORE_KB = 200;  // grown in four writes of FC00h bytes
constexpr const char* OTHER_SWAP = "C:\\GAMES\\DISKMEM0.SWP";
constexpr const char* OUR_SWAP = "C:\\GAMES\\DISKMEM1.SWP";

int g_hook_calls = 0;
void counting_hook() { ++g_hook_calls; }

// The store's program-wide state as a new program starts with it.
void fresh_store() {
    hx_test::fresh_store_state(counting_hook);
    g_hook_calls = 0;
}

TEST(SwapOpenSweep, FailedOpenLeavesNothingBehind) {
    Pc pc;
    pc.write_file(OTHER_SWAP, "another store's file");
    pc.run([] { dos_chdir("C:\\GAMES"); });
    const IntVector int15 = dos_getvect(0x15);
    const IntVector int1b = dos_getvect(0x1B);
    pc.clear_faults();

    int16_t opened = 99;
    bool store_works = false;
    const int reached = faults::sweep(
        1, 1,
        [&](int nth) {
            fresh_store();
            uint64_t made = 0;
            store_works = false;
            // One program: the store's file is the program's and would be
            // closed when it ends.
            pc.run([&] {
                const uint64_t before = pc.io_count();
                pc.fail_io(IoOp::any, nth);
                opened = hx_open(HX_SWAP, DRIVE_C, STORE_KB);
                made = pc.io_count() - before;
                pc.clear_faults();
                if (opened != 0) return;
                // A block written and read back, then the store closed.
                const uint16_t seg = dos_allocmem(64);
                const int16_t block = hx_alloc(1024);
                for (uint16_t i = 0; i < 1024; ++i) poke8(seg, i, static_cast<uint8_t>(i * 7));
                bool ok = seg != 0 && block >= 0 && hx_write(block, far_ptr(seg, 0)) == 0;
                for (uint16_t i = 0; i < 1024; ++i) poke8(seg, i, 0);
                ok = ok && hx_read(far_ptr(seg, 0), block) == 0;
                for (uint16_t i = 0; ok && i < 1024; ++i) ok = peek8(seg, i) == static_cast<uint8_t>(i * 7);
                store_works = ok && hx_close() == 0;
                dos_freemem(seg);
            });
            return made;
        },
        [&](const faults::SweepRun& r) {
            if (opened == 0) {
                EXPECT_TRUE(store_works) << "the open succeeded but the store does not work";
            } else {
                EXPECT_EQ(opened, -1);
                EXPECT_TRUE(r.fault_reached()) << "the open failed without a fault";
                EXPECT_GE(g_hook_calls, 1) << "the failure was not reported";
            }
            EXPECT_EQ(hx_kind, 0);
            EXPECT_EQ(hx_swap_handle, -1);
            EXPECT_FALSE(pc.exists(OUR_SWAP)) << "a swap file is left behind";
            EXPECT_EQ(pc.read_file(OTHER_SWAP), "another store's file");
            EXPECT_TRUE(far_equal(dos_getvect(0x15), int15));
            EXPECT_TRUE(far_equal(dos_getvect(0x1B), int1b));
            if (!r.fault_reached()) {
                EXPECT_EQ(opened, 0);
            }
        });
    EXPECT_GE(reached, 5);
    RecordProperty("faults_injected", reached);
    std::printf("swap-file open: %d faults injected\n", reached);
}

}  // namespace
