// A whole installation from the demo disks with each of its I/O operations
// failing in turn. A run that says "Install ok ..." must have installed the
// whole game (some faults, such as a failed read of the disk-2 probe, are
// not the installer's to notice); one that does not ends with status 1 and
// its reason line (or 255 from an error hook), without the extractor's
// copy; CONFIG.SYS is the old file or the rewritten one; no interrupt
// vector and no swap file stays behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/install.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/testing/host_files.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/host/runtime/program_table.h"
#include "tools/xpand/xpd_names.h"
#include "sweep.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::test;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
constexpr const char* OLD_CONFIG = "device=himem.sys\r\nfiles=10\r\n";
constexpr const char* NEW_CONFIG = "DEVICE=HIMEM.SYS\r\nFILES = 20";
constexpr const char* COMPLETION = "Install ok ...";
constexpr const char* GAME_DIR = "C:\\KALDRIX";

// Enter on the default path, disk 2 when asked, and a few keys more for the
// prompts a failure brings up (the last one restarts after a rewrite).
std::vector<Input> session_keys() {
    return {key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER), key(KEY_ENTER), key(KEY_ENTER)};
}

struct Outcome {
    RunResult run;
    std::string out;
    bool config_exists = false;
    std::string config;
    std::vector<std::string> game_files;
    std::vector<std::string> swap_files;
    bool vectors_back = false;
    uint64_t operations = 0;
};

// The installed game: every file with its bytes.
using Tree = std::map<std::string, std::string>;

class InstallSweep : public testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() { pc::register_builtin_programs(); }

    // A new machine (only one exists at a time) with the demo disks in A:
    // and room on C:, runs the installer with operation nth failing (0:
    // none).
    Outcome install(int nth) {
        faults::installation_machine(pc_, OLD_CONFIG);
        pc_->script(session_keys());
        const IntVector int1b = dos_getvect(0x1B), int15 = dos_getvect(0x15), int16 = dos_getvect(0x16);

        Outcome o;
        const uint64_t before = pc_->io_count();
        if (nth > 0) pc_->fail_io(IoOp::any, nth);
        o.run = pc_->run_main(install_main);
        o.operations = pc_->io_count() - before;
        pc_->clear_faults();

        o.out = pc_->out();
        o.config_exists = pc_->exists(CONFIG);
        if (o.config_exists) o.config = pc_->read_file(CONFIG);
        if (pc_->exists(GAME_DIR)) o.game_files = faults::files_below(pc_->host_path(GAME_DIR));
        for (const std::string& f : faults::files_below(pc_->drive_dir('C'))) {
            if (f.find("DISKMEM") != std::string::npos && f.ends_with(".SWP")) o.swap_files.push_back(f);
        }
        o.vectors_back = far_equal(dos_getvect(0x1B), int1b) && far_equal(dos_getvect(0x15), int15) &&
                         far_equal(dos_getvect(0x16), int16);
        return o;
    }

    Tree game_tree() const {
        Tree tree;
        const fs::path dir = pc_->host_path(GAME_DIR);
        for (const std::string& f : faults::files_below(dir)) tree[f] = slurp(dir / f);
        return tree;
    }

    std::unique_ptr<Pc> pc_;
};

// The sweep is split over a few tests that take every fourth operation
// each, so that they can run side by side.
constexpr int kShards = 4;

TEST_P(InstallSweep, SaysOkOnlyWhenTheGameIsWhole) {
    // The installation without faults, to compare with.
    const Outcome clean = install(0);
    ASSERT_TRUE(clean.run.rebooted);
    ASSERT_NE(clean.out.find(COMPLETION), std::string::npos);
    ASSERT_EQ(clean.config, NEW_CONFIG);
    const Tree whole = game_tree();
    ASSERT_GT(whole.size(), 20u);
    ASSERT_EQ(whole.count("XPAND.COM"), 0u);
    ASSERT_EQ(whole.count("INSTALL.LOG"), 0u);

    int unnoticed = 0, extractor_left = 0, log_left = 0, record_left = 0;
    Outcome o;
    const int reached = faults::sweep(
        GetParam(), kShards,
        [&](int nth) {
            o = install(nth);
            return o.operations;
        },
        [&](const faults::SweepRun& r) {
            EXPECT_FALSE(o.run.keys_ran_out) << "the installer waited for more keys than a user gives";
            EXPECT_TRUE(o.vectors_back) << "an interrupt vector stayed changed";
            EXPECT_TRUE(o.swap_files.empty()) << "swap file left: " << o.swap_files.front();
            EXPECT_TRUE(o.config_exists) << "CONFIG.SYS lost";
            EXPECT_TRUE(o.config == OLD_CONFIG || o.config == NEW_CONFIG) << "CONFIG.SYS is \"" << o.config << "\"";
            const bool said_ok = o.out.find(COMPLETION) != std::string::npos;
            if (!said_ok) {
                EXPECT_TRUE(r.fault_reached()) << "no completion without a fault";
                EXPECT_FALSE(o.run.rebooted) << "restarted after a failed installation";
                EXPECT_EQ(o.config, OLD_CONFIG) << "CONFIG.SYS rewritten after a failed installation";
                // A failure ends with status 1 and its reason as the one
                // line of standard output; the error hooks end with 255.
                EXPECT_TRUE(o.run.exit_code == 1 || o.run.exit_code == 255) << "exit status " << o.run.exit_code;
                if (o.run.exit_code == 1) {
                    const bool one_line = o.out.ends_with("\r\n") && o.out.find('\n') == o.out.size() - 1;
                    const bool says_why = o.out.find(" failed: ") != std::string::npos ||
                                          o.out.starts_with("Cannot write ") || o.out.starts_with("Cannot install: ");
                    EXPECT_TRUE(one_line && says_why) << "no reason line: \"" << o.out << "\"";
                    EXPECT_TRUE(std::find(o.game_files.begin(), o.game_files.end(), "XPAND.COM") == o.game_files.end())
                        << "the extractor's copy stayed after a failure";
                }
                return;
            }
            // Cheap first: the file names. The bytes only when the names agree.
            std::vector<std::string> names;
            for (const auto& [name, bytes] : whole) names.push_back(name);
            std::vector<std::string> missing, extra;
            std::set_difference(names.begin(), names.end(), o.game_files.begin(), o.game_files.end(),
                                std::back_inserter(missing));
            std::set_difference(o.game_files.begin(), o.game_files.end(), names.begin(), names.end(),
                                std::back_inserter(extra));
            // The installer's working copy of the extractor, the tools' log,
            // or the extractor's record of its temporaries (which its next
            // run in that directory removes) stays when deleting it fails;
            // the game is whole all the same.
            std::string extra_left;
            const bool record = extra.size() == 1 && extra.front().ends_with(XPD_RECORD_NAME);
            if (extra == std::vector<std::string>{"XPAND.COM"} || extra == std::vector<std::string>{"INSTALL.LOG"} ||
                record) {
                ++(record ? record_left : extra.front() == "XPAND.COM" ? extractor_left : log_left);
                extra_left = extra.front();
                names.push_back(extra.front());
                std::sort(names.begin(), names.end());
                extra.clear();
            }
            ASSERT_TRUE(missing.empty() && extra.empty())
                << "\"Install ok ...\" with the game not as installed without faults: missing "
                << testing::PrintToString(missing) << ", extra " << testing::PrintToString(extra);
            Tree got = game_tree();
            got.erase(extra_left);
            EXPECT_TRUE(got == whole) << "\"Install ok ...\" with a damaged file";
            if (r.fault_reached()) ++unnoticed;
        });
    EXPECT_GE(reached, 100);
    RecordProperty("faults_injected", reached);
    RecordProperty("faults_unnoticed_but_harmless", unnoticed);
    RecordProperty("extractor_copy_left", extractor_left);
    RecordProperty("tool_log_left", log_left);
    RecordProperty("extractor_record_left", record_left);
    std::printf(
        "shard %d: %d faults injected; %d still installed the whole game (%d leaving XPAND.COM, %d INSTALL.LOG, "
        "%d the extractor's record)\n",
        GetParam(), reached, unnoticed, extractor_left, log_left, record_left);
}

INSTANTIATE_TEST_SUITE_P(Shards, InstallSweep, testing::Range(1, kShards + 1),
                         [](const testing::TestParamInfo<int>& p) {
                             return "every4th_from_" + std::to_string(p.param);
                         });

}  // namespace
