// NUL bytes in "C:\CONFIG.SYS" are bytes like any other: a kept line keeps
// them and what follows them, lines stay apart (two harmless halves never
// join into a FILES directive), and a NUL after the word is no delimiter.
#include <gtest/gtest.h>

#include <string>

#include "config/cfg_files.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::Pc;

struct Case {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FilesRuleNul : public ::testing::TestWithParam<Case> {};

TEST_P(FilesRuleNul, LinesStayApartAndTheCheckPasses) {
    const Case& c = GetParam();
    Pc pc;
    pc.write_file("C:\\CONFIG.SYS", c.before);
    int16_t result = 99;
    pc.run([&] { result = cfg_set_files(false); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pc.read_file("C:\\CONFIG.SYS"), c.after);
    pc.run([&] { result = cfg_files_ok(); });
    EXPECT_EQ(result, 0);
}

using namespace std::string_literals;

const Case kCases[] = {
    {"halves_of_a_keyword", "rem fil\0x\r\nes=3\r\nfiles=5\r\n"s, "REM FIL\0X\r\nES=3\r\nFILES = 20"s},
    {"nul_at_line_start", "\0hidden\r\nbuffers=10\r\n"s, "\0HIDDEN\r\nBUFFERS=10\r\nFILES = 20"s},
    {"long_line_with_nul", std::string(254, 'a') + "files\0x\r\nshell=y\r\n"s,
     std::string(254, 'A') + "FILES\0X\r\nSHELL=Y\r\nFILES = 20"s},
    {"last_line_with_nul", "break=on\0x"s, "BREAK=ON\0X\r\nFILES = 20"s},
    {"nul_after_the_word", "files\0=30\r\n"s, "FILES\0=30\r\nFILES = 20"s},
    {"nul_ends_the_number",
     "files=3\0"
     "0\r\n"s,
     "FILES = 20"s},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilesRuleNul, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
