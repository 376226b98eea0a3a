// A whole demo installation in the machine against what a user does by
// hand: cp of the program files and unzip of the same archives.
#include <stdexcept>
#include <vector>

#include "bench/common/bench_machine.h"
#include "bench/common/peer_command.h"
#include "install/install.h"
#include "ratios.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

// Times a scripted installation in the machine and a copy and unpack by cp and unzip, alternating
// the two in each repetition and comparing the medians. Each side starts afresh, with a new
// machine or a removed target folder, and throws when its result is incomplete, so a failed run
// yields no time.
double our_install() {
    auto pc = install_machine();
    // The keys are handed over before the installer starts; running out of them counts as a
    // failure even with exit code 0.
    pc->script(install_keys());
    double seconds = 0;
    pc::test::RunResult r;
    seconds = seconds_of([&] { r = pc->run_main(install_main); });
    if (r.exit_code != 0 || r.keys_ran_out || !pc->exists("C:\\KALDRIX\\KALDRIX.LST"))
        throw std::runtime_error("the demo installation did not complete");
    return seconds;
}

struct Unpack {
    const char* disk;
    const char* archive;
    const char* dest;  // below the target
};
// The installer's archives, in its order.
constexpr Unpack kArchives[] = {
    {"disk1", "vexa.xpd", "vexa"},         {"disk1", "tolm.xpd", "tolm"},         {"disk1", "quarn.xpd", ""},
    {"disk1", "rimu_a.xpd", "rimu/ossa"},  {"disk2", "vexa_g.xpd", "vexa"},       {"disk2", "sorni.xpd", ""},
    {"disk2", "rimu_bk.xpd", "rimu/ossa"}, {"disk2", "rimu_tul.xpd", "rimu/tul"},
};

double peer_install(const fs::path& work) {
    const fs::path target = work / "KALDRIX";
    const fs::path disk1 = demo_disks() / "disk1";
    fs::remove_all(target);
    const double seconds = seconds_of([&] {
        // The folders must exist before the copies: without rimu, cp would write rimu.exe as a
        // plain file of that name. create_directories also makes target itself.
        for (const char* dir : {"vexa", "tolm", "rimu", "rimu/ossa", "rimu/tul"}) fs::create_directories(target / dir);
        run_command({"cp", (disk1 / "kaldrix.exe").string(), (disk1 / "molv.exe").string(),
                     (disk1 / "sorni.exe").string(), (disk1 / "tunesys.exe").string(), target.string()});
        run_command({"cp", (disk1 / "rimu.exe").string(), (target / "rimu").string()});
        for (const Unpack& u : kArchives)
            run_command(
                {"unzip", "-q", "-o", (demo_disks() / u.disk / u.archive).string(), "-d", (target / u.dest).string()});
    });
    // The cp calls bring only the programs, so this file shows that the archives were unpacked
    // too.
    if (!fs::exists(target / "KALDRIX.LST")) throw std::runtime_error("the peer installation did not complete");
    fs::remove_all(target);
    return seconds;
}

}  // namespace

Comparison compare_install(const RatioRun& run) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        ours.push_back(our_install());
        theirs.push_back(peer_install(run.work));
    }
    // 600 ms against 500 ms gives 1.2 and meets the goal; 700 ms gives 1.4 and misses it.
    return {
        "full demo installation (2 disks)", "mkdir + cp + unzip", median(ours) * 1e3, median(theirs) * 1e3, "ms", 1.3};
}

}  // namespace bench
