#pragma once
// Checks of the block table of an open store.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hoardix/hx_store.h"

namespace hx_test {

// The chain from the head along next reaches the tail through exactly the
// entries in use, in ascending start_kb, prev and next mutual, extents
// neither overlapping nor past the tail at size_kb. Gives the block indices
// in chain order.
testing::AssertionResult chain_sound(uint16_t size_kb, std::vector<int16_t>* order = nullptr);

// A copy of the whole table, to show that a refused call changed nothing.
std::vector<hx_block> table_snapshot();
bool table_equal(const std::vector<hx_block>& a, const std::vector<hx_block>& b);

}  // namespace hx_test
