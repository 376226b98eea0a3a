// tunesys as a user runs it (its host executable, process start included)
// on a CONFIG.SYS of growing size whose FILES line comes last, so the
// check reads the whole file: each doubling of the file against the size
// before it.
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/peer_command.h"
#include "platform/host/testing/host_files.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

constexpr std::size_t kSizesKb[] = {256, 512, 1024, 2048, 4096};

std::string config_of(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "DEVICE=C:\\DOS\\DRIVER" + std::to_string(i) + ".SYS /option rem padding text\r\n";
    return text + "FILES=30\r\n";
}

}  // namespace

Comparisons compare_tunesys_growth(const RatioRun& run) {
    std::vector<fs::path> drives;
    for (std::size_t kb : kSizesKb) {
        const fs::path c = run.work / ("tunesys-c" + std::to_string(kb));
        fs::create_directories(c);
        pc::test::put_file(c / "CONFIG.SYS", config_of(kb * 1024));
        drives.push_back(c);
    }
    const std::string tunesys = built_program("tunesys").string();
    std::vector<std::vector<double>> times(drives.size());
    for (int i = 0; i < run.repetitions; ++i) {
        for (std::size_t d = 0; d < drives.size(); ++d) {
            const auto before = fs::file_size(drives[d] / "CONFIG.SYS");
            times[d].push_back(seconds_of([&] { run_command({tunesys}, machine_env(drives[d], 20000)); }));
            if (fs::file_size(drives[d] / "CONFIG.SYS") != before)
                throw std::runtime_error("tunesys changed a CONFIG.SYS whose FILES is in order");
        }
    }
    Comparisons rows;
    for (std::size_t d = 1; d < drives.size(); ++d) {
        rows.push_back({"growth: tunesys on a " + std::to_string(kSizesKb[d]) + " KB CONFIG.SYS",
                        "ours, " + std::to_string(kSizesKb[d - 1]) + " KB", median(times[d]) * 1e3,
                        median(times[d - 1]) * 1e3, "ms", 2.2});
    }
    for (const fs::path& c : drives) fs::remove_all(c);
    return rows;
}

}  // namespace bench
