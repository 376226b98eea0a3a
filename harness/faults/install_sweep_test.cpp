// A whole installation from the demo disks with each of its I/O operations
// failing in turn, onto a fresh C: and onto one that holds the user's files
// in the game's directories, and the same run left at the disk-2 prompt.
// A run that says "Install ok ..." must have installed the whole game (some
// faults, such as a failed read of the disk-2 probe, are not the
// installer's to notice). One that does not has taken back what it made:
// it ends with status 1 and its reason line (or 255 from an error hook), 2
// when it was left at the prompt, and C: is as it was before the run, but
// for the tools' log that a failure leaves in the target; a fault in the
// taking back itself is named on standard output, with what it left. No
// extractor's copy, CONFIG.SYS the old file or the rewritten one, no
// interrupt vector and no swap file left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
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
constexpr const char* REMOVED = "What the installation had made is removed.";
constexpr const char* LOG_LINE = "The tools' log is C:\\KALDRIX\\INSTALL.LOG.";

// The C: the installation meets.
enum class Drive { fresh, user_files };
// How the user answers the prompt for disk 2.
enum class Answer { disk2, esc };

struct Scenario {
    const char* name;
    Drive drive;
    Answer answer;
};

const Scenario kScenarios[] = {
    {"fresh_c", Drive::fresh, Answer::disk2},
    {"users_files", Drive::user_files, Answer::disk2},
    {"left_at_the_prompt", Drive::user_files, Answer::esc},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Enter on the default path, disk 2 (or Esc) when asked, and a few keys
// more for the prompts a failure brings up (the last one restarts after a
// rewrite).
std::vector<Input> session_keys(Answer answer) {
    if (answer == Answer::esc) return {key(KEY_ENTER), key(KEY_ESC), key(KEY_ENTER), key(KEY_ENTER)};
    return {key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER), key(KEY_ENTER), key(KEY_ENTER)};
}

using Tree = std::map<std::string, std::string>;

struct Outcome {
    RunResult run;
    std::vector<std::string> lines;  // standard output
    bool config_exists = false;
    std::string config;
    Tree drive_c;
    std::vector<std::string> swap_files;
    bool vectors_back = false;
    uint64_t operations = 0;
};

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The game's part of a tree of C:: what stands below KALDRIX/.
Tree game_part(const Tree& drive_c) {
    Tree game;
    for (const auto& [path, what] : drive_c) {
        if (path.starts_with("KALDRIX/")) game[path.substr(8)] = what;
    }
    return game;
}

class InstallSweep : public testing::TestWithParam<std::tuple<Scenario, int>> {
  protected:
    static void SetUpTestSuite() { pc::register_builtin_programs(); }

    const Scenario& scenario() const { return std::get<0>(GetParam()); }

    // A new machine (only one exists at a time) with the demo disks in A:,
    // room on C: and the scenario's files; runs the installer with
    // operation nth failing (0: none).
    Outcome install(int nth) {
        faults::installation_machine(pc_, OLD_CONFIG);
        if (scenario().drive == Drive::user_files) {
            pc_->write_file("C:\\KALDRIX\\MYNOTES.TXT", "mine");
            pc_->write_file("C:\\KALDRIX\\VEXA\\SAVES\\GAME1.SAV", "level 3");
        }
        before_ = tree_below(pc_->drive_dir('C'));
        pc_->script(session_keys(scenario().answer));
        const IntVector int1b = dos_getvect(0x1B), int15 = dos_getvect(0x15), int16 = dos_getvect(0x16);

        Outcome o;
        const uint64_t start = pc_->io_count();
        if (nth > 0) pc_->fail_io(IoOp::any, nth);
        o.run = pc_->run_main(install_main);
        o.operations = pc_->io_count() - start;
        pc_->clear_faults();

        o.lines = lines_of(pc_->out());
        o.config_exists = pc_->exists(CONFIG);
        if (o.config_exists) o.config = pc_->read_file(CONFIG);
        o.drive_c = tree_below(pc_->drive_dir('C'));
        for (const auto& [f, bytes] : o.drive_c) {
            if (f.find("DISKMEM") != std::string::npos && f.ends_with(".SWP")) o.swap_files.push_back(f);
        }
        o.vectors_back = far_equal(dos_getvect(0x1B), int1b) && far_equal(dos_getvect(0x15), int15) &&
                         far_equal(dos_getvect(0x16), int16);
        return o;
    }

    std::unique_ptr<Pc> pc_;
    Tree before_;
};

// The sweep is split over a few tests that take every fourth operation
// each, so that they can run side by side.
constexpr int kShards = 4;

// A run that did not install: what it says, and C: against what it found.
void check_taken_back(const Outcome& o, const Tree& before, int& take_back_faulted) {
    ASSERT_GE(o.lines.size(), 1u);
    const int status = o.run.exit_code;
    Tree left = o.drive_c;
    if (status == 255) {
        // The hook's message alone; the run is taken back, its log too.
        EXPECT_EQ(o.lines.size(), 1u) << o.lines.back();
        EXPECT_EQ(left, before) << "an error hook left something of the run";
        return;
    }
    const std::string& first = o.lines[0];
    if (first.starts_with("Cannot install: ")) {
        // Disk 1's manifest could not be read: the run made nothing.
        EXPECT_EQ(status, INST_EXIT_FAILED);
        EXPECT_EQ(o.lines.size(), 1u) << o.lines.back();
        EXPECT_EQ(left, before) << "a run without its manifest left something";
        return;
    }
    if (status == INST_EXIT_CANCELLED) {
        EXPECT_EQ(first, "Install cancelled.");
    } else {
        ASSERT_EQ(status, INST_EXIT_FAILED);
        EXPECT_TRUE(first.find(" failed: ") != std::string::npos || first.starts_with("Cannot write "))
            << "no reason line: \"" << first << "\"";
    }
    ASSERT_GE(o.lines.size(), 2u) << "no word on what became of the run";
    const std::string& removed = o.lines[1];
    // Where a failure's log stays, it is named, and it is there; a log
    // that stays otherwise is one the taking back could not remove, which
    // its line says.
    const bool log_named = o.lines.size() == 3 && o.lines[2] == LOG_LINE;
    EXPECT_EQ(o.lines.size(), log_named ? 3u : 2u) << o.lines.back();
    EXPECT_TRUE(!log_named || status == INST_EXIT_FAILED) << "a log named after a cancel";
    const bool log_there = left.count("KALDRIX/INSTALL.LOG") == 1;
    EXPECT_TRUE(log_named ? log_there : !log_there || removed != REMOVED) << "the log's line and the log disagree";
    if (log_named) {
        left.erase("KALDRIX/INSTALL.LOG");
        if (!before.count("KALDRIX")) left.erase("KALDRIX");
    }
    if (removed == REMOVED) {
        EXPECT_EQ(left, before) << "C: is not as the run found it";
        return;
    }
    // A fault in the taking back: what it could not remove is named, and
    // is what stays; nothing that was there before is gone.
    ++take_back_faulted;
    EXPECT_TRUE(removed.starts_with("Could not remove ")) << removed;
    for (const auto& [path, bytes] : before) EXPECT_EQ(left.count(path), 1u) << path << " was removed";
    std::string named = removed.substr(17, removed.find_first_of(" ", 17) - 17);
    std::replace(named.begin(), named.end(), '\\', '/');
    for (char& c : named) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    named = named.substr(3);  // "C:/"
    EXPECT_EQ(left.count(named), 1u) << named << " is named but gone";
}

TEST_P(InstallSweep, OkOnlyWithTheWholeGameOtherwiseTakenBack) {
    const int shard = std::get<1>(GetParam());
    const bool answers = scenario().answer == Answer::disk2;
    // The installation without faults, to compare with.
    const Outcome clean = install(0);
    Tree whole;
    if (answers) {
        ASSERT_TRUE(clean.run.rebooted);
        ASSERT_EQ(clean.lines.front(), COMPLETION);
        ASSERT_EQ(clean.config, NEW_CONFIG);
        whole = game_part(clean.drive_c);
        ASSERT_GT(whole.size(), 20u);
        ASSERT_EQ(whole.count("XPAND.COM"), 0u);
        ASSERT_EQ(whole.count("INSTALL.LOG"), 0u);
        ASSERT_EQ(whole.count("INSTALL.REC"), 0u);
    } else {
        ASSERT_EQ(clean.run.exit_code, INST_EXIT_CANCELLED);
        ASSERT_EQ(clean.drive_c, before_);
    }

    int unnoticed = 0, left_behind = 0, take_back_faulted = 0;
    Outcome o;
    const int reached = faults::sweep(
        shard, kShards,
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
            const bool said_ok = !o.lines.empty() && o.lines.front() == COMPLETION;
            if (!said_ok) {
                if (answers) {
                    EXPECT_TRUE(r.fault_reached()) << "no completion without a fault";
                }
                EXPECT_FALSE(o.run.rebooted) << "restarted after a failed installation";
                EXPECT_EQ(o.config, OLD_CONFIG) << "CONFIG.SYS rewritten after a failed installation";
                check_taken_back(o, before_, take_back_faulted);
                return;
            }
            ASSERT_TRUE(answers) << "\"Install ok ...\" after Esc at the prompt";
            // Cheap first: the file names. The bytes only when the names agree.
            Tree got = game_part(o.drive_c);
            std::vector<std::string> names, got_names, missing, extra;
            for (const auto& [name, bytes] : whole) names.push_back(name);
            for (const auto& [name, bytes] : got) got_names.push_back(name);
            std::set_difference(names.begin(), names.end(), got_names.begin(), got_names.end(),
                                std::back_inserter(missing));
            std::set_difference(got_names.begin(), got_names.end(), names.begin(), names.end(),
                                std::back_inserter(extra));
            // The installer's working copy of the extractor, the tools' log,
            // the record of the run, or the extractor's record of its
            // temporaries (which its next run in that directory removes)
            // stays when deleting it fails; the game is whole all the same.
            const std::vector<std::string> working = {"INSTALL.LOG", "INSTALL.REC", "XPAND.COM"};
            if (extra.size() == 1 && (std::find(working.begin(), working.end(), extra.front()) != working.end() ||
                                      extra.front().ends_with(XPD_RECORD_NAME))) {
                ++left_behind;
                got.erase(extra.front());
                extra.clear();
            }
            ASSERT_TRUE(missing.empty() && extra.empty())
                << "\"Install ok ...\" with the game not as installed without faults: missing "
                << testing::PrintToString(missing) << ", extra " << testing::PrintToString(extra);
            EXPECT_TRUE(got == whole) << "\"Install ok ...\" with a damaged file";
            if (r.fault_reached()) ++unnoticed;
        });
    EXPECT_GE(reached, 100);
    RecordProperty("faults_injected", reached);
    RecordProperty("faults_unnoticed_but_harmless", unnoticed);
    RecordProperty("working_file_left", left_behind);
    RecordProperty("taking_back_faulted", take_back_faulted);
    std::printf(
        "%s, shard %d: %d faults injected; %d still installed the whole game (%d leaving a working file); "
        "%d faults in the taking back, named\n",
        scenario().name, shard, reached, unnoticed, left_behind, take_back_faulted);
}

INSTANTIATE_TEST_SUITE_P(Shards, InstallSweep,
                         testing::Combine(testing::ValuesIn(kScenarios), testing::Range(1, kShards + 1)),
                         [](const testing::TestParamInfo<std::tuple<Scenario, int>>& p) {
                             return std::string(std::get<0>(p.param).name) + "_every4th_from_" +
                                    std::to_string(std::get<1>(p.param));
                         });

}  // namespace
