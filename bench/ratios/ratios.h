#pragma once
// Side-by-side comparisons of the system with what a user would run
// instead, each pair measured in the same run, repetition by repetition.
#include <filesystem>
#include <string>

namespace bench {

struct Comparison {
    std::string what;   // what is measured
    std::string peer;   // what it is compared with
    double ours = 0;    // median over the repetitions
    double theirs = 0;  // the peer's median
    std::string unit;   // "ms" or "bytes"
    double goal = 0;    // the ratio ours / theirs must not exceed this
    double ratio() const { return theirs > 0 ? ours / theirs : 0; }
    bool met() const { return ratio() <= goal; }
};

struct RatioRun {
    int repetitions = 7;
    std::filesystem::path work;  // empty folder for the peers' files
};

Comparison compare_install(const RatioRun& run);
Comparison compare_copy(const RatioRun& run);
Comparison compare_extract(const RatioRun& run);
Comparison compare_swap_open(const RatioRun& run);
// kind: HX_XMS, HX_EXTMEM or HX_SWAP.
Comparison compare_store_transfers(const RatioRun& run, int kind);
Comparison compare_keystroke_bytes(const RatioRun& run);

}  // namespace bench
