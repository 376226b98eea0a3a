// The last step of the rewrite, where the new file takes the old one's
// place: when the rename fails after the old file was deleted, the new text
// still ends up under "C:\CONFIG.SYS".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/cfg_files.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::IoOp;
using pc::test::Pc;

struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FilesRuleReplace : public ::testing::TestWithParam<Case> {};

TEST_P(FilesRuleReplace, RenameFailureStillLeavesTheNewFile) {
    const Case& c = GetParam();
    Pc pc;
    if (c.before) pc.write_file("C:\\CONFIG.SYS", *c.before);
    pc.fail_io(IoOp::rename, 1);
    int16_t result = 99;
    pc.run([&] { result = cfg_set_files(true); });
    pc.clear_faults();

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(pc.exists("C:\\CONFIG.SYS"));
    EXPECT_EQ(pc.read_file("C:\\CONFIG.SYS"), c.after);
    EXPECT_FALSE(pc.exists("C:\\CONFIG.NEW"));
    pc.run([&] { result = cfg_files_ok(); });
    EXPECT_EQ(result, 0);
}

const Case kCases[] = {
    {"old_file", "device=himem.sys\r\nfiles=5\r\nbuffers=30\r\n", "DEVICE=HIMEM.SYS\r\nBUFFERS=30\r\nFILES = 20"},
    {"no_old_file", std::nullopt, "FILES = 20"},
    {"long_line", std::string(300, 'x') + "\r\nfiles=5", std::string(300, 'X') + "\r\nFILES = 20"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilesRuleReplace, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
