// Power cuts: the machine stops dead after the n-th I/O operation of a
// CONFIG.SYS rewrite or of a whole installation, for every n, and tunesys
// then runs on what is left, as the user would after switching the machine
// on again. The user's lines must survive every cut: afterwards
// "C:\CONFIG.SYS" is the rewritten file (or, where nothing had to change,
// the old one), never a file holding only the setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/cfg_files.h"
#include "config/tunesys.h"
#include "install/install.h"
#include "platform/host/testing/pc_harness.h"
#include "platform/host/runtime/program_table.h"
#include "sweep.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::test;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
constexpr const char* TEMP = "C:\\CONFIG.NEW";
constexpr int kLimit = 100000;

std::optional<std::string> file(const Pc& pc, const char* path) {
    if (!pc.exists(path)) return std::nullopt;
    return pc.read_file(path);
}

std::string shown(const std::optional<std::string>& text) {
    return text ? "\"" + text->substr(0, 60) + "\"" : std::string("missing");
}

// tunesys after the machine came back: it must leave the rewritten file.
// Gives what CONFIG.SYS holds afterwards.
std::optional<std::string> tunesys_after_the_cut(Pc& pc) {
    pc.clear_faults();
    pc.clear_out();
    pc.script({key(KEY_ENTER)});
    const RunResult r = pc.run_main(tunesys_main);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_TRUE(r.exit_code == 0 || r.rebooted) << "tunesys ended with " << r.exit_code << ": " << pc.out();
    return file(pc, CONFIG);
}

struct RewriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no CONFIG.SYS
    bool read_only;
    std::string after;  // CONFIG.SYS once tunesys has run to its end
    // A CONFIG.NEW cut short by an earlier rewrite (nullopt: none); it must
    // come through untouched.
    std::optional<std::string> partial_new = std::nullopt;
};

std::string many_lines() {
    std::string text = "device=himem.sys\r\n";
    for (int i = 0; i < 3000; ++i) text += "rem line " + std::to_string(i) + "\r\n";
    return text + "files=8\r\nbuffers=30\r\n";
}

std::string many_lines_after() {
    std::string text = "DEVICE=HIMEM.SYS\r\n";
    for (int i = 0; i < 3000; ++i) text += "REM LINE " + std::to_string(i) + "\r\n";
    return text + "BUFFERS=30\r\nFILES = 20";
}

const RewriteCase kRewriteCases[] = {
    {"user_lines", "device=himem.sys\r\nFILES=5\r\nbuffers=30\r\n", false,
     "DEVICE=HIMEM.SYS\r\nBUFFERS=30\r\nFILES = 20"},
    {"read_only", "files=10\r\nshell=command.com\r\n", true, "SHELL=COMMAND.COM\r\nFILES = 20"},
    {"last_line_without_end", "break=on\r\nfiles=3", false, "BREAK=ON\r\nFILES = 20"},
    {"missing", std::nullopt, false, "FILES = 20"},
    {"many_lines", many_lines(), false, many_lines_after()},
    {"missing_beside_a_partial_new_file", std::nullopt, false, "FILES = 20", "DEVICE=HIMEM.SYS\r\nBUFF"},
    {"missing_beside_a_new_file_cut_after_its_ctrl_z", std::nullopt, false, "FILES = 20",
     "DEVICE=HIMEM.SYS\r\n          \r\n\x1arem o"},
    {"ctrl_z_and_bytes_after_it", "device=himem.sys\r\nfiles=5\r\n" + faults::config_leftovers(), false,
     "DEVICE=HIMEM.SYS\r\nFILES = 20\r\n" + faults::config_leftovers()},
    {"menu", "[menu]\r\nmenuitem=a\r\n[a]\r\nfiles=10\r\n", false,
     "[MENU]\r\nMENUITEM=A\r\n[A]\r\n[COMMON]\r\nFILES = 20"},
};

// One run of a case: C:\ as the case has it, the power going after n I/O
// operations, and tunesys started with its Enter ready.
RunResult tunesys_cut_after(Pc& pc, const RewriteCase& c, int n) {
    std::error_code ec;
    for (const char* path : {CONFIG, TEMP}) fs::remove(pc.host_path(path), ec);
    if (c.before) {
        pc.write_file(CONFIG, *c.before);
        if (c.read_only) pc.set_read_only(CONFIG, true);
    }
    if (c.partial_new) pc.write_file(TEMP, *c.partial_new);
    pc.clear_faults();
    pc.cut_power_after(static_cast<uint64_t>(n));
    pc.script({key(KEY_ENTER)});
    return pc.run_main(tunesys_main);
}

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class PowerCutRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(PowerCutRewrite, TunesysAfterAnyCutKeepsTheUsersLines) {
    const RewriteCase& c = GetParam();
    Pc pc;
    int cuts = 0;
    for (int n = 0; n < kLimit; ++n) {
        SCOPED_TRACE(testing::Message() << "power cut after I/O operation " << n);
        const RunResult first = tunesys_cut_after(pc, c, n);
        const std::optional<std::string> left = file(pc, CONFIG);
        const std::optional<std::string> temp = file(pc, TEMP);
        const std::optional<std::string> after = tunesys_after_the_cut(pc);
        EXPECT_TRUE(after == c.after) << "CONFIG.SYS " << shown(after) << " after tunesys; left by the cut: CONFIG.SYS "
                                      << shown(left) << ", CONFIG.NEW " << shown(temp);
        if (c.partial_new) {
            EXPECT_TRUE(file(pc, TEMP) == c.partial_new) << "the partial CONFIG.NEW became " << shown(file(pc, TEMP));
        }
        if (testing::Test::HasFailure()) return;
        if (!first.power_cut) {
            EXPECT_TRUE(first.rebooted) << "the run without a cut did not rewrite";
            break;
        }
        ++cuts;
    }
    EXPECT_GE(cuts, 5);
    RecordProperty("power_cuts", cuts);
    std::printf("%s: %d power cuts\n", c.name, cuts);
}

// Whatever a cut leaves as CONFIG.NEW, the recovery at the next start may
// only ever give it the name when it is the whole new file: here the old
// file is taken away after each cut (as the rewrite itself does just
// before the rename), and what the recovery makes of CONFIG.NEW must be
// the rewritten file or nothing.
class PowerCutRecovery : public testing::TestWithParam<RewriteCase> {};

TEST_P(PowerCutRecovery, TakesOnlyAWholeNewFile) {
    const RewriteCase& c = GetParam();
    Pc pc;
    int left_new = 0;
    for (int n = 0; n < kLimit; ++n) {
        SCOPED_TRACE(testing::Message() << "power cut after I/O operation " << n);
        const RunResult first = tunesys_cut_after(pc, c, n);
        pc.clear_faults();
        const std::optional<std::string> temp = file(pc, TEMP);
        if (temp) {
            ++left_new;
            std::error_code ec;
            fs::remove(pc.host_path(CONFIG), ec);
            pc.run([] { cfg_finish_rewrite(); });
            const std::optional<std::string> recovered = file(pc, CONFIG);
            EXPECT_TRUE(!recovered || recovered == c.after)
                << "the recovery took CONFIG.NEW " << shown(temp) << " as CONFIG.SYS";
        }
        if (testing::Test::HasFailure() || !first.power_cut) break;
    }
    EXPECT_GE(left_new, 3);
    std::printf("%s: %d cuts left a CONFIG.NEW\n", c.name, left_new);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PowerCutRewrite, testing::ValuesIn(kRewriteCases),
                         [](const testing::TestParamInfo<RewriteCase>& p) { return std::string(p.param.name); });

// The cases whose rewrite writes a CONFIG.NEW of the user's lines.
std::vector<RewriteCase> with_new_file() {
    std::vector<RewriteCase> cases;
    for (const RewriteCase& c : kRewriteCases)
        if (c.before && !c.partial_new) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PowerCutRecovery, testing::ValuesIn(with_new_file()),
                         [](const testing::TestParamInfo<RewriteCase>& p) { return std::string(p.param.name); });

// The installation with a cut after each of its operations in turn. The
// sweep is split over shards that take every kShards-th operation each, so
// that they run side by side.
constexpr int kShards = 4;
constexpr const char* OLD_CONFIG = "device=himem.sys\r\nfiles=10\r\n";
constexpr const char* NEW_CONFIG = "DEVICE=HIMEM.SYS\r\nFILES = 20";

class PowerCutInstall : public testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite() { pc::register_builtin_programs(); }

    // A new machine with the demo disks in A:, the installer run with the
    // power going after n operations; whether the cut came.
    bool install(int n) {
        faults::installation_machine(pc_, OLD_CONFIG);
        pc_->script({key(KEY_ENTER), swap_disk('A'), key(KEY_ENTER), key(KEY_ENTER), key(KEY_ENTER)});
        pc_->cut_power_after(static_cast<uint64_t>(n));
        const RunResult r = pc_->run_main(install_main);
        return r.power_cut;
    }

    std::unique_ptr<Pc> pc_;
};

TEST_P(PowerCutInstall, TunesysAfterAnyCutKeepsTheUsersLines) {
    int cuts = 0;
    for (int n = GetParam() - 1; n < kLimit; n += kShards) {
        SCOPED_TRACE(testing::Message() << "power cut after I/O operation " << n);
        const bool cut = install(n);
        const std::optional<std::string> left = file(*pc_, CONFIG);
        const std::optional<std::string> temp = file(*pc_, TEMP);
        const std::optional<std::string> after = tunesys_after_the_cut(*pc_);
        EXPECT_TRUE(after == NEW_CONFIG) << "CONFIG.SYS " << shown(after)
                                         << " after tunesys; left by the cut: CONFIG.SYS " << shown(left)
                                         << ", CONFIG.NEW " << shown(temp);
        if (testing::Test::HasFailure()) return;
        if (!cut) break;
        ++cuts;
    }
    EXPECT_GE(cuts, 100);
    RecordProperty("power_cuts", cuts);
    std::printf("shard %d: %d power cuts\n", GetParam(), cuts);
}

INSTANTIATE_TEST_SUITE_P(Shards, PowerCutInstall, testing::Range(1, kShards + 1),
                         [](const testing::TestParamInfo<int>& p) {
                             return "every4th_from_" + std::to_string(p.param);
                         });

}  // namespace
