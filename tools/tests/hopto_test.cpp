// The directory tool, started from disk 1 as the installer starts it.
#include <gtest/gtest.h>

#include "tool_machine.h"

namespace fs = std::filesystem;

namespace {

// One successful run: where it starts, what it is given, and the drive, directory and host folder
// it must leave behind.
struct HoptoCase {
    const char* situation;
    const char* start;  // current directory before the run
    const char* argument;
    int exit_code;
    int16_t drive;     // current drive afterwards (0 = A:)
    char cwd_drive;    // whose current directory to check
    const char* cwd;   // its current directory afterwards
    const char* made;  // a host folder below root() that must exist ("" none)
};

// Gives C: a plain file (GAME), an existing path (OLD\TREE) and a starting place (BASE), and adds
// D:. The machine is new for each test but shared by the rows of one, so folders made by earlier
// rows stay.
class Hopto : public ::testing::Test {
  protected:
    void SetUp() override {
        m_.pc.add_drive('D');
        m_.pc.write_file("C:\\GAME", "a file where a directory should go");
        fs::create_directories(m_.pc.drive_dir('C') / "OLD" / "TREE");
        fs::create_directories(m_.pc.drive_dir('C') / "BASE");
    }
    ToolMachine m_;
};

TEST_F(Hopto, MakesTheDirectoryAndLeavesItCurrent) {
    const HoptoCase cases[] = {
        {"deep new path", "C:\\", "C:\\KALDRIX\\RIMU\\OSSA\\DEEP", 0, 2, 'C', "KALDRIX\\RIMU\\OSSA\\DEEP",
         "C/KALDRIX/RIMU/OSSA/DEEP"},
        {"existing path", "C:\\", "C:\\OLD\\TREE", 0, 2, 'C', "OLD\\TREE", "C/OLD/TREE"},
        {"another drive becomes current", "C:\\BASE", "D:\\GAMES\\KALDRIX", 0, 3, 'D', "GAMES\\KALDRIX",
         "D/GAMES/KALDRIX"},
        {"relative to the drive's directory", "C:\\BASE", "SUB\\DIR", 0, 2, 'C', "BASE\\SUB\\DIR", "C/BASE/SUB/DIR"},
        {"slashes and a trailing separator", "C:\\", "c:/kaldrix/vexa/", 0, 2, 'C', "KALDRIX\\VEXA", "C/KALDRIX/VEXA"},
        {"the root", "C:\\BASE", "C:\\", 0, 2, 'C', "", ""},
    };
    for (const HoptoCase& c : cases) {
        SCOPED_TRACE(c.situation);
        // Sets the drive as well as the directory, so the row after the one that ends on D: starts
        // on C: again.
        m_.go_to(c.start);
        m_.pc.clear_out();
        EXPECT_EQ(m_.spawn("A:\\HOPTO.COM", {c.argument}), c.exit_code);
        EXPECT_EQ(m_.current_drive(), c.drive);
        // The directory comes back without drive or leading backslash, so the root row expects an
        // empty string.
        EXPECT_EQ(m_.cwd(c.cwd_drive), c.cwd);
        if (*c.made) {
            EXPECT_TRUE(fs::is_directory(m_.pc.root() / c.made));
        }
        // Success is silent; the output was cleared before the run, so text found here would be
        // this run's.
        EXPECT_EQ(m_.pc.out(), "");
    }
    // The drive left behind keeps its own current directory.
    EXPECT_EQ(m_.cwd('D'), "GAMES\\KALDRIX");
}

TEST_F(Hopto, FailsWithOneLineAndChangesNoCurrentDirectory) {
    const struct {
        const char* situation;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"a file in the way", {"C:\\GAME\\VEXA"}, "C:\\GAME is a file, not a directory"},
        {"the target itself is a file", {"C:\\GAME"}, "C:\\GAME is a file, not a directory"},
        {"no such drive", {"Q:\\KALDRIX"}, "no such drive Q:"},
        {"a name longer than 8.3", {"C:\\TOOLONGNAME12\\X"}, "TOOLONGNAME12 is not a name DOS can hold"},
        {"a bad name below new ones", {"C:\\NEW\\SUB\\A.LONG"}, "A.LONG is not a name DOS can hold"},
        {"a device name", {"C:\\NEW\\CON"}, "CON is not a name DOS can hold"},
        {"a device name with an extension", {"NEW\\lpt1.txt"}, "lpt1.txt is not a name DOS can hold"},
        {"the parent directory", {"..\\NEW"}, ".. is not a name DOS can hold"},
        {"dots only", {"C:\\NEW\\..."}, "... is not a name DOS can hold"},
        {"a character DOS does not allow", {"C:\\NEW\\A+B"}, "A+B is not a name DOS can hold"},
        {"a wildcard", {"C:\\NEW\\*.*"}, "*.* is not a name DOS can hold"},
        {"an empty extension", {"C:\\NEW\\NAME."}, "NAME. is not a name DOS can hold"},
        {"no argument", {}, "usage: hopto PATH"},
        {"two arguments", {"C:\\A", "C:\\B"}, "usage: hopto PATH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // Back to a known place before each row, so that a drive or directory changed by a failed
        // run shows up in the checks below.
        m_.go_to("C:\\BASE");
        m_.pc.clear_out();
        EXPECT_EQ(m_.spawn("A:\\HOPTO.COM", c.args), 1);
        // The whole output is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(m_.pc.out(), std::string("hopto: ") + c.says + "\r\n");
        EXPECT_EQ(m_.current_drive(), 2);
        EXPECT_EQ(m_.cwd('C'), "BASE");
    }
    // A refused name makes nothing, not even the valid levels above it.
    EXPECT_FALSE(fs::exists(m_.pc.drive_dir('C') / "NEW"));
    // NEW\lpt1.txt is relative and would have left its NEW here, while ..\NEW and the absolute
    // rows would have left theirs in the root.
    EXPECT_FALSE(fs::exists(m_.pc.drive_dir('C') / "BASE" / "NEW"));
    EXPECT_FALSE(fs::exists(m_.pc.drive_dir('C') / "TOOLONGNAME12"));
}

TEST_F(Hopto, AcceptsEveryCharacterDosAllows) {
    // The first two levels spell out the punctuation, each with a full eight-character base, and
    // the last is a full 8.3 name.
    m_.go_to("C:\\");
    EXPECT_EQ(m_.spawn("A:\\HOPTO.COM", {"C:\\!#$%&'()\\-@^_`{}~.X1\\12345678.123"}), 0) << m_.pc.out();
    EXPECT_EQ(m_.cwd('C'), "!#$%&'()\\-@^_`{}~.X1\\12345678.123");
}

TEST_F(Hopto, UsageChangesNothing) {
    m_.go_to("C:\\BASE");
    m_.pc.clear_out();
    EXPECT_EQ(m_.spawn("A:\\HOPTO.COM", {"/?"}), 0);
    // rfind with position 0 can match at the start only, so this asks whether the output begins
    // with the usage line; what follows is free.
    EXPECT_EQ(m_.pc.out().rfind("Usage: HOPTO [drive:]path\r\n", 0), 0u) << m_.pc.out();
    EXPECT_EQ(m_.cwd('C'), "BASE");
    // The slash is also a path separator to this tool, so /? taken as a path would have aimed at a
    // folder named ?, here or in BASE.
    EXPECT_FALSE(fs::exists(m_.pc.drive_dir('C') / "BASE" / "?"));
    EXPECT_FALSE(fs::exists(m_.pc.drive_dir('C') / "?"));
}

}  // namespace
