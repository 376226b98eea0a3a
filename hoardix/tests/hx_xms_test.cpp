// The XMS backend on the machine's XMS driver, and on a stand-in driver
// that refuses or misplaces what the test asks for.
#include "hoardix/hx_xms.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_xms.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hx_program.h"

namespace {

using hx_test::FakeXms;
using hx_test::FarBuffer;
using hx_test::hx_hook_calls;
using pc::test::Options;
using pc::test::Pc;

TEST(HxXms, StoreHoldsALockedBlockOfExactlyItsSize) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        const uint16_t largest = hx_query_free(HX_XMS, 0);
        ASSERT_GT(largest, 600);
        ASSERT_EQ(hx_open(HX_XMS, 0, 512), 0);
        EXPECT_NE(hx_xms_handle, 0);
        EXPECT_EQ(hx_xms_size_kb, 512);
        EXPECT_EQ(hx_query_free(HX_XMS, 0), largest - 512);

        // The block's bytes sit at its locked address above 1 MB.
        int16_t block = hx_alloc(2048);
        int16_t second = hx_alloc(1024);
        FarBuffer buffer(1024);
        const std::vector<uint8_t> data = hx_test::pattern(1024, 21);
        buffer.fill(data);
        ASSERT_EQ(hx_write(second, buffer.ptr()), 0);
        EXPECT_EQ(hx_test::read_physical(0x100000 + (hx_xms_base_kb + 2u) * 1024u, 1024), data);
        (void)block;

        ASSERT_EQ(hx_close(), 0);
        EXPECT_EQ(hx_xms_handle, 0);
        EXPECT_EQ(hx_query_free(HX_XMS, 0), largest);

        // Open again: a new block, working like the first.
        ASSERT_EQ(hx_open(HX_XMS, 0, 512), 0);
        int16_t again = hx_alloc(1024);
        ASSERT_EQ(hx_write(again, buffer.ptr()), 0);
        buffer.fill_byte(0, 1024);
        ASSERT_EQ(hx_read(buffer.ptr(), again), 0);
        EXPECT_EQ(buffer.read(1024), data);
        ASSERT_EQ(hx_close(), 0);
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

TEST(HxXms, WithoutADriverEveryOpenIsRefused) {
    Options options;
    options.xms = false;
    Pc pc(options);
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        EXPECT_EQ(hx_open(HX_XMS, 0, 1), -1);  // the query answers 0
        EXPECT_EQ(hx_hook_calls, 1);
        EXPECT_EQ(hx_open(HX_XMS, 0, 0), -1);  // the backend has no entry
        EXPECT_EQ(hx_hook_calls, 2);
        EXPECT_EQ(hx_kind, 0);
        EXPECT_EQ(hx_xms_open(0), -1);
    });
}

TEST(HxXms, OpenWhileHoldingIsRefused) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        hx_query_free(HX_XMS, 0);
        ASSERT_EQ(hx_xms_open(16), 0);
        const uint16_t handle = hx_xms_handle;
        EXPECT_EQ(hx_xms_open(16), -1);
        EXPECT_EQ(hx_xms_handle, handle);
        EXPECT_EQ(hx_xms_close(), 0);
        EXPECT_EQ(hx_xms_close(), -1);
    });
}

TEST(HxXms, LockResultIsTheKbAboveOneMegabyte) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        hx_query_free(HX_XMS, 0);
        FakeXms fake;
        fake.install();
        hx_xms_entry = fake.entry();
        int16_t handle = hx_xms_alloc(4);
        ASSERT_NE(handle, -1);
        struct Case {
            uint32_t address;
            int16_t kb;
        };
        for (Case c : {Case{0x100000, 0}, Case{0x301400, 0x805}, Case{0x1100000, 0x4000}, Case{0x100000 + 1023, 0},
                       Case{0x0FFC00, -1}, Case{0x80000, -512}}) {
            fake.lock = [&](XmsRegs& r) {
                r.dx = static_cast<uint16_t>(c.address >> 16);
                r.bx = static_cast<uint16_t>(c.address);
            };
            EXPECT_EQ(hx_xms_lock(static_cast<uint16_t>(handle)), c.kb) << std::hex << c.address;
            hx_xms_unlock(static_cast<uint16_t>(handle));
        }
        fake.lock = nullptr;
        fake.refuses[0x0C] = true;
        EXPECT_EQ(hx_xms_lock(static_cast<uint16_t>(handle)), -1);
        EXPECT_EQ(hx_xms_dealloc(static_cast<uint16_t>(handle)), 0);
        fake.remove();
    });
}

// A refused lock frees the block again; so does a block that the store
// could not address inside itself. Nothing stays allocated, and a later
// open succeeds.
TEST(HxXms, RefusedOrUnaddressableLocksLeaveNoBlock) {
    struct Case {
        const char* situation;
        bool refuse_lock;
        uint32_t shift;          // added to the address that the lock reports
        uint32_t force_address;  // or this address instead, when not 0
    };
    const Case cases[] = {
        {"the driver refuses the lock", true, 0, 0},
        {"a block that does not start on a KB boundary", false, 512, 0},
        {"a block reaching the 16 MB line", false, 0, 0xFF0000},
        {"a block above the 16 MB line", false, 0, 0x2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            FakeXms fake;
            fake.install();
            const uint16_t largest = hx_query_free(HX_XMS, 0);
            fake.refuses[0x0C] = c.refuse_lock;
            fake.lock = [&](XmsRegs& r) {
                uint32_t address = (static_cast<uint32_t>(r.dx) << 16 | r.bx) + c.shift;
                if (c.force_address != 0) address = c.force_address;
                r.dx = static_cast<uint16_t>(address >> 16);
                r.bx = static_cast<uint16_t>(address);
            };
            EXPECT_EQ(hx_open(HX_XMS, 0, 256), -1);
            EXPECT_EQ(hx_hook_calls, 1);
            EXPECT_EQ(hx_kind, 0);
            EXPECT_EQ(hx_xms_handle, 0);
            EXPECT_EQ(hx_query_free(HX_XMS, 0), largest);  // the block was given back

            fake.refuses[0x0C] = false;
            fake.lock = nullptr;
            ASSERT_EQ(hx_open(HX_XMS, 0, 256), 0);
            EXPECT_EQ(hx_close(), 0);
            fake.remove();
        });
    }
}

TEST(HxXms, RefusedAllocationHoldsNothing) {
    Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        FakeXms fake;
        fake.install();
        hx_query_free(HX_XMS, 0);
        fake.refuses[0x09] = true;
        EXPECT_EQ(hx_open(HX_XMS, 0, 64), -1);
        EXPECT_EQ(hx_hook_calls, 1);
        EXPECT_EQ(hx_xms_handle, 0);
        fake.remove();
    });
}

// A refused unlock or free at close keeps the store open with its blocks;
// the close can be tried again.
TEST(HxXms, RefusedCloseKeepsTheStoreOpen) {
    for (uint8_t refused : {uint8_t(0x0D), uint8_t(0x0A)}) {
        SCOPED_TRACE(int(refused));
        Pc pc;
        hx_test::fresh_program();
        hx_test::run_ok(pc, [&] {
            FakeXms fake;
            fake.install();
            ASSERT_EQ(hx_open(HX_XMS, 0, 64), 0);
            int16_t block = hx_alloc(100);
            const uint16_t handle = hx_xms_handle;
            fake.refuses[refused] = true;
            EXPECT_EQ(hx_close(), -1);
            EXPECT_EQ(hx_hook_calls, 1);
            EXPECT_EQ(hx_kind, HX_XMS);
            EXPECT_EQ(hx_xms_handle, handle);
            EXPECT_EQ(hx_blocks[block].in_use, 1);
            fake.refuses[refused] = false;
            if (refused == 0x0A) {
                // The unlock went through the first time; lock again so the
                // retried close finds the block as it expects.
                ASSERT_NE(hx_xms_lock(handle), -1);
            }
            EXPECT_EQ(hx_close(), 0);
            EXPECT_EQ(hx_xms_handle, 0);
            fake.remove();
        });
    }
}

}  // namespace
