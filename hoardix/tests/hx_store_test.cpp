// The store core on each of the three kinds: placement, limits, refusals
// and the hook calls that go with them, and whole-block transfers.
#include "hoardix/hx_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "chain_check.h"
#include "hoardix/hx_query.h"
#include "hx_program.h"
#include "store_kinds.h"

namespace {

using hx_test::chain_sound;
using hx_test::DRIVE_C;
using hx_test::FarBuffer;
using hx_test::hx_hook_calls;
using hx_test::table_equal;
using hx_test::table_snapshot;

// Each test runs once for each store kind given at the end of the suite. The kind picks the
// simulated machine in the constructor, before any test code runs on it.
class StoreCore : public testing::TestWithParam<int16_t> {
  protected:
    StoreCore() : pc_(hx_test::options_for_kind(GetParam())) { hx_test::fresh_program(); }
    int16_t kind() const { return GetParam(); }
    int16_t open(uint16_t size_kb) { return hx_open(kind(), DRIVE_C, size_kb); }
    // Runs body on a store of size_kb, then closes it.
    void with_store(uint16_t size_kb, const std::function<void()>& body) {
        // An ASSERT leaves only the lambda it stands in. A failed open therefore skips the body,
        // while a failed ASSERT inside the body still lets the chain check and the close below
        // run.
        hx_test::run_ok(pc_, [&] {
            ASSERT_EQ(open(size_kb), 0);
            // Opening must not reach the hook, so bodies can compare hx_hook_calls with absolute
            // counts that start from 0.
            ASSERT_EQ(hx_hook_calls, 0);
            body();
            // The chain is checked on whatever blocks the body leaves allocated, and the close
            // must succeed with those blocks still in use.
            EXPECT_TRUE(chain_sound(size_kb));
            EXPECT_EQ(hx_close(), 0);
            EXPECT_TRUE(hx_test::backend_idle(kind()));
        });
    }
    pc::test::Pc pc_;
};

void expect_block(int16_t index, uint16_t start_kb, uint16_t kb) {
    EXPECT_EQ(hx_blocks[index].start_kb, start_kb) << "block " << index;
    EXPECT_EQ(hx_blocks[index].kb, kb) << "block " << index;
}

TEST_P(StoreCore, FreshStorePlacesBlocksInWholeKbOneAfterAnother) {
    with_store(64, [] {
        // Block indices start at 2; 0 and 1 are never handed out. Sizes round up to whole KB: 1026
        // bytes take 2 KB, so the third block starts at 0 + 1 + 2 = KB 3.
        EXPECT_EQ(hx_alloc(1024), 2);
        EXPECT_EQ(hx_alloc(1026), 3);
        EXPECT_EQ(hx_alloc(2), 4);
        expect_block(2, 0, 1);
        expect_block(3, 1, 2);
        expect_block(4, 3, 1);
        // The table keeps the requested byte count beside the rounded size, 1026 here and not
        // 2048.
        EXPECT_EQ(hx_blocks[3].bytes, 1026);
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

TEST_P(StoreCore, FirstFitTakesTheLowestGapThatIsLargeEnough) {
    with_store(16, [] {
        int16_t p = hx_alloc(1024), q = hx_alloc(4096), r = hx_alloc(1024);
        expect_block(p, 0, 1);
        expect_block(q, 1, 4);
        expect_block(r, 5, 1);
        // Freeing q opens a gap of 4 KB at KB 1 to 4, between p and r. The next two blocks of 2 KB
        // fill it exactly.
        ASSERT_EQ(hx_free(q), 0);
        int16_t a = hx_alloc(2048);
        EXPECT_EQ(a, q);  // the freed index is reused
        expect_block(a, 1, 2);
        int16_t b = hx_alloc(2048);
        expect_block(b, 3, 2);
        int16_t c = hx_alloc(1024);
        expect_block(c, 6, 1);  // Q's old space is full
        std::vector<int16_t> order;
        EXPECT_TRUE(chain_sound(16, &order));
        // The chain runs by start KB (0, 1, 3, 5, 6), not by index or age: b was allocated after r
        // but comes before it.
        EXPECT_EQ(order, (std::vector<int16_t>{p, a, b, r, c}));
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

TEST_P(StoreCore, ZeroOddAndLargestSizes) {
    with_store(80, [] {
        int16_t first = hx_alloc(1024);
        // A zero-byte block needs no KB: lowest index, KB 0, right after the head.
        int16_t empty = hx_alloc(0);
        EXPECT_EQ(empty, first + 1);
        expect_block(empty, 0, 0);
        EXPECT_EQ(hx_blocks[HX_HEAD].next, empty);
        EXPECT_EQ(hx_blocks[empty].next, first);

        auto before = table_snapshot();
        // Odd sizes are refused before anything changes, with one hook call each, which makes the
        // 2 below.
        EXPECT_EQ(hx_alloc(3), -1);
        EXPECT_EQ(hx_alloc(65535), -1);
        EXPECT_EQ(hx_hook_calls, 2);
        EXPECT_TRUE(table_equal(before, table_snapshot()));

        // 65534 is the largest even size a uint16_t holds and rounds up to 64 KB. It starts at KB
        // 1 because the zero-byte block takes no space.
        int16_t largest = hx_alloc(65534);
        expect_block(largest, 1, 64);
        EXPECT_EQ(hx_blocks[largest].bytes, 65534);
    });
}

TEST_P(StoreCore, NoGapLargeEnoughCallsTheHookTwice) {
    with_store(4, [] {
        // 4094 bytes round up to 4 KB and fill the store, so even 2 bytes find no gap.
        ASSERT_EQ(hx_alloc(4094), 2);
        auto before = table_snapshot();
        EXPECT_EQ(hx_alloc(2), -1);
        // A single request that finds no gap calls the hook twice, unlike a full table or a bad
        // index, which call it once.
        EXPECT_EQ(hx_hook_calls, 2);
        EXPECT_TRUE(table_equal(before, table_snapshot()));
        // Zero bytes still fit.
        EXPECT_EQ(hx_alloc(0), 3);
    });
}

TEST_P(StoreCore, EmptyStoreHoldsOnlyZeroByteBlocks) {
    with_store(0, [] {
        EXPECT_EQ(hx_alloc(2), -1);
        EXPECT_EQ(hx_hook_calls, 2);
        int16_t index = hx_alloc(0);
        EXPECT_EQ(index, 2);
        expect_block(index, 0, 0);
        FarBuffer buffer(16);
        // A zero-byte transfer succeeds without the hook; the count stays at the 2 calls from the
        // refused allocation.
        EXPECT_EQ(hx_write(index, buffer.ptr()), 0);
        EXPECT_EQ(hx_read(buffer.ptr(), index), 0);
        EXPECT_EQ(hx_hook_calls, 2);
    });
}

TEST_P(StoreCore, AtMost254BlocksAndAFreedIndexComesBack) {
    // 254 blocks of 1 KB leave 46 of the 300 KB free, so the refusal below can only come from the
    // table. The indices run from 2 to 255.
    with_store(300, [] {
        for (int16_t i = 0; i < 254; ++i) {
            ASSERT_EQ(hx_alloc(2), i + 2);
        }
        auto before = table_snapshot();
        EXPECT_EQ(hx_alloc(2), -1);  // the region has room, the table does not
        EXPECT_EQ(hx_hook_calls, 1);
        EXPECT_TRUE(table_equal(before, table_snapshot()));
        ASSERT_EQ(hx_free(100), 0);
        // Index 100 was the 99th block, at KB 98. Its freed gap is exactly 1 KB, so 1024 bytes fit
        // and both index and place come back.
        EXPECT_EQ(hx_alloc(1024), 100);
        expect_block(100, 98, 1);
        // A zero-byte block needs no space but still needs an index, so a full table refuses it
        // too.
        EXPECT_EQ(hx_alloc(0), -1);
        EXPECT_EQ(hx_hook_calls, 2);
    });
}

TEST_P(StoreCore, RefusedFreesReadsAndWritesChangeNothing) {
    with_store(8, [] {
        int16_t block = hx_alloc(100);
        ASSERT_EQ(hx_free(block), 0);
        FarBuffer buffer(128);
        auto before = table_snapshot();
        int expected_calls = 0;
        // The cases are a block already freed, the two indices below the first block, a negative
        // one, one past the last index 255, one never allocated, and the largest int16_t.
        for (int16_t index : {block, int16_t(0), int16_t(1), int16_t(-1), int16_t(256), int16_t(3), int16_t(0x7FFF)}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(hx_free(index), -1);
            EXPECT_EQ(hx_read(buffer.ptr(), index), -1);
            EXPECT_EQ(hx_write(index, buffer.ptr()), -1);
            expected_calls += 3;
            EXPECT_EQ(hx_hook_calls, expected_calls);
        }
        EXPECT_TRUE(table_equal(before, table_snapshot()));
    });
}

TEST_P(StoreCore, OneStoreAtATimeAndReopenStartsAfresh) {
    // This test does without with_store because it needs the calls made before any open and a
    // second open in the same run.
    hx_test::run_ok(pc_, [this] {
        EXPECT_EQ(hx_close(), -1);
        EXPECT_EQ(hx_hook_calls, 1);
        FarBuffer buffer(16);
        EXPECT_EQ(hx_alloc(2), -1);
        EXPECT_EQ(hx_free(2), -1);
        EXPECT_EQ(hx_read(buffer.ptr(), 2), -1);
        EXPECT_EQ(hx_write(2, buffer.ptr()), -1);
        EXPECT_EQ(hx_hook_calls, 5);

        ASSERT_EQ(open(32), 0);
        EXPECT_EQ(hx_kind, kind());
        hx_alloc(1024);
        hx_alloc(2048);
        auto before = table_snapshot();
        // A second open is refused while one store is open, and leaves that store's kind and
        // blocks untouched.
        EXPECT_EQ(open(16), -1);
        EXPECT_EQ(hx_hook_calls, 6);
        EXPECT_EQ(hx_kind, kind());
        EXPECT_TRUE(table_equal(before, table_snapshot()));

        ASSERT_EQ(hx_close(), 0);
        EXPECT_EQ(hx_kind, 0);
        EXPECT_EQ(hx_close(), -1);
        EXPECT_EQ(hx_hook_calls, 7);

        ASSERT_EQ(open(16), 0);
        int16_t index = hx_alloc(512);
        // The two blocks still allocated at the close are gone: numbering restarts at index 2 and
        // placement at KB 0.
        EXPECT_EQ(index, 2);
        expect_block(index, 0, 1);
        EXPECT_TRUE(chain_sound(16));
        EXPECT_EQ(hx_close(), 0);
        EXPECT_EQ(hx_hook_calls, 7);
    });
}

TEST_P(StoreCore, OpenLargerThanTheQueryAnswersLeavesItClosed) {
    pc_.set_free_kb('C', 4096);
    hx_test::run_ok(pc_, [this] {
        uint16_t room = hx_query_free(kind(), DRIVE_C);
        // Keeps room + 1 from wrapping around in 16 bits, which would turn the request into a
        // small one.
        ASSERT_LT(room, 0xFFFE);
        EXPECT_EQ(open(static_cast<uint16_t>(room + 1)), -1);
        EXPECT_EQ(hx_hook_calls, 1);
        EXPECT_EQ(hx_kind, 0);
        EXPECT_TRUE(hx_test::backend_idle(kind()));
    });
}

TEST_P(StoreCore, BlocksReadBackExactlyTheirBytes) {
    with_store(200, [] {
        const uint16_t sizes[] = {2, 1024, 1026, 4000, 65534};
        std::vector<int16_t> blocks;
        for (uint16_t size : sizes) blocks.push_back(hx_alloc(size));
        FarBuffer in(65536), out(65536);
        // All blocks are written before any is read, each with its own pattern seed, so a write
        // that spills into a neighbour shows up in the second loop.
        for (size_t i = 0; i < blocks.size(); ++i) {
            in.fill(hx_test::pattern(sizes[i], static_cast<uint32_t>(i)));
            ASSERT_EQ(hx_write(blocks[i], in.ptr()), 0);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE(sizes[i]);
            // The filler marks bytes the read must leave alone. For the 65534-byte block that is
            // just one byte, at offset 65534.
            out.fill_byte(0xEE, 65535);
            ASSERT_EQ(hx_read(out.ptr(), blocks[i]), 0);
            std::vector<uint8_t> got = out.read(65535);
            std::vector<uint8_t> want = hx_test::pattern(sizes[i], static_cast<uint32_t>(i));
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
            EXPECT_TRUE(std::all_of(got.begin() + sizes[i], got.end(), [](uint8_t b) { return b == 0xEE; }))
                << "bytes beyond the block were touched";
        }
        EXPECT_EQ(hx_hook_calls, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(EachKind, StoreCore, testing::Values(HX_XMS, HX_EXTMEM, HX_SWAP), hx_test::kind_param_name);

TEST(StoreOpen, KindsOtherThanTheThreeAreRefusedOnce) {
    pc::test::Pc pc;
    hx_test::fresh_program();
    hx_test::run_ok(pc, [] {
        // Size 0 rules out lack of room as the reason for the refusal, since all three real kinds
        // open with it.
        for (int16_t kind : {0, 4, -1}) {
            EXPECT_EQ(hx_open(kind, DRIVE_C, 0), -1);
        }
        EXPECT_EQ(hx_hook_calls, 3);
        EXPECT_EQ(hx_kind, 0);
    });
}

}  // namespace
