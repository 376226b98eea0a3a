// The FILES rule on the emulated PC: what the check says about a given
// "C:\CONFIG.SYS" and the exact bytes the rewrite leaves on the disk.
#include "config/cfg_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/host/testing/pc_harness.h"

namespace {

using pc::test::IoOp;
using pc::test::Pc;

constexpr const char* CONFIG = "C:\\CONFIG.SYS";
constexpr const char* TEMP = "C:\\CONFIG.NEW";

int16_t check(Pc& pc) {
    int16_t result = 99;
    pc.run([&] { result = cfg_files_ok(); });
    return result;
}

int16_t rewrite(Pc& pc, bool clear_readonly) {
    int16_t result = 99;
    pc.run([&] { result = cfg_set_files(clear_readonly); });
    return result;
}

// Whether the machine itself would let the file be deleted (a read-only
// file cannot be); deletes it when it can.
bool deletable(Pc& pc, const char* path) {
    int16_t result = 99;
    pc.run([&] { result = file_unlink(path); });
    return result == 0;
}

struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no CONFIG.SYS at all
    int16_t check;
    std::string after;  // bytes on disk after the rewrite
};

const std::string kLong300 = "REM " + std::string(300, 'a');
const std::string kLong300Up = "REM " + std::string(300, 'A');

const Case kCases[] = {
    {"missing_file", std::nullopt, -1, "FILES = 20"},
    {"empty_file", "", -1, "FILES = 20"},
    {"no_files_line", "BUFFERS=30\r\nbreak=on\r\n", -1, "BUFFERS=30\r\nBREAK=ON\r\nFILES = 20"},
    {"lower_case_passes", "device=himem.sys\r\nfiles=30\r\nbuffers=10\r\n", 0,
     "DEVICE=HIMEM.SYS\r\nBUFFERS=10\r\nFILES = 20"},
    {"twenty_passes", "FILES=20\r\n", 0, "FILES = 20"},
    {"nineteen_fails", "FILES=19\r\n", -1, "FILES = 20"},
    {"negative_fails", "FILES=-5\r\n", -1, "FILES = 20"},
    {"plus_sign", "FILES=+25\r\n", 0, "FILES = 20"},
    {"blanks_around_equals", "FILES = 25\r\n", 0, "FILES = 20"},
    {"double_equals", "FILES==25\r\n", 0, "FILES = 20"},
    {"tab", "FILES\t25\r\n", 0, "FILES = 20"},
    {"comment_after_value", "FILES=25 more files\r\n", 0, "FILES = 20"},
    {"leading_blanks_and_tabs", " \t FILES=25\r\n", 0, "FILES = 20"},
    // Only blanks and tabs may come before the word: this is no directive.
    {"equals_before_the_word", "=FILES=25\r\n", -1, "=FILES=25\r\nFILES = 20"},
    // DOS asks before it carries out a command with ? before its delimiter.
    {"question_mark", "FILES?=25\r\n", 0, "FILES = 20"},
    {"digits_end_the_value", "FILES=25X\r\n", 0, "FILES = 20"},
    {"word_value_is_zero", "FILES=many\r\n", -1, "FILES = 20"},
    // Values are 16-bit words: only the low 16 bits of the number count.
    {"wraps_to_negative", "FILES=65535\r\n", -1, "FILES = 20"},
    {"wraps_to_nine", "FILES=65545\r\n", -1, "FILES = 20"},
    {"sign_bit_set", "FILES=32768\r\n", -1, "FILES = 20"},
    {"negative_wraps_to_twenty", "FILES=-65516\r\n", 0, "FILES = 20"},
    {"twenty_digits_keep_low_bits", "FILES=100000000000000000025\r\n", 0, "FILES = 20"},
    // A directive without a number gives 0.
    {"nothing_after_equals", "FILES=\r\n", -1, "FILES = 20"},
    {"only_blanks_after_equals", "FILES=  \r\nBREAK=ON\r\n", -1, "BREAK=ON\r\nFILES = 20"},
    // The word alone, or followed by no delimiter, is no FILES directive:
    // it is kept and never judged.
    {"word_alone", "FILES\r\n", -1, "FILES\r\nFILES = 20"},
    {"no_delimiter_after_keyword", "FILES:30\r\n", -1, "FILES:30\r\nFILES = 20"},
    {"longer_word", "FILESHIGH=30\r\n", -1, "FILESHIGH=30\r\nFILES = 20"},
    // DOS acts on the last directive it reads.
    {"last_directive_counts_low", "FILES=30\r\nSHELL=X\r\nFILES=10\r\n", -1, "SHELL=X\r\nFILES = 20"},
    {"last_directive_counts_high", "FILES=10\r\nSHELL=X\r\nFILES=30\r\n", 0, "SHELL=X\r\nFILES = 20"},
    {"rem_line_is_kept", "REM FILES=5\r\nFILES=30\r\nLASTDRIVE=Z\r\n", 0, "REM FILES=5\r\nLASTDRIVE=Z\r\nFILES = 20"},
    {"last_files_line_without_end", "BUFFERS=20\r\nFILES=30", 0, "BUFFERS=20\r\nFILES = 20"},
    {"last_line_without_end_kept", "FILES=5\r\nbreak=on", -1, "BREAK=ON\r\nFILES = 20"},
    {"last_line_files_equals_without_end", "BUFFERS=20\r\nFILES=", -1, "BUFFERS=20\r\nFILES = 20"},
    {"bare_line_feeds", "buffers=10\nFILES=5\n", -1, "BUFFERS=10\r\nFILES = 20"},
    {"only_a_to_z_upper_cased", "rem {`~}\x84\x82\xe1 @[z]\r\n", -1, "REM {`~}\x84\x82\xe1 @[Z]\r\nFILES = 20"},
    // Line ends: CR LF, LF and CR each end a line; the rewrite ends every
    // line it writes with CR LF.
    {"cr_line_ends", "DOS=HIGH\rBUFFERS=30\rFILES=10\r", -1, "DOS=HIGH\r\nBUFFERS=30\r\nFILES = 20"},
    {"cr_line_ends_pass", "DOS=HIGH\rFILES=30\rBUFFERS=30\r", 0, "DOS=HIGH\r\nBUFFERS=30\r\nFILES = 20"},
    {"mixed_line_ends", "a\r\nb\nc\rd", -1, "A\r\nB\r\nC\r\nD\r\nFILES = 20"},
    {"cr_cr_lf", "a\r\r\nfiles=5\r\n", -1, "A\r\n\r\nFILES = 20"},
    {"lf_cr", "a\n\rfiles=5", -1, "A\r\n\r\nFILES = 20"},
    // DOS reads up to the first Ctrl-Z. The setting goes before it; the
    // Ctrl-Z and every byte after it stay as they were.
    {"ctrl_z_hides_what_follows",
     "BUFFERS=10\r\n\x1a"
     "FILES=30\r\n",
     -1,
     "BUFFERS=10\r\nFILES = 20\r\n\x1a"
     "FILES=30\r\n"},
    {"ctrl_z_after_a_good_value",
     "FILES=30\r\n\x1a"
     "FILES=5\r\n",
     0,
     "FILES = 20\r\n\x1a"
     "FILES=5\r\n"},
    {"ctrl_z_inside_a_line", "break=on\x1a, more\r\nfiles=5", -1, "BREAK=ON\r\nFILES = 20\r\n\x1a, more\r\nfiles=5"},
    {"ctrl_z_first",
     "\x1a"
     "files=40",
     -1,
     "FILES = 20\r\n\x1a"
     "files=40"},
    {"ctrl_z_at_the_end", "files=5\r\n\x1a", -1, "FILES = 20\r\n\x1a"},
    {"ctrl_z_ends_a_directive", "FILES=30\x1a", 0, "FILES = 20\r\n\x1a"},
    // A line of any length is one line: only its start can make it a
    // directive, and a kept line is kept whole.
    {"long_line_survives", kLong300 + "\r\nFILES=30\r\n", 0, kLong300Up + "\r\nFILES = 20"},
    {"long_last_line_without_end", "FILES=5\r\n" + kLong300, -1, kLong300Up + "\r\nFILES = 20"},
    {"line_of_exactly_254", std::string(254, 'b') + "\r\nFILES=5\r\n", -1, std::string(254, 'B') + "\r\nFILES = 20"},
    {"long_directive_is_dropped_whole", "FILES=25 " + std::string(3000, 'c') + "\r\nSHELL=X\r\n", 0,
     "SHELL=X\r\nFILES = 20"},
    {"word_late_in_a_long_line", std::string(254, 'd') + "FILES=25\r\nSHELL=X\r\n", -1,
     std::string(254, 'D') + "FILES=25\r\nSHELL=X\r\nFILES = 20"},
    {"keyword_across_read_limit", std::string(250, 'e') + "FILES=5\r\n", -1,
     std::string(250, 'E') + "FILES=5\r\nFILES = 20"},
    // Blanks before the word longer than a read of the file.
    {"far_indented_directive", std::string(1500, ' ') + "FILES=5\r\nbreak=on", -1, "BREAK=ON\r\nFILES = 20"},
    {"far_indented_line_kept", std::string(1500, '\t') + "rem x\r\nFILES=5", -1,
     std::string(1500, '\t') + "REM X\r\nFILES = 20"},
    {"far_indented_value", "FILES" + std::string(1500, ' ') + "30\r\n", 0, "FILES = 20"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FilesRule : public ::testing::TestWithParam<Case> {};

TEST_P(FilesRule, CheckAndRewrite) {
    const Case& c = GetParam();
    Pc pc;
    if (c.before) pc.write_file(CONFIG, *c.before);

    EXPECT_EQ(check(pc), c.check);
    EXPECT_EQ(rewrite(pc, false), 0);
    ASSERT_TRUE(pc.exists(CONFIG));
    EXPECT_EQ(pc.read_file(CONFIG), c.after);
    EXPECT_FALSE(pc.exists(TEMP));
    // The rewritten file always passes.
    EXPECT_EQ(check(pc), 0);
}

std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Contents, FilesRule, ::testing::ValuesIn(kCases), case_name);

// A menu of `items` configurations, each block setting FILES=30, the
// names `name_length` characters long.
std::string menu_of(int items, std::size_t name_length) {
    std::string menu = "[MENU]\r\n", blocks;
    for (int i = 0; i < items; ++i) {
        std::string name = std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i);
        name += std::string(name_length - name.size(), 'N');
        menu += "MENUITEM=" + name + "\r\n";
        blocks += "[" + name + "]\r\nFILES=30\r\n";
    }
    return menu + blocks;
}

// The menu's names are kept in a table of 24 (MENU itself among them) of
// at most 70 characters each, as DOS takes them; a menu that needs more
// is not judged and gets the rewrite, after which it passes.
TEST(FilesRuleMenuLimits, BeyondTheTableTheFileIsRewrittenAndThenPasses) {
    const struct {
        const char* situation;
        int items;
        std::size_t name_length;
        int16_t check;
    } cases[] = {
        {"23 items: 24 names", 23, 8, 0},
        {"24 items: 25 names", 24, 8, -1},
        {"names of 70 characters", 3, 70, 0},
        {"a name of 71 characters", 3, 71, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Pc pc;
        const std::string before = menu_of(c.items, c.name_length);
        pc.write_file(CONFIG, before);
        EXPECT_EQ(check(pc), c.check);
        EXPECT_EQ(rewrite(pc, false), 0);
        const std::string after = pc.read_file(CONFIG);
        EXPECT_EQ(after.substr(after.size() - 22), "\r\n[COMMON]\r\nFILES = 20");
        EXPECT_EQ(check(pc), 0);
    }
}

TEST(FilesRuleReadOnly, ClearedFileIsReplacedByAWritableOne) {
    Pc pc;
    pc.write_file(CONFIG, "FILES=5\r\nbreak=on\r\n");
    pc.set_read_only(CONFIG, true);

    EXPECT_EQ(rewrite(pc, true), 0);
    EXPECT_EQ(pc.read_file(CONFIG), "BREAK=ON\r\nFILES = 20");
    EXPECT_FALSE(pc.exists(TEMP));
    EXPECT_TRUE(deletable(pc, CONFIG));
}

TEST(FilesRuleReadOnly, UnclearedFileStaysWithTheNewOneBesideIt) {
    Pc pc;
    const std::string before = "FILES=5\r\nbreak=on\r\n";
    pc.write_file(CONFIG, before);
    pc.set_read_only(CONFIG, true);

    EXPECT_EQ(rewrite(pc, false), 0);
    EXPECT_EQ(pc.read_file(CONFIG), before);
    ASSERT_TRUE(pc.exists(TEMP));
    EXPECT_EQ(pc.read_file(TEMP), "BREAK=ON\r\nFILES = 20");
    EXPECT_FALSE(deletable(pc, CONFIG));
}

// Faults of the machine while the rewrite runs: the old file must come
// through exactly as it was, attribute included, and no CONFIG.NEW stays.
struct Fault {
    const char* name;
    std::function<void(Pc&)> inject;
    bool hits_new_file;  // also when there is no old file to read
};

const Fault kFaults[] = {
    {"disk_full_at_once", [](Pc& pc) { pc.fill_disk_after('C', 0); }, true},
    {"disk_full_midway", [](Pc& pc) { pc.fill_disk_after('C', 12); }, false},
    {"first_write_fails", [](Pc& pc) { pc.fail_io(IoOp::write, 1); }, true},
    {"first_close_fails", [](Pc& pc) { pc.fail_io(IoOp::close, 1); }, true},
    {"temp_cannot_be_made", [](Pc& pc) { pc.fail_io(IoOp::open, 2); }, true},
    {"old_file_read_fails", [](Pc& pc) { pc.fail_io(IoOp::read, 1); }, false},
    {"old_file_cannot_be_opened", [](Pc& pc) { pc.fail_io(IoOp::open, 1); }, false},
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class FilesRuleFault : public ::testing::TestWithParam<Fault> {};

TEST_P(FilesRuleFault, OldFileStaysAsItWas) {
    Pc pc;
    const std::string before = "DEVICE=HIMEM.SYS\r\nFILES=5\r\nBUFFERS=30\r\nlastdrive=z\r\n";
    pc.write_file(CONFIG, before);
    pc.set_read_only(CONFIG, true);

    GetParam().inject(pc);
    EXPECT_EQ(rewrite(pc, true), 0);
    pc.clear_faults();

    EXPECT_EQ(pc.read_file(CONFIG), before);
    EXPECT_FALSE(pc.exists(TEMP));
    EXPECT_FALSE(deletable(pc, CONFIG));  // still read-only
}

TEST_P(FilesRuleFault, MissingFileIsMadeWholeOrNotAtAll) {
    const Fault& fault = GetParam();
    Pc pc;
    fault.inject(pc);
    EXPECT_EQ(rewrite(pc, true), 0);
    pc.clear_faults();

    EXPECT_FALSE(pc.exists(TEMP));
    if (fault.hits_new_file) {
        EXPECT_FALSE(pc.exists(CONFIG));
    } else {
        EXPECT_EQ(pc.read_file(CONFIG), "FILES = 20");
    }
}

std::string fault_name(const ::testing::TestParamInfo<Fault>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, FilesRuleFault, ::testing::ValuesIn(kFaults), fault_name);

}  // namespace
