// The extractor against unzip on the same archive (the largest of the demo
// set).
#include <stdexcept>
#include <vector>

#include "bench/common/bench_machine.h"
#include "bench/common/peer_command.h"
#include "ratios.h"
#include "xpand/xpand.h"

namespace fs = std::filesystem;

namespace bench {

// Times the extractor and unzip in turn on one archive and returns both medians in milliseconds. A
// single machine with its own copy of the archive serves every repetition, so its setup stays
// outside the timings.
Comparison compare_extract(const RatioRun& run) {
    const fs::path archive = demo_disks() / "disk2" / "vexa_g.xpd";
    auto pc = install_machine();
    fs::copy_file(archive, pc->host_path("C:\\VEXA_G.XPD"));
    const fs::path peer_out = run.work / "out";

    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        // Cleared before the clock starts, so the deletion is not timed and the check below cannot
        // pass on output left by the previous repetition.
        if (pc->exists("C:\\OUT")) fs::remove_all(pc->host_path("C:\\OUT"));
        pc::test::RunResult r;
        ours.push_back(seconds_of([&] { r = pc->run_main(xpand_main, {"-r", "C:\\VEXA_G", "C:\\OUT"}); }));
        if (r.exit_code != 0 || !pc->exists("C:\\OUT") || fs::is_empty(pc->host_path("C:\\OUT")))
            throw std::runtime_error("the extractor failed");

        fs::remove_all(peer_out);
        theirs.push_back(seconds_of([&] {
            run_command({"unzip", "-q", "-o", archive.string(), "-d", peer_out.string()});
        }));
    }
    fs::remove_all(peer_out);
    // At 120 ms against 100 ms the ratio is 1.2, above 1.1, so met() is false.
    return {"extractor, vexa_g.xpd (" + std::to_string(fs::file_size(archive) / 1024) + " KB)",
            "unzip",
            median(ours) * 1e3,
            median(theirs) * 1e3,
            "ms",
            1.1};
}

}  // namespace bench
