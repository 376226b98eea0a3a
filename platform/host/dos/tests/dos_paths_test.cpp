// DOS path rules, case-insensitive lookup and confinement to the drive folder.
#include <unistd.h>

#include <functional>

#include "platform/formats/dos_path_text.h"
#include "platform/host/dos/tests/dos_fixture.h"

namespace pc::dos_test {
namespace {

struct NameCase {
    const char* component;
    const char* dos_name;  // null: refused
};

TEST(DosNames, EightThreeRule) {
    const NameCase cases[] = {
        {"readme.txt", "README.TXT"},
        {"A", "A"},
        {"NAME.", "NAME"},
        {"12345678.123", "12345678.123"},
        {"~$!-_@.{}", "~$!-_@.{}"},
        {"\x80\xE9.\xFF", "\x80\xE9.\xFF"},
        {"123456789", nullptr},
        {"A.TEXT", nullptr},
        {"A.B.C", nullptr},
        {".TXT", nullptr},
        {"", nullptr},
        {"A B", nullptr},
        {"*.TXT", nullptr},
        {"A?", nullptr},
        {"A\"B", nullptr},
        {"A<B", nullptr},
        {"A>B", nullptr},
        {"A|B", nullptr},
        {"A\tB", nullptr},
        {"A\x01", nullptr},
        {"A:B", nullptr},
        {"A+B", nullptr},
        {"A,B", nullptr},
        {"A;B", nullptr},
        {"A=B", nullptr},
        {"A[B]", nullptr},
        {"LONGFILENAME.TXT", nullptr},
    };
    for (const NameCase& c : cases) {
        std::optional<std::string> got = dos::dos_component_name(c.component);
        if (c.dos_name) {
            EXPECT_EQ(got, std::optional<std::string>(c.dos_name)) << c.component;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.component;
        }
    }
}

class DosPaths : public DosFixture {
  protected:
    // Makes C:\GAMES\SUB current, so relative cases start two levels below the root. The folder
    // outside sits beside the drive folders C and D, where a ".." or a link that escaped a drive
    // would find it.
    void SetUp() override {
        DosFixture::SetUp();
        fs::create_directories(c() / "GAMES" / "SUB");
        put(c() / "GAMES" / "X.TXT", "x");
        fs::create_directories(root_ / "outside");
        put(root_ / "outside" / "SECRET.TXT", "secret");
        d_ = add_drive('D');
        ASSERT_EQ(dos_chdir("C:\\GAMES\\SUB"), 0);
    }
    fs::path d_;
};

struct ResolveCase {
    const char* dos_path;
    const char* host;  // relative to the test root; null: refused
};

TEST_F(DosPaths, ResolutionAndConfinement) {
    const ResolveCase cases[] = {
        // relative to the current directory C:\GAMES\SUB
        {"NEW.TXT", "C/GAMES/SUB/NEW.TXT"},
        {"..\\X.TXT", "C/GAMES/X.TXT"},
        {"../x.txt", "C/GAMES/X.TXT"},
        {".\\.\\..\\.\\X.TXT", "C/GAMES/X.TXT"},
        {"C:NEW.TXT", "C/GAMES/SUB/NEW.TXT"},
        {"c:..\\X.TXT", "C/GAMES/X.TXT"},
        {"\\GAMES\\X.TXT", "C/GAMES/X.TXT"},
        {"C:/games/SUB/", "C/GAMES/SUB"},
        {"D:NEW.TXT", "D/NEW.TXT"},
        // ".." at a root stays at the root
        {"..\\..\\..\\..\\..\\OUT.TXT", "C/OUT.TXT"},
        {"C:..\\..\\..\\..\\OUT.TXT", "C/OUT.TXT"},
        {"C:\\..\\..\\OUT.TXT", "C/OUT.TXT"},
        {"D:\\..\\outside\\SECRET.TXT", nullptr},  // no OUTSIDE folder on D:
        {"..\\..\\..\\C\\GAMES", nullptr},         // C: has no folder C
        {"/", "C"},
        {"\\", "C"},
        {"C:\\", "C"},
        {"C:", "C/GAMES/SUB"},
        // refused forms
        {"", nullptr},
        {"E:\\X.TXT", nullptr},  // unmapped drive
        {"1:\\X.TXT", nullptr},
        {"C:\\GAMES\\\\X.TXT", nullptr},   // empty component
        {"C:\\NOPE\\X.TXT", nullptr},      // missing directory on the way
        {"C:\\GAMES\\X.TXT\\Y", nullptr},  // a file used as a directory
        {"LONGFILENAME.TXT", nullptr},
        {"C:\\GAMES\\*.*", nullptr},
        {"A<B>.TXT", nullptr},
        {"C:\\GAMES\\X.TXT:STREAM", nullptr},
        {"...", nullptr},
    };
    std::string too_long = "C:\\GAMES\\";
    while (too_long.size() < 76) too_long += ".\\";
    EXPECT_EQ(dos_->resolve((too_long + "X.TXT").c_str()), std::nullopt) << "longer than 79 characters";
    EXPECT_EQ(dos_->resolve((too_long.substr(0, 73) + "X.TXT").c_str()),
              std::optional<fs::path>(root_ / "C/GAMES/X.TXT"));
    for (const ResolveCase& row : cases) {
        std::optional<fs::path> got = dos_->resolve(row.dos_path);
        if (row.host) {
            EXPECT_EQ(got, std::optional<fs::path>(root_ / row.host)) << '"' << row.dos_path << '"';
        } else {
            EXPECT_EQ(got, std::nullopt) << '"' << row.dos_path << '"';
        }
    }
}

TEST_F(DosPaths, EmbeddedNulEndsThePath) {
    static const char kText[] = "X.TXT\0\\..\\..\\..\\outside\\SECRET.TXT";
    const std::string path(kText, sizeof kText - 1);
    EXPECT_EQ(dos_->resolve(path.c_str()), std::optional<fs::path>(c() / "GAMES" / "SUB" / "X.TXT"));
    EXPECT_EQ(file_open(path.c_str(), FILE_READ_EXISTING), -1);  // no X.TXT in SUB
}

TEST_F(DosPaths, LookupIgnoresCaseAndMakesUpperCase) {
    put(c() / "Mixed" / "ReadMe.txt", "hello");
    EXPECT_EQ(dos_->resolve("C:\\MIXED\\README.TXT"), std::optional<fs::path>(c() / "Mixed" / "ReadMe.txt"));
    EXPECT_EQ(dos_->resolve("c:\\mixed\\readme.txt"), std::optional<fs::path>(c() / "Mixed" / "ReadMe.txt"));
    EXPECT_EQ(file_access("c:\\MiXeD\\rEaDmE.TxT", 0), 0);

    // An exact upper-case spelling wins over other spellings of the same name.
    put(c() / "Mixed" / "README.TXT", "upper");
    // ReadMe.txt and README.TXT now lie side by side, so this needs a host file system that tells
    // case apart.
    EXPECT_EQ(dos_->resolve("c:\\mixed\\readme.txt"), std::optional<fs::path>(c() / "Mixed" / "README.TXT"));

    // The existing folder keeps its host spelling Mixed, while the new last component is stored in
    // upper case.
    int16_t h = file_creat("c:\\mixed\\new.dat", FILE_ATTR_ARCHIVE);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_TRUE(fs::exists(c() / "Mixed" / "NEW.DAT"));
    ASSERT_EQ(dos_mkdir("c:\\mixed\\newdir"), 0);
    EXPECT_TRUE(fs::is_directory(c() / "Mixed" / "NEWDIR"));
    TextStream* s = text_open("c:\\mixed\\newdir\\notes.txt", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_close(s), 0);
    EXPECT_TRUE(fs::exists(c() / "Mixed" / "NEWDIR" / "NOTES.TXT"));
    // A host name that is no 8.3 name cannot be reached.
    put(c() / "a long name.txt", "x");
    EXPECT_EQ(file_access("C:\\A LONG NAME.TXT", 0), -1);
}

TEST_F(DosPaths, SymbolicLinksStayInsideTheirDrive) {
    fs::create_symlink(root_ / "outside", c() / "OUTDIR");
    fs::create_symlink(root_ / "outside" / "SECRET.TXT", c() / "OUT.TXT");
    fs::create_symlink(c() / "GAMES" / "X.TXT", c() / "IN.TXT");
    fs::create_symlink("GAMES", c() / "INDIR");
    fs::create_symlink(c() / "NOWHERE", c() / "DANGLE.TXT");
    fs::create_symlink(root_ / "D", c() / "TOD");  // another drive's folder is outside too

    EXPECT_EQ(dos_->resolve("C:\\OUTDIR\\SECRET.TXT"), std::nullopt);
    EXPECT_EQ(dos_->resolve("C:\\OUTDIR"), std::nullopt);
    EXPECT_EQ(dos_->resolve("C:\\OUT.TXT"), std::nullopt);
    EXPECT_EQ(dos_->resolve("C:\\DANGLE.TXT"), std::nullopt);
    EXPECT_EQ(dos_->resolve("C:\\TOD\\NEW.TXT"), std::nullopt);
    EXPECT_EQ(file_open("C:\\OUT.TXT", FILE_READ_EXISTING), -1);
    EXPECT_EQ(file_open("C:\\OUT.TXT", FILE_WRITE_CREATE), -1);
    EXPECT_EQ(file_creat("C:\\OUTDIR\\NEW.TXT", FILE_ATTR_ARCHIVE), -1);
    EXPECT_EQ(text_open("C:\\DANGLE.TXT", "wt"), nullptr);
    EXPECT_EQ(file_unlink("C:\\OUT.TXT"), -1);
    EXPECT_EQ(dos_chdir("C:\\OUTDIR"), -1);
    EXPECT_EQ(get(root_ / "outside" / "SECRET.TXT"), "secret");
    EXPECT_FALSE(fs::exists(root_ / "outside" / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(c() / "NOWHERE"));

    // Links whose targets lie inside the drive work as the names they are.
    EXPECT_EQ(dos_->resolve("C:\\IN.TXT"), std::optional<fs::path>(c() / "GAMES" / "X.TXT"));
    EXPECT_EQ(dos_->resolve("C:\\INDIR\\X.TXT"), std::optional<fs::path>(c() / "GAMES" / "X.TXT"));
    int16_t h = file_open("C:\\IN.TXT", FILE_READ_EXISTING);
    ASSERT_GE(h, 5);
    char b = 0;
    EXPECT_EQ(file_read(h, &b, 1), 1);
    EXPECT_EQ(b, 'x');
    EXPECT_EQ(file_close(h), 0);
    // Deleting the link deletes the link, not its target.
    EXPECT_EQ(file_unlink("C:\\IN.TXT"), 0);
    EXPECT_FALSE(fs::is_symlink(c() / "IN.TXT"));
    EXPECT_TRUE(fs::exists(c() / "GAMES" / "X.TXT"));
}

// Links planted inside the drive that lead to other files of the same
// drive: reading follows them, nothing is made or changed through them.
TEST_F(DosPaths, NothingIsWrittenThroughALink) {
    put(c() / "CONFIG.SYS", "FILES=20\r\n");
    put(c() / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
    fs::create_directories(c() / "DEST");
    fs::create_directory_symlink("..", c() / "DEST" / "UP");  // DEST\\UP is C:\ again
    fs::create_directories(c() / "KALDRIX");
    fs::create_symlink("../AUTOEXEC.BAT", c() / "KALDRIX" / "TUNESYS.EXE");  // a planted program file
    fs::create_symlink(c() / "CONFIG.SYS", c() / "CFG.LNK");                 // absolute, inside
    fs::create_directories(c() / "LONE");

    struct Case {
        const char* what;
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"create through a linked folder",
         [] { return file_open("C:\\DEST\\UP\\CONFIG.SYS", FILE_WRITE_CREATE, FILE_MODE_RW) == -1; }},
        {"creat through a linked folder", [] { return file_creat("C:\\DEST\\UP\\NEW.TXT", FILE_ATTR_ARCHIVE) == -1; }},
        {"text stream through a linked folder", [] { return text_open("C:\\DEST\\UP\\CONFIG.SYS", "wt") == nullptr; }},
        {"mkdir through a linked folder", [] { return dos_mkdir("C:\\DEST\\UP\\NEWDIR") == -1; }},
        {"rmdir through a linked folder", [] { return dos_rmdir("C:\\DEST\\UP\\LONE") == -1; }},
        {"rmdir of a linked folder", [] { return dos_rmdir("C:\\DEST\\UP") == -1; }},
        {"delete through a linked folder", [] { return file_unlink("C:\\DEST\\UP\\CONFIG.SYS") == -1; }},
        {"rename into a linked folder", [] { return file_rename("C:\\GAMES\\X.TXT", "C:\\DEST\\UP\\X.TXT") == -1; }},
        {"rename out of a linked folder",
         [] { return file_rename("C:\\DEST\\UP\\AUTOEXEC.BAT", "C:\\GAMES\\A.BAT") == -1; }},
        {"write over a linked file", [] { return file_open("C:\\KALDRIX\\TUNESYS.EXE", FILE_WRITE_CREATE) == -1; }},
        {"read-write a linked file", [] { return file_open("C:\\CFG.LNK", FILE_RDWR_EXISTING) == -1; }},
        {"creat over a linked file", [] { return file_creat("C:\\KALDRIX\\TUNESYS.EXE", FILE_ATTR_ARCHIVE) == -1; }},
        {"text stream over a linked file", [] { return text_open("C:\\CFG.LNK", "wt") == nullptr; }},
        {"chmod of a linked file", [] { return file_chmod("C:\\CFG.LNK", 0x100) == -1; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.refused()) << c.what;
    EXPECT_EQ(get(c() / "CONFIG.SYS"), "FILES=20\r\n");
    EXPECT_EQ(get(c() / "AUTOEXEC.BAT"), "@ECHO OFF\r\n");
    EXPECT_FALSE(host_read_only(c() / "CONFIG.SYS"));
    EXPECT_FALSE(fs::exists(c() / "NEW.TXT") || fs::exists(c() / "NEWDIR") || fs::exists(c() / "X.TXT"));
    EXPECT_TRUE(fs::exists(c() / "GAMES" / "X.TXT"));
    EXPECT_TRUE(fs::is_directory(c() / "LONE"));
    EXPECT_TRUE(fs::is_symlink(c() / "DEST" / "UP"));

    // Reading goes through them, as before.
    int16_t h = file_open("C:\\DEST\\UP\\CONFIG.SYS", FILE_READ_EXISTING);
    ASSERT_GE(h, 5);
    char b[8] = {};
    EXPECT_EQ(file_read(h, b, 5), 5);
    EXPECT_STREQ(b, "FILES");
    EXPECT_EQ(file_close(h), 0);
    TextStream* s = text_open("C:\\CFG.LNK", "rt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_close(s), 0);
    EXPECT_EQ(file_access("C:\\KALDRIX\\TUNESYS.EXE", 0), 0);

    // A planted link may itself be deleted, and then the name made anew.
    EXPECT_EQ(file_unlink("C:\\KALDRIX\\TUNESYS.EXE"), 0);
    h = file_open("C:\\KALDRIX\\TUNESYS.EXE", FILE_WRITE_CREATE, FILE_MODE_RW);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file_write(h, "MZ", 2), 2);
    EXPECT_EQ(file_close(h), 0);
    EXPECT_FALSE(fs::is_symlink(c() / "KALDRIX" / "TUNESYS.EXE"));
    EXPECT_EQ(get(c() / "KALDRIX" / "TUNESYS.EXE"), "MZ");
    EXPECT_EQ(get(c() / "AUTOEXEC.BAT"), "@ECHO OFF\r\n");
}

// The names of a folder are listed once and kept by DOS's own changes; a
// change made on the host beside DOS is seen at the next lookup.
TEST_F(DosPaths, AFolderIsListedOnlyWhenSomethingElseChangedIt) {
    ASSERT_EQ(dos_mkdir("C:\\MANY"), 0);
    const uint64_t before = dos_->folder_listings();
    for (int i = 0; i < 200; ++i) {
        const std::string temp = "C:\\MANY\\T" + std::to_string(i) + ".TMP";
        const std::string final_name = "C:\\MANY\\F" + std::to_string(i) + ".DAT";
        ASSERT_EQ(file_access(temp.c_str(), 0), -1);
        const int16_t h = file_open(temp.c_str(), FILE_WRITE_CREATE, FILE_MODE_RW);
        ASSERT_GE(h, 5);
        ASSERT_EQ(file_close(h), 0);
        ASSERT_EQ(file_access(final_name.c_str(), 0), -1);
        ASSERT_EQ(file_rename(temp.c_str(), final_name.c_str()), 0);
        if (i % 2) {
            ASSERT_EQ(file_unlink(final_name.c_str()), 0);
        }
    }
    EXPECT_LE(dos_->folder_listings() - before, 2u) << "the root and MANY, once each";
    EXPECT_EQ(file_access("C:\\MANY\\F198.DAT", 0), 0);
    EXPECT_EQ(file_access("C:\\MANY\\F199.DAT", 0), -1);

    // Made, renamed and deleted on the host between DOS calls, in any case.
    put(c() / "MANY" / "host.txt", "h");
    EXPECT_EQ(file_access("C:\\MANY\\HOST.TXT", 0), 0);
    fs::rename(c() / "MANY" / "host.txt", c() / "MANY" / "Other.Txt");
    EXPECT_EQ(file_access("C:\\MANY\\HOST.TXT", 0), -1);
    EXPECT_EQ(dos_->resolve("C:\\MANY\\OTHER.TXT"), std::optional<fs::path>(c() / "MANY" / "Other.Txt"));
    fs::remove(c() / "MANY" / "F0.DAT");
    EXPECT_EQ(file_access("C:\\MANY\\F0.DAT", 0), -1);
    fs::create_directory(c() / "MANY" / "sub");
    put(c() / "MANY" / "sub" / "deep.txt", "d");
    EXPECT_EQ(file_access("C:\\MANY\\SUB\\DEEP.TXT", 0), 0);
}

// Host timestamps are coarse: a change on the host in the same tick as
// DOS's own leaves the folder's time as it was. Set back by hand here, so
// that nothing but the names tells.
TEST_F(DosPaths, ChangesInTheSameTickAsDosAreSeen) {
    ASSERT_EQ(dos_mkdir("C:\\TICK"), 0);
    int16_t h = file_open("C:\\TICK\\A.TXT", FILE_WRITE_CREATE, FILE_MODE_RW);
    ASSERT_GE(h, 5);
    ASSERT_EQ(file_close(h), 0);
    ASSERT_EQ(file_access("C:\\TICK\\B.TXT", 0), -1);
    const fs::path tick = c() / "TICK";
    const auto time = fs::last_write_time(tick);
    fs::remove(tick / "A.TXT");
    put(tick / "B.TXT", "b");
    fs::last_write_time(tick, time);

    EXPECT_EQ(file_access("C:\\TICK\\A.TXT", 0), -1) << "deleted on the host";
    EXPECT_EQ(file_access("C:\\TICK\\B.TXT", 0), 0) << "made on the host";
    h = file_open("C:\\TICK\\A.TXT", FILE_WRITE_CREATE, FILE_MODE_RW);
    EXPECT_GE(h, 5) << "made again";
    EXPECT_EQ(file_close(h), 0);
}

// Two numberings meet here: dos_getcwd takes 0 for the current drive and 1 for A:, while
// dos_getdisk and dos_setdisk count A: as 0. D: is thus 4 to the first and 3 to the others.
TEST_F(DosPaths, DirectoriesPerDrive) {
    char buf[64];
    ASSERT_EQ(dos_getcwd(0, buf), 0);
    // The result has neither drive letter nor leading backslash, so a root directory is the empty
    // string.
    EXPECT_STREQ(buf, "GAMES\\SUB");
    ASSERT_EQ(dos_getcwd(4, buf), 0);  // D:
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(dos_getcwd(5, buf), -1);  // E: unmapped

    // chdir on another drive changes that drive's directory, not the current drive.
    ASSERT_EQ(dos_mkdir("D:\\WORK"), 0);
    EXPECT_EQ(dos_mkdir("D:\\work"), -1);  // exists
    EXPECT_EQ(dos_mkdir("D:\\NO\\DEEPER"), -1);
    ASSERT_EQ(dos_chdir("D:\\work"), 0);
    EXPECT_EQ(dos_getdisk(), 2);
    ASSERT_EQ(dos_getcwd(4, buf), 0);
    EXPECT_STREQ(buf, "WORK");
    // The result is 26 and not the drive chosen, so dos_getdisk has to show whether the switch
    // took place.
    EXPECT_EQ(dos_setdisk(3), 26);
    EXPECT_EQ(dos_getdisk(), 3);
    EXPECT_EQ(dos_->resolve("FILE.TXT"), std::optional<fs::path>(d_ / "WORK" / "FILE.TXT"));
    dos_setdisk(7);  // unmapped H: leaves D: current
    EXPECT_EQ(dos_getdisk(), 3);

    EXPECT_EQ(dos_chdir("C:\\GAMES\\X.TXT"), -1);  // a file
    EXPECT_EQ(dos_chdir("C:\\NOPE"), -1);
    // D: is current here, so the ".." starts from the directory C: remembers, GAMES\SUB, and leads
    // to GAMES.
    ASSERT_EQ(dos_chdir("C:.."), 0);
    ASSERT_EQ(dos_getcwd(3, buf), 0);
    EXPECT_STREQ(buf, "GAMES");

    // Directory paths end at 63 characters, the size dos_getcwd can give.
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    std::string path = "C:";
    for (int i = 0; i < 6; ++i) {
        path += "\\DIRNAME";  // 9 characters each
        path += std::to_string(i);
        ASSERT_EQ(dos_mkdir(path.c_str()), 0) << path;
    }
    ASSERT_EQ(dos_chdir(path.c_str()), 0);
    ASSERT_EQ(dos_getcwd(3, buf), 0);
    // Six components of 9 characters make 54, less the leading backslash that dos_getcwd leaves
    // out.
    EXPECT_EQ(std::string(buf).size(), 53u);
    // 53 characters, a backslash and the 9 of ABCDEFG.I make 63; one more letter in the name makes
    // 64.
    EXPECT_EQ(dos_mkdir("C:ABCDEFG.I"), 0);    // 63 characters
    EXPECT_EQ(dos_mkdir("C:ABCDEFGH.I"), -1);  // 64
    ASSERT_EQ(dos_chdir("C:ABCDEFG.I"), 0);
    ASSERT_EQ(dos_getcwd(3, buf), 0);
    // With its terminator this fills the 64 bytes of buf exactly.
    EXPECT_EQ(std::string(buf).size(), 63u);
}

TEST_F(DosPaths, RemovingDirectories) {
    // The current directory of C: is GAMES\SUB (SetUp).
    fs::create_directories(c() / "EMPTY");
    fs::create_directories(d_ / "WORK");
    struct Case {
        const char* path;
        bool removed;
    } cases[] = {
        {"C:\\GAMES\\SUB", false},    // the current directory of C:
        {"C:\\GAMES", false},         // not empty
        {"C:\\GAMES\\X.TXT", false},  // a file
        {"C:\\", false},              // the root
        {"C:\\NOPE", false},
        {"C:\\NOPE\\DEEPER", false},
        {"c:\\empty", true},   // DOS's case
        {"C:\\EMPTY", false},  // gone now
        {"D:WORK", true},      // relative to D:'s root
    };
    for (const Case& row : cases) EXPECT_EQ(dos_rmdir(row.path), row.removed ? 0 : -1) << row.path;
    EXPECT_FALSE(fs::exists(c() / "EMPTY"));
    EXPECT_FALSE(fs::exists(d_ / "WORK"));
    EXPECT_TRUE(fs::is_directory(c() / "GAMES" / "SUB"));
    EXPECT_TRUE(fs::exists(c() / "GAMES" / "X.TXT"));
    // Once another directory is current, it goes; and a name made again
    // after it is found anew.
    ASSERT_EQ(dos_chdir("C:\\GAMES"), 0);
    EXPECT_EQ(dos_rmdir("C:\\GAMES\\SUB"), 0);
    EXPECT_FALSE(fs::exists(c() / "GAMES" / "SUB"));
    EXPECT_EQ(file_access("C:\\GAMES\\SUB", 0), -1);
    ASSERT_EQ(dos_mkdir("C:\\GAMES\\SUB"), 0);
    EXPECT_EQ(file_access("C:\\GAMES\\SUB", 0), 0);
}

TEST_F(DosPaths, StartDirectoryAndDiskSwaps) {
    fs::path disk1 = root_ / "disk1", disk2 = root_ / "disk2";
    put(disk1 / "ONE.TXT", "1");
    put(disk2 / "TWO.TXT", "2");
    fs::create_directories(disk1 / "DIR");
    // This machine is never made active, so the test calls its members directly; the dos_
    // functions would still reach the fixture's machine.
    Dos other({{'A', {disk1, disk2}, std::nullopt}, {'C', {c()}, std::nullopt}}, "C:\\GAMES");
    char buf[64];
    EXPECT_EQ(other.getdisk(), 2);
    ASSERT_EQ(other.getcwd(0, buf), 0);
    EXPECT_STREQ(buf, "GAMES");
    EXPECT_EQ(other.resolve("A:ONE.TXT"), std::optional<fs::path>(disk1 / "ONE.TXT"));
    // Leaves the root of A: so that the reset can be seen: DIR still exists on disk1 when that
    // disk returns, yet the current directory is then the root.
    ASSERT_EQ(other.chdir("A:\\DIR"), 0);

    // The next disk comes in with its root current; after the last, the first.
    ASSERT_TRUE(other.swap_disk('A'));
    EXPECT_EQ(other.drive_dir('A'), std::optional<fs::path>(disk2));
    EXPECT_EQ(other.file_access("A:TWO.TXT", 0), 0);
    EXPECT_EQ(other.file_access("A:ONE.TXT", 0), -1);
    ASSERT_TRUE(other.swap_disk('A'));
    EXPECT_EQ(other.drive_dir('A'), std::optional<fs::path>(disk1));
    ASSERT_EQ(other.getcwd(1, buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(other.swap_disk('B'));

    // Defaults and refusals of the start settings.
    Dos plain({{'C', {c()}, std::nullopt}});
    EXPECT_EQ(plain.getdisk(), 2);
    ASSERT_EQ(plain.getcwd(0, buf), 0);
    EXPECT_STREQ(buf, "");
    // Bad start settings throw from the constructor: a missing start directory, a start on an
    // unmapped drive, a missing drive folder, a drive without folders, and a drive name that is no
    // letter.
    EXPECT_THROW(Dos({{'C', {c()}, std::nullopt}}, "C:\\NOPE"), std::invalid_argument);
    EXPECT_THROW(Dos({{'C', {c()}, std::nullopt}}, "D:\\"), std::invalid_argument);
    EXPECT_THROW(Dos({{'C', {root_ / "missing"}, std::nullopt}}), std::invalid_argument);
    EXPECT_THROW(Dos({{'C', {}, std::nullopt}}), std::invalid_argument);
    EXPECT_THROW(Dos({{'3', {c()}, std::nullopt}}), std::invalid_argument);
}

}  // namespace
}  // namespace pc::dos_test
