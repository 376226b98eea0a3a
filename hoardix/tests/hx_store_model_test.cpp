// Long random sequences of store operations on each kind, checked step by
// step against a small reference model: where each block goes, which index
// it gets, which calls fail and how often the hook runs, the chain's
// invariants, and the bytes every block reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "chain_check.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hx_program.h"
#include "store_kinds.h"

namespace {

using hx_test::FarBuffer;
using hx_test::hx_hook_calls;

// The store as a list of blocks in address order: first fit over the gaps
// from the head, the lowest free index.
class StoreModel {
  public:
    explicit StoreModel(uint16_t size_kb) : size_kb_(size_kb) {}

    struct Block {
        int16_t index;
        uint16_t start_kb, bytes, kb;
        std::vector<uint8_t> data;  // empty until written
    };

    // The index alloc must give and the hook calls it must make.
    // How often each outcome of alloc came up.
    int placed = 0, odd = 0, no_gap = 0, table_full = 0;

    int16_t alloc(uint16_t bytes, int* hook_calls) {
        if (bytes % 2 != 0) {
            ++odd;
            *hook_calls = 1;
            return -1;
        }
        uint16_t kb = static_cast<uint16_t>((bytes + 1023u) / 1024u);
        uint32_t end = 0;  // end of the head
        size_t at = 0;
        bool found = false;
        for (; at <= order_.size(); ++at) {
            uint32_t next_start = at < order_.size() ? order_[at].start_kb : size_kb_;
            if (next_start - end >= kb) {
                found = true;
                break;
            }
            if (at == order_.size()) break;  // the tail reached
            end = static_cast<uint32_t>(order_[at].start_kb) + order_[at].kb;
        }
        if (!found) {
            ++no_gap;
            *hook_calls = 2;
            return -1;
        }
        int16_t index = -1;
        for (int16_t i = 2; i < 256; ++i) {
            if (!used(i)) {
                index = i;
                break;
            }
        }
        if (index == -1) {
            ++table_full;
            *hook_calls = 1;
            return -1;
        }
        *hook_calls = 0;
        ++placed;
        order_.insert(order_.begin() + static_cast<long>(at), Block{index, static_cast<uint16_t>(end), bytes, kb, {}});
        return index;
    }

    bool free(int16_t index) {
        auto it = find(index);
        if (it == order_.end()) return false;
        order_.erase(it);
        return true;
    }

    Block* block(int16_t index) {
        auto it = find(index);
        return it == order_.end() ? nullptr : &*it;
    }

    const std::vector<Block>& order() const { return order_; }

  private:
    bool used(int16_t index) const {
        return std::any_of(order_.begin(), order_.end(), [&](const Block& b) { return b.index == index; });
    }
    std::vector<Block>::iterator find(int16_t index) {
        return std::find_if(order_.begin(), order_.end(), [&](const Block& b) { return b.index == index; });
    }
    uint16_t size_kb_;
    std::vector<Block> order_;
};

class StoreModelCheck : public testing::TestWithParam<int16_t> {};

// Sizes of every kind: zero, odd (refused), whole KB, up to the largest
// block, and many small ones.
uint16_t random_size(std::mt19937& rng) {
    switch (rng() % 8) {
    case 0:
        return 0;
    case 1:
        return static_cast<uint16_t>(rng() % 65535);
    case 2:
        return static_cast<uint16_t>(1024 * (1 + rng() % 8));
    case 3:
        return static_cast<uint16_t>(2 * (rng() % 32767 + 1));
    default:
        return static_cast<uint16_t>(2 * (rng() % 2048));
    }
}

// Phases of mostly tiny blocks and few frees, so that the table fills up
// as well as the region.
uint16_t tiny_size(std::mt19937& rng) { return rng() % 2 == 0 ? 0 : static_cast<uint16_t>(2 * (1 + rng() % 3)); }

TEST_P(StoreModelCheck, RandomOperationsMatchTheModel) {
    const int16_t kind = GetParam();
    const uint16_t size_kb = 160;
    pc::test::Pc pc(hx_test::options_for_kind(kind));
    hx_test::fresh_program();
    hx_test::run_ok(pc, [&] {
        ASSERT_EQ(hx_open(kind, hx_test::DRIVE_C, size_kb), 0);
        StoreModel model(size_kb);
        std::mt19937 rng(20240601u + static_cast<uint32_t>(kind));
        FarBuffer buffer(65536);
        int hooks = 0;
        for (int step = 0; step < 4000; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const bool tiny_phase = (step / 800) % 2 == 1;
            const auto& blocks = model.order();
            int16_t some_block = blocks.empty() ? int16_t(2) : blocks[rng() % blocks.size()].index;
            uint32_t op = rng() % 10;
            if (tiny_phase && op >= 4 && op <= 5 && rng() % 4 != 0) op = 0;
            switch (op) {
            case 0:
            case 1:
            case 2:
            case 3: {
                uint16_t bytes = tiny_phase ? tiny_size(rng) : random_size(rng);
                int calls = 0;
                int16_t want = model.alloc(bytes, &calls);
                ASSERT_EQ(hx_alloc(bytes), want) << bytes << " bytes";
                hooks += calls;
                if (want != -1) {
                    const StoreModel::Block* b = model.block(want);
                    ASSERT_EQ(hx_blocks[want].start_kb, b->start_kb);
                    ASSERT_EQ(hx_blocks[want].bytes, bytes);
                }
                break;
            }
            case 4:
            case 5: {
                // A block, or now and then an index that is no block.
                int16_t index = rng() % 4 == 0 ? static_cast<int16_t>(rng() % 260) : some_block;
                bool ok = model.free(index);
                ASSERT_EQ(hx_free(index), ok ? 0 : -1) << "index " << index;
                hooks += ok ? 0 : 1;
                break;
            }
            case 6:
            case 7: {
                StoreModel::Block* b = model.block(some_block);
                if (b == nullptr) break;
                b->data = hx_test::pattern(b->bytes, static_cast<uint32_t>(step));
                buffer.fill(b->data);
                ASSERT_EQ(hx_write(b->index, buffer.ptr()), 0);
                break;
            }
            default: {
                StoreModel::Block* b = model.block(some_block);
                if (b == nullptr) break;
                buffer.fill_byte(0x5A, b->bytes + 1u);
                ASSERT_EQ(hx_read(buffer.ptr(), b->index), 0);
                std::vector<uint8_t> got = buffer.read(b->bytes + 1u);
                if (!b->data.empty()) {
                    ASSERT_TRUE(std::equal(b->data.begin(), b->data.end(), got.begin()))
                        << "block " << b->index << " read back other bytes";
                }
                ASSERT_EQ(got[b->bytes], 0x5A) << "the byte after the block was touched";
                break;
            }
            }
            ASSERT_EQ(hx_hook_calls, hooks);
            std::vector<int16_t> chain;
            ASSERT_TRUE(hx_test::chain_sound(size_kb, &chain));
            std::vector<int16_t> expected;
            for (const auto& b : model.order()) expected.push_back(b.index);
            ASSERT_EQ(chain, expected);
        }
        // Every block that was written still holds its bytes at the end.
        for (const auto& b : model.order()) {
            if (b.data.empty()) continue;
            ASSERT_EQ(hx_read(buffer.ptr(), b.index), 0);
            ASSERT_EQ(buffer.read(b.bytes), b.data) << "block " << b.index;
        }
        EXPECT_EQ(hx_close(), 0);
        // The sequence went through every outcome of an allocation.
        EXPECT_GT(model.placed, 0);
        EXPECT_GT(model.odd, 0);
        EXPECT_GT(model.no_gap, 0);
        EXPECT_GT(model.table_full, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(EachKind, StoreModelCheck, testing::Values(HX_XMS, HX_EXTMEM, HX_SWAP),
                         hx_test::kind_param_name);

}  // namespace
