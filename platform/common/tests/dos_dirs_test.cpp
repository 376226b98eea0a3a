// Drives and directories over the DOS contract: the levels of a path and
// making the missing ones, on the emulated PC's DOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/dos/dos_dirs.h"
#include "platform/host/testing/pc_harness.h"

namespace {

namespace fs = std::filesystem;

// Each level as text, a root marked with a leading '*'.
std::vector<std::string> levels_of(const char* path) {
    // Each returned length goes back in as the next start, the same loop that dos_make_dirs runs,
    // so the test sees the levels in the order they would be made.
    std::vector<std::string> levels;
    bool root = false;
    for (size_t n = dos_next_level(path, 0, root); n != 0; n = dos_next_level(path, n, root))
        levels.push_back((root ? "*" : "") + std::string(path, n));
    return levels;
}

TEST(DosLevels, RootsFirstThenEveryPrefixEndingBeforeASeparator) {
    struct Case {
        const char* path;
        std::vector<std::string> levels;
    };
    // In "\A\\B\" the walk returns the lengths 1, 2 and 5. The doubled separator stays inside the
    // third level's text, and the separator at the end adds no level.
    const Case cases[] = {
        {"C:\\GAMES\\KALDRIX", {"*C:\\", "C:\\GAMES", "C:\\GAMES\\KALDRIX"}},
        {"C:GAMES\\KALDRIX", {"*C:", "C:GAMES", "C:GAMES\\KALDRIX"}},
        {"c:/games/", {"*c:/", "c:/games"}},
        {"\\A\\\\B\\", {"*\\", "\\A", "\\A\\\\B"}},
        {"rimu\\tul", {"rimu", "rimu\\tul"}},
        {"..\\OUT", {"..", "..\\OUT"}},
        {"C:", {"*C:"}},
        {"C:\\", {"*C:\\"}},
        {"\\", {"*\\"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(levels_of(c.path), c.levels) << c.path;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own machine. Within
// a test, repeated calls of make work on the same disk.
class DosMakeDirsTest : public ::testing::Test {
  protected:
    // Runs dos_make_dirs on the machine; failed_ is the failed level's text.
    DosMakeDirs make(const std::string& path) {
        DosMakeDirs result = DosMakeDirs::made;
        pc_.run([&] {
            size_t failed = 99;
            result = dos_make_dirs(path.c_str(), failed);
            // The failed level is a length into the path as it was given, so cutting the path
            // there yields the level's text with its own case and separators.
            failed_ = result == DosMakeDirs::made ? "" : path.substr(0, failed);
        });
        return result;
    }
    fs::path c() const { return pc_.drive_dir('C'); }

    pc::test::Pc pc_;
    std::string failed_;
};

TEST_F(DosMakeDirsTest, MakesWhatIsMissingAndTakesExistingDirectories) {
    fs::create_directories(c() / "GAMES");
    // The lower-case path has to find the existing GAMES, and the new levels are then looked up in
    // upper case.
    EXPECT_EQ(make("C:\\games\\kaldrix\\rimu"), DosMakeDirs::made);
    EXPECT_TRUE(fs::is_directory(c() / "GAMES" / "KALDRIX" / "RIMU"));
    // All of it there already: nothing to do, and no complaint.
    EXPECT_EQ(make("C:/GAMES/KALDRIX/RIMU/"), DosMakeDirs::made);
    // A path that is only a root has no level to make: the loop skips it without asking DOS.
    EXPECT_EQ(make("C:\\"), DosMakeDirs::made);
}

TEST_F(DosMakeDirsTest, RelativePathsGoBelowTheCurrentDirectory) {
    fs::create_directories(c() / "GAMES");
    // The change of directory must still hold in the later runs on this machine, as both calls of
    // make below rely on it. "C:OUT\A" skips its drive as a root, while "B1\B2" has no root at
    // all.
    pc_.run([] { ASSERT_EQ(dos_chdir("C:\\GAMES"), 0); });
    EXPECT_EQ(make("C:OUT\\A"), DosMakeDirs::made);
    EXPECT_EQ(make("B1\\B2"), DosMakeDirs::made);
    EXPECT_TRUE(fs::is_directory(c() / "GAMES" / "OUT" / "A"));
    EXPECT_TRUE(fs::is_directory(c() / "GAMES" / "B1" / "B2"));
}

TEST_F(DosMakeDirsTest, AFileInTheWayIsNamedAndNothingIsMadeBelowIt) {
    fs::create_directories(c() / "GAMES");
    std::ofstream(c() / "GAMES" / "KALDRIX") << "a file";
    // GAMES passes as a directory, then KALDRIX exists and opens as a file, which ends the walk
    // before RIMU is tried.
    EXPECT_EQ(make("C:\\GAMES\\KALDRIX\\RIMU"), DosMakeDirs::file_in_way);
    EXPECT_EQ(failed_, "C:\\GAMES\\KALDRIX");
    EXPECT_FALSE(fs::exists(c() / "GAMES" / "KALDRIX" / "RIMU"));
    // The file as the last level.
    EXPECT_EQ(make("C:\\GAMES\\KALDRIX"), DosMakeDirs::file_in_way);
    EXPECT_EQ(failed_, "C:\\GAMES\\KALDRIX");
}

TEST_F(DosMakeDirsTest, ALevelDosDoesNotMakeIsNamedAndTheLevelsBeforeItStay) {
    struct Case {
        const char* what;
        std::string path;
        std::string failed;
    };
    // Levels of "\DIRNAME": eight take DOS's 63 characters of directory
    // after "C:\" (8 * 7 + 7), the ninth passes them.
    std::string deep = "C:";
    // The whole path is 2 + 9 * 8 = 74 characters, and the failing level is the ninth, so the
    // expected text is all of deep.
    for (int i = 0; i < 9; ++i) deep += "\\DIRNAME";
    // After the root this is one single level of 3 + 90 = 93 characters, so nothing can be made
    // before it fails.
    std::string long_path = "C:\\" + std::string(90, 'A');
    const Case cases[] = {
        {"no such drive", "Q:\\GAMES", "Q:\\GAMES"},
        {"a name DOS cannot hold", "C:\\GOOD\\TOO LONG NAME\\X", "C:\\GOOD\\TOO LONG NAME"},
        {"deeper than DOS keeps a directory", deep, deep},
        {"a level longer than a DOS path", long_path, long_path},
    };
    // The cases share one machine and run in order, so what each leaves on the disk is still there
    // for the checks after the loop.
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.path), DosMakeDirs::cannot_make) << c.what;
        EXPECT_EQ(failed_, c.failed) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(c() / "GOOD")) << "the level before the failure stays";
    fs::path eighth = c();
    for (int i = 0; i < 8; ++i) eighth /= "DIRNAME";
    EXPECT_TRUE(fs::is_directory(eighth)) << "the levels DOS keeps are made";
    EXPECT_FALSE(fs::exists(eighth / "DIRNAME"));
}

TEST_F(DosMakeDirsTest, AFailedMakeOfTheDiskIsCannotMake) {
    // The failure strikes the first directory to be made, so the walk stops at GAMES and KALDRIX
    // is not tried.
    pc_.fail_io(pc::test::IoOp::mkdir, 1);
    EXPECT_EQ(make("C:\\GAMES\\KALDRIX"), DosMakeDirs::cannot_make);
    EXPECT_EQ(failed_, "C:\\GAMES");
    EXPECT_FALSE(fs::exists(c() / "GAMES"));
}

}  // namespace
