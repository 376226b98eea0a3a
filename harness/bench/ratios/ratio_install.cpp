// A whole demo installation as a user waits for it (pcrun running
// A:\INSTALL.EXE, process start included) against: what a user does by
// hand (mkdir, cp of the program files and unzip of the same archives,
// each a process), the floor (one process of our own doing the same work
// with libdeflate), and cp -r of the tree the installation left.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/demo_layout.h"
#include "harness/bench/common/peer_command.h"
#include "platform/host/testing/host_files.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

void need(const fs::path& file, const char* who) {
    if (!fs::is_regular_file(file)) throw std::runtime_error(std::string(who) + " left no " + file.string());
}

double our_install(const fs::path& c) {
    fs::remove_all(c);
    fs::create_directories(c);
    pc::test::put_file(c / "CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n");
    const std::vector<std::string> env = machine_env(c, 20000, kInstallKeysText);
    const std::string pcrun = built_program("pcrun").string();
    const double seconds = seconds_of([&] { run_command({pcrun, "A:\\INSTALL.EXE"}, env); });
    need(c / "KALDRIX" / "KALDRIX.LST", "the installer");
    return seconds;
}

double peer_install(const fs::path& target) {
    fs::remove_all(target);
    const fs::path disk1 = demo_disks() / "disk1";
    std::vector<std::string> mkdir = {"mkdir", "-p"};
    for (const char* folder : kDemoFolders) mkdir.push_back((target / folder).string());
    // One cp for the files of each folder, as a user would type them.
    std::vector<std::string> to_target = {"cp"}, to_rimu = {"cp"};
    for (const DemoCopy& c : kDemoCopies)
        (c.folder[0] == '\0' ? to_target : to_rimu).push_back((disk1 / c.file).string());
    to_target.push_back(target.string());
    to_rimu.push_back((target / "rimu").string());
    const double seconds = seconds_of([&] {
        run_command(mkdir);
        run_command(to_target);
        run_command(to_rimu);
        for (const DemoUnpack& u : kDemoArchives)
            run_command({"unzip", "-q", "-o", (demo_disks() / u.disk / u.archive).string(), "-d",
                         (target / u.folder).string()});
    });
    need(target / "KALDRIX.LST", "mkdir + cp + unzip");
    return seconds;
}

double floor_install(const fs::path& target) {
    fs::remove_all(target);
    const double seconds = seconds_of([&] {
        run_command({built_program("bench_floor").string(), demo_disks().string(), target.string()});
    });
    need(target / "KALDRIX.LST", "the libdeflate floor");
    return seconds;
}

double copy_tree(const fs::path& tree, const fs::path& copy) {
    fs::remove_all(copy);
    const double seconds = seconds_of([&] { run_command({"cp", "-r", tree.string(), copy.string()}); });
    need(copy / "KALDRIX.LST", "cp -r");
    return seconds;
}

// The files below root by upper-case relative path (DOS's names), with their
// sizes: what every installation compared must leave alike.
std::map<std::string, std::uintmax_t> tree_of(const fs::path& root) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string name = fs::relative(e.path(), root).generic_string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        files[name] = e.file_size();
    }
    return files;
}

void same_tree(const fs::path& ours, const fs::path& theirs, const char* who) {
    if (tree_of(ours) != tree_of(theirs))
        throw std::runtime_error(std::string(who) + " left other files than the installer (" + theirs.string() + ")");
}

}  // namespace

Comparisons compare_install(const RatioRun& run) {
    const fs::path c = run.work / "install-c";
    std::vector<double> ours, by_hand, floor, copy;
    for (int i = 0; i < run.repetitions; ++i) {
        ours.push_back(our_install(c));
        by_hand.push_back(peer_install(run.work / "by-hand"));
        floor.push_back(floor_install(run.work / "floor"));
        copy.push_back(copy_tree(c / "KALDRIX", run.work / "copy"));
        if (i == 0) {
            same_tree(c / "KALDRIX", run.work / "by-hand", "mkdir + cp + unzip");
            same_tree(c / "KALDRIX", run.work / "floor", "the libdeflate floor");
        }
    }
    for (const char* folder : {"install-c", "by-hand", "floor", "copy"}) fs::remove_all(run.work / folder);
    const double o = median(ours) * 1e3;
    const char* what = "demo installation (pcrun INSTALL.EXE, 2 disks)";
    return {
        {what, "mkdir + cp + unzip", o, median(by_hand) * 1e3, "ms", 0.5},
        {what, "floor: one process, libdeflate", o, median(floor) * 1e3, "ms", 1.5},
        {what, "cp -r of the installed tree", o, median(copy) * 1e3, "ms", 0},
    };
}

}  // namespace bench
