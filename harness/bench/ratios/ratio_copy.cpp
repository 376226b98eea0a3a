// inst_copy_file against cp on the same file.
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/peer_command.h"
#include "install/inst_procedure.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {

namespace {
// 8 * 1,048,576 = 8,388,608 bytes, the size the copy is checked against below.
constexpr std::size_t kCopyBytes = 8u << 20;
}

Comparison compare_copy(const RatioRun& run) {
    auto pc = install_machine();
    write_sample_file(pc->host_path("C:\\SOURCE.BIN"), kCopyBytes);
    const fs::path source = run.work / "source.bin";
    const fs::path dest = run.work / "dest.bin";
    write_sample_file(source, kCopyBytes);

    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        // Removed outside the timing, so each repetition creates the file anew and the size check
        // can't pass on an earlier copy.
        fs::remove(pc->host_path("C:\\DEST.BIN"));
        // Starts as a failure: if the program ends before the assignment, the check below still
        // throws.
        int16_t result = -1;
        ours.push_back(
            seconds_of([&] { run_program(*pc, [&] { result = inst_copy_file("C:\\SOURCE.BIN", "C:\\DEST.BIN"); }); }));
        if (result != 0 || fs::file_size(pc->host_path("C:\\DEST.BIN")) != kCopyBytes)
            throw std::runtime_error("inst_copy_file failed");

        fs::remove(dest);
        theirs.push_back(seconds_of([&] { run_command({"cp", source.string(), dest.string()}); }));
    }
    fs::remove(source);
    fs::remove(dest);
    // seconds_of gives seconds, so 1e3 turns the medians into the "ms" of the row: 0.004 becomes
    // 4.
    return {"inst_copy_file, 8 MB file", "cp", median(ours) * 1e3, median(theirs) * 1e3, "ms", 1.2};
}

}  // namespace bench
