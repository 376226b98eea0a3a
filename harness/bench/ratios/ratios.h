#pragma once
// Side-by-side comparisons of the system with what a user would run
// instead, each pair measured in the same run, repetition by repetition,
// ours and the peers' in turn.
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Comparison {
    std::string what;   // what is measured
    std::string peer;   // what it is compared with
    double ours = 0;    // median over the repetitions
    double theirs = 0;  // the peer's median
    std::string unit;   // "ms", "µs" or "bytes"
    double goal = 0;    // the ratio ours / theirs must not exceed this; 0: shown, no goal
    double ratio() const { return theirs > 0 ? ours / theirs : 0; }
    bool met() const { return goal <= 0 || ratio() <= goal; }
};
using Comparisons = std::vector<Comparison>;

struct RatioRun {
    int repetitions = 7;
    std::filesystem::path work;  // empty folder for the runs' files
};

// Whole processes: pcrun running the installer or the extractor, and the
// host executable of tunesys.
Comparisons compare_install(const RatioRun& run);
Comparisons compare_extract_large(const RatioRun& run);
Comparisons compare_small_files(const RatioRun& run);
Comparisons compare_tunesys_growth(const RatioRun& run);

// Inside one machine.
Comparison compare_copy(const RatioRun& run);
Comparison compare_swap_open(const RatioRun& run);
// kind: HX_XMS, HX_EXTMEM or HX_SWAP.
Comparison compare_store_transfers(const RatioRun& run, int kind);
Comparison compare_keystroke_bytes(const RatioRun& run);

}  // namespace bench
