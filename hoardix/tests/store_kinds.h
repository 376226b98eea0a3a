#pragma once
// A machine for each store kind, and what "the backend holds nothing" means
// for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/testing/pc_harness.h"

namespace hx_test {

inline constexpr int16_t DRIVE_C = 2;

// XMS: the machine's driver over 15 MB. Extended memory: 3072 KB reported by
// the BIOS, no XMS driver. Swap file: drive C:.
pc::test::Options options_for_kind(int16_t kind);
std::string kind_name(int16_t kind);
std::string kind_param_name(const testing::TestParamInfo<int16_t>& param);
// The backend of kind holds no resource.
bool backend_idle(int16_t kind);

}  // namespace hx_test
