// Opening a swap-file store of 64 MB (65534 KB, the largest a drive's free
// space admits) against dd writing the same bytes.
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/peer_command.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {

namespace {
// Times hx_open on a swap-file store and dd writing as many bytes, in turn within each repetition,
// and returns both medians, turned from seconds into milliseconds, with a goal ratio of 1.2.
constexpr uint16_t kSwapKb = 65534;
constexpr int16_t kDriveC = 2;
}  // namespace

Comparison compare_swap_open(const RatioRun& run) {
    auto pc = install_machine();
    pc->set_free_kb('C', 200000);
    const fs::path peer_file = run.work / "swap.bin";
    // 65534 * 1024 gives 67106816. With iflag=count_bytes dd takes the count as bytes, so it
    // writes 1040 blocks of 64512 and a last one of 14336.
    const std::string bytes = std::to_string(static_cast<uint32_t>(kSwapKb) * 1024);

    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        run_program(*pc, [&] {
            fresh_store();
            // Only the open is timed; preparing the store and closing it stay outside the clock.
            ours.push_back(seconds_of([] { hx_open(HX_SWAP, kDriveC, kSwapKb); }));
            hx_close();
        });
        theirs.push_back(seconds_of([&] {
            run_command(
                {"dd", "if=/dev/zero", "of=" + peer_file.string(), "bs=64512", "count=" + bytes, "iflag=count_bytes"});
        }));
        if (fs::file_size(peer_file) != static_cast<uintmax_t>(kSwapKb) * 1024)
            throw std::runtime_error("dd wrote a different size");
        // Removed so that each dd run creates its file anew.
        fs::remove(peer_file);
    }
    return {"swap-file store open, 64 MB", "dd bs=64512", median(ours) * 1e3, median(theirs) * 1e3, "ms", 1.2};
}

}  // namespace bench
