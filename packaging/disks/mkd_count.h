#pragma once
// A count in words, as the tools print their summaries: "1 file", "3 files".
#include <cstdint>
#include <string>

inline std::string mkd_count(uint64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
