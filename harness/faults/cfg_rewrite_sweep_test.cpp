// The CONFIG.SYS rewrite with each of its I/O operations failing in turn:
// whatever fails, "C:\CONFIG.SYS" is afterwards either exactly the old file
// or exactly the rewritten one, never missing (when there was one) and never
// cut short, and a "C:\CONFIG.NEW" left beside it is whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "config/cfg_files.h"
#include "platform/host/testing/pc_harness.h"
#include "sweep.h"

namespace {

namespace fs = std::filesystem;
using pc::test::IoOp;
using pc::test::Pc;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
constexpr const char* TEMP = "C:\\CONFIG.NEW";

struct Scenario {
    const char* name;
    std::optional<std::string> before;  // nullopt: no CONFIG.SYS
    bool read_only;
    bool clear_readonly;
};

// Enough lines that both the reading and the writing stream fill their
// buffers more than once.
std::string many_lines() {
    std::string text = "device=himem.sys\r\n";
    for (int i = 0; i < 3000; ++i) text += "rem line " + std::to_string(i) + "\r\n";
    return text + "files=8\r\nbuffers=30\r\n";
}

const Scenario kScenarios[] = {
    {"low_files", "device=himem.sys\r\nFILES=5\r\nbuffers=30\r\n", false, false},
    {"low_files_cleared", "device=himem.sys\r\nFILES=5\r\nbuffers=30\r\n", false, true},
    {"read_only_cleared", "files=10\r\nshell=command.com\r\n", true, true},
    {"read_only_kept", "files=10\r\nshell=command.com\r\n", true, false},
    {"missing", std::nullopt, false, true},
    {"last_line_without_end", "break=on\r\nfiles=3", false, true},
    {"many_lines", many_lines(), false, true},
    // The setting goes before the Ctrl-Z and is written last, after the
    // bytes that follow the Ctrl-Z.
    {"ctrl_z_and_bytes_after_it", "device=himem.sys\r\nfiles=5\r\n" + faults::config_leftovers(), false, true},
    {"menu", "[menu]\r\nmenuitem=a\r\n[a]\r\nfiles=10\r\n", false, true},
    // Blanks before a line's word longer than a read: the line is read
    // again from its start by a seek.
    {"far_indented_line", std::string(1500, ' ') + "rem x\r\nfiles=5\r\n", false, true},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class CfgRewriteSweep : public testing::TestWithParam<Scenario> {
  protected:
    void set_up_files() {
        std::error_code ec;
        for (const char* path : {CONFIG, TEMP}) fs::remove(pc_.host_path(path), ec);
        const Scenario& s = GetParam();
        if (s.before) {
            pc_.write_file(CONFIG, *s.before);
            if (s.read_only) pc_.set_read_only(CONFIG, true);
        }
    }

    std::optional<std::string> file(const char* path) const {
        if (!pc_.exists(path)) return std::nullopt;
        return pc_.read_file(path);
    }

    // Runs the rewrite with operation nth failing (0: none); its I/O count.
    uint64_t rewrite(int nth) {
        set_up_files();
        pc_.clear_faults();
        const uint64_t before = pc_.io_count();
        if (nth > 0) pc_.fail_io(IoOp::any, nth);
        result_ = 99;
        pc_.run([&] { result_ = cfg_set_files(GetParam().clear_readonly); });
        const uint64_t made = pc_.io_count() - before;
        pc_.clear_faults();
        return made;
    }

    Pc pc_;
    int16_t result_ = 99;
};

TEST_P(CfgRewriteSweep, ConfigIsOldOrNewAfterAnyFault) {
    const Scenario& s = GetParam();
    // The rewrite without faults gives the new file.
    rewrite(0);
    ASSERT_EQ(result_, 0);
    const bool replaced = !(s.read_only && !s.clear_readonly);
    const std::optional<std::string> rewritten = replaced ? file(CONFIG) : file(TEMP);
    ASSERT_TRUE(rewritten.has_value());
    ASSERT_NE(rewritten, s.before);
    // Its text (what comes before a Ctrl-Z) ends in the setting, with a
    // line end when a Ctrl-Z follows.
    const std::string text = rewritten->substr(0, rewritten->find('\x1a'));
    ASSERT_TRUE(text.ends_with(text.size() == rewritten->size() ? "FILES = 20" : "FILES = 20\r\n")) << *rewritten;

    int16_t check = 99;
    const int reached = faults::sweep(
        1, 1, [&](int nth) { return rewrite(nth); },
        [&](const faults::SweepRun& r) {
            EXPECT_EQ(result_, 0);
            const std::optional<std::string> config = file(CONFIG);
            const std::optional<std::string> temp = file(TEMP);
            if (r.fault_reached()) {
                EXPECT_TRUE(config == s.before || config == rewritten)
                    << "CONFIG.SYS is " << (config ? "\"" + config->substr(0, 60) + "\"" : "missing");
                EXPECT_TRUE(!temp || temp == rewritten) << "CONFIG.NEW is cut short";
            } else {
                EXPECT_EQ(config, replaced ? rewritten : s.before);
                EXPECT_EQ(temp, replaced ? std::nullopt : rewritten);
            }
            if (config == rewritten) {
                pc_.run([&] { check = cfg_files_ok(); });
                EXPECT_EQ(check, 0);
            }
        });
    EXPECT_GE(reached, 4);
    RecordProperty("faults_injected", reached);
    std::printf("%s: %d faults injected\n", s.name, reached);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CfgRewriteSweep, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
