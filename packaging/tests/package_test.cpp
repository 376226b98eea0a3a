// The packaging tool: KALDRIX's description gives the disk set of the demo
// manifest, the second package's layout, and every refusal of a
// description or a folder with the line or file it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "packaging/disks/mkd_payload.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int run(const std::string& command, std::string& output, const fs::path& log) {
    int status = std::system((command + " >" + quoted(log) + " 2>&1").c_str());
    output = pc::test::slurp(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stand-ins for the built programs: distinct bytes per program.
std::string fake_program(const std::string& program) { return "MZ fake " + program + std::string(300, 'p'); }

PkgDescription parse(const std::string& text) {
    std::istringstream in(text);
    PkgDescription desc;
    std::string error;
    EXPECT_TRUE(pkg_parse(in, desc, error)) << error;
    return desc;
}

// The description and folder of a small package, which each refusal below
// changes in one place.
const char* const SMALL = R"(title SMALL
start SMALL
target C:\SMALL
format 360
dir data
check small.exe
copy run.exe
archive one.xpd .
  list SMALL.LST
  file READ.ME
end
archive two.xpd data
  file LEVEL.DAT
end
)";

void small_folder(const fs::path& dir) {
    pc::test::put_file(dir / "run.exe", mkd_generate(1, "run", 20000, MkdKind::data));
    pc::test::put_file(dir / "READ.ME", mkd_generate(1, "readme", 3000, MkdKind::text));
    pc::test::put_file(dir / "data/LEVEL.DAT", mkd_generate(1, "level", 100000, MkdKind::noise));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The demo manifest's disk set with the programs carried as they are (as
// mkdisks --dos has it) and the set from KALDRIX's description and the
// generated game folder: the same disks, file for file and byte for byte,
// archives and the list of installed files included.
TEST(Package, KaldrixDescriptionReproducesTheDemoDiskSet) {
    pc::test::TempDir tmp;
    std::string error;
    std::ifstream manifest_in(KALDRIX_DEMO_MANIFEST);
    MkdManifest manifest;
    ASSERT_TRUE(mkd_parse_manifest(manifest_in, manifest, error)) << error;
    for (MkdDisk& disk : manifest.disks)
        for (MkdDiskFile& f : disk.files)
            if (f.type == MkdDiskFile::Type::program) f.size = 0;
    MkdSet expected;
    ASSERT_TRUE(mkd_make_set(manifest, fake_program, expected, error)) << error;

    std::string said;
    fs::path game = tmp.path() / "game";
    ASSERT_EQ(run(std::string(MKPACKAGE_BIN) + " --game-folder " + quoted(KALDRIX_DEMO_MANIFEST) + " " + quoted(game),
                  said, tmp.path() / "log"),
              0)
        << said;
    std::ifstream desc_in(KALDRIX_DESCRIPTION);
    PkgDescription desc;
    ASSERT_TRUE(pkg_parse(desc_in, desc, error)) << error;
    MkdSet set;
    PkgLayout layout;
    ASSERT_TRUE(pkg_make_set(desc, game, fake_program, set, layout, error)) << error;

    ASSERT_EQ(set.disks.size(), expected.disks.size());
    for (size_t d = 0; d < set.disks.size(); ++d) {
        ASSERT_EQ(set.disks[d].files.size(), expected.disks[d].files.size()) << "disk " << d + 1;
        for (size_t i = 0; i < set.disks[d].files.size(); ++i) {
            EXPECT_EQ(set.disks[d].files[i].name, expected.disks[d].files[i].name);
            EXPECT_TRUE(set.disks[d].files[i].bytes == expected.disks[d].files[i].bytes)
                << "disk " << d + 1 << ": " << set.disks[d].files[i].name << " differs";
        }
    }
    ASSERT_EQ(set.installed.size(), expected.installed.size());
    for (size_t i = 0; i < set.installed.size(); ++i) {
        EXPECT_EQ(set.installed[i].path, expected.installed[i].path);
        EXPECT_EQ(set.installed[i].crc, expected.installed[i].crc) << set.installed[i].path;
    }
    EXPECT_EQ(layout.probes, (std::vector<std::string>{"", "vexa_g.xpd"}));
    EXPECT_EQ(layout.space_kb, 6656u);
    EXPECT_EQ(layout.deepest_dir, "rimu\\tul\\TOOLS");
}

// The manifest text of the second package: three disks, one archive each,
// prompts "n/3" and each later disk probed by its own archive.
TEST(Package, SecondPackageLaysOutThreeDisksWithTheirPrompts) {
    std::ifstream in(MOONDUST_DESCRIPTION);
    PkgDescription desc;
    std::string error;
    ASSERT_TRUE(pkg_parse(in, desc, error)) << error;
    MkdSet set;
    PkgLayout layout;
    ASSERT_TRUE(pkg_make_set(desc, MOONDUST_GAME, fake_program, set, layout, error)) << error;
    ASSERT_EQ(set.disks.size(), 3u);
    EXPECT_EQ(layout.disk_archives, (std::vector<std::vector<size_t>>{{0}, {1}, {2}}));
    for (const MkdDiskImage& disk : set.disks) EXPECT_LE(disk.used, 730112u);
    // The installed bytes (the folder's files, the check and the checker)
    // rounded up to whole KB, plus the margin.
    uint64_t bytes = fake_program("kaldrix").size() + fake_program("tunesys").size();
    for (const auto& e : fs::recursive_directory_iterator(MOONDUST_GAME))
        if (e.is_regular_file()) bytes += e.file_size();
    EXPECT_EQ(layout.space_kb, (bytes + 1023) / 1024 + PKG_SPACE_MARGIN_KB);

    std::string header = pkg_manifest_header(desc, layout, "moondust.pkg");
    for (const char* text : {
             R"(INST_TITLE = " MOONDUST INSTALL ";)",
             R"(INST_DEFAULT_TARGET = "C:\\GAMES\\MOONDUST";)",
             R"(INST_MSG_PLAY = "Please enter MOON to play.";)",
             // The package's own files only: the installer copies its
             // extractor before them and its checker after them.
             R"(INST_PACKAGE_FILES[] = {
    {"A:\\moonchk.exe", "moonchk.exe"},
    {"A:\\moon.exe", "moon.exe"},
    {"A:\\setup.exe", "moonedit\\setup.exe"},
};
inline constexpr InstFileList INST_FILES = {INST_PACKAGE_FILES, 3};)",
             R"(INST_DISK3_PROBE = "a:\\c.xpd";)",
             R"(INST_MSG_DISK3_LINE1 = "\n\r\a              Please inster Moondust disk 3/3  into A:  ";)",
             R"({INST_DISK2_ARCHIVES, 1, INST_DISK2_PROBE, INST_MSG_DISK2_LINE1},)",
         })
        EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
}

// A one-disk package: no prompt, no probe; and a named probe.
TEST(Package, OneDiskAndNamedProbes) {
    pc::test::TempDir tmp;
    small_folder(tmp.path());
    std::string error;
    MkdSet set;
    PkgLayout layout;
    PkgDescription one = parse(replaced(SMALL, "format 360", "format 1440"));
    ASSERT_TRUE(pkg_make_set(one, tmp.path(), fake_program, set, layout, error)) << error;
    EXPECT_EQ(set.disks.size(), 1u);
    std::string header = pkg_manifest_header(one, layout, "small.pkg");
    EXPECT_NE(header.find("{INST_DISK1_ARCHIVES, 2, nullptr, nullptr},\n};"), std::string::npos) << header;
    EXPECT_EQ(header.find("PROBE"), std::string::npos) << header;

    // A program file that fills disk 1 of a 360 KB set to the last cluster
    // pushes both archives onto disk 2, which is probed by the file named.
    pc::test::put_file(tmp.path() / "run.exe", mkd_generate(1, "run", 357000, MkdKind::noise));
    PkgDescription two = parse(std::string(SMALL) + "probe 2 two.xpd\n");
    ASSERT_TRUE(pkg_make_set(two, tmp.path(), fake_program, set, layout, error)) << error;
    EXPECT_EQ(layout.disk_archives, (std::vector<std::vector<size_t>>{{}, {0, 1}}));
    EXPECT_EQ(layout.probes[1], "two.xpd");
    header = pkg_manifest_header(two, layout, "small.pkg");
    EXPECT_NE(header.find("{nullptr, 0, nullptr, nullptr},"), std::string::npos) << header;
}

// Each refusal names the description's line (or the file) and why.
TEST(Package, RefusesWithTheLineAndTheReason) {
    struct Case {
        const char* what;
        std::string text;  // the description
        std::function<void(const fs::path&)> folder_change;
        std::string said;  // expected in the error
    };
    const std::string small = SMALL;
    std::string long_target = R"(C:\AAAAAAAA\BBBBBBBB\CCCCCCCC\DDDDDDDD\EEEEEEEE)";
    const std::vector<Case> cases = {
        {"a missing file", small, [](const fs::path& d) { fs::remove(d / "data/LEVEL.DAT"); },
         "line 13: {dir}/data/LEVEL.DAT: no such file"},
        {"a name DOS cannot hold", replaced(small, "copy run.exe", "copy runnables.exe"), nullptr,
         "line 7: \"runnables.exe\" is not an 8.3 name"},
        {"a character DOS cannot hold", replaced(small, "file READ.ME", "file READ+.ME"), nullptr,
         "line 10: \"READ+.ME\" has a character"},
        {"a device name", replaced(small, "dir data", "dir data\\con"), nullptr,
         "line 5: \"con\" is a DOS device name"},
        {"a path out of the folder", replaced(small, "file LEVEL.DAT", "file ..\\LEVEL.DAT"), nullptr,
         "line 13: \"..\" leads out of its folder"},
        {"an absolute path", replaced(small, "copy run.exe", "copy run.exe C:\\run.exe"), nullptr,
         "line 7: \"C:\\run.exe\" is not relative to the target"},
        {"two installed names that fold to one", replaced(small, "file READ.ME", "file READ.ME\n  file read.me"),
         [](const fs::path& d) { pc::test::put_file(d / "read.me", "x"); },
         "line 11: read.me and the file of line 10 fold to one"},
        {"two disk names that fold to one", replaced(small, "copy run.exe", "copy run.exe\ncopy RUN.EXE data\\RUN.EXE"),
         [](const fs::path& d) { pc::test::put_file(d / "data/RUN.EXE", "x"); },
         "line 8: RUN.EXE and the file of line 7 fold to one name on the disks"},
        {"a copy named as the installer's own file", replaced(small, "copy run.exe", "copy run.exe tunesys.exe"),
         [](const fs::path& d) { pc::test::put_file(d / "tunesys.exe", "x"); },
         "tunesys.exe and the file of line 7 fold to one name in DOS"},
        {"a file named as the installer's log", replaced(small, "file READ.ME", "file READ.ME\n  file install.log"),
         [](const fs::path& d) { pc::test::put_file(d / "install.log", "x"); },
         "line 11: install.log and the installer's own file fold to one name in DOS"},
        {"a file named as the installer's record of the run",
         replaced(small, "file READ.ME", "file READ.ME\n  file Install.Rec"),
         [](const fs::path& d) { pc::test::put_file(d / "Install.Rec", "x"); },
         "line 11: Install.Rec and the installer's own file fold to one name in DOS"},
        {"an archive larger than a disk", small,
         [](const fs::path& d) {
             pc::test::put_file(d / "data/LEVEL.DAT", mkd_generate(2, "big", 400000, MkdKind::noise));
         },
         "line 12: archive two.xpd takes |bytes, larger than a 360 KB disk (362496)"},
        {"a path past DOS's limit under the default target",
         replaced(replaced(small, "target C:\\SMALL", "target " + long_target), "dir data",
                  "dir data\\levels\\deepest1"),
         nullptr, "line 5: " + long_target + "\\data\\levels\\deepest1 passes DOS's limit"},
        {"a set that does not fit: disk 1's program files", small,
         [](const fs::path& d) { pc::test::put_file(d / "run.exe", mkd_generate(3, "run", 370000, MkdKind::noise)); },
         "disk 1's program files take"},
        {"a target longer than the field", replaced(small, "target C:\\SMALL", "target C:\\" + std::string(53, 'A')),
         nullptr, "line 3: the target is longer than 55 characters"},
        {"a target on a floppy drive", replaced(small, "target C:\\SMALL", "target B:\\SMALL"), nullptr,
         "line 3: the target is on a floppy drive"},
        {"a directory not made", replaced(small, "dir data\n", ""), nullptr,
         "line 11: directory data is not made by any \"dir\" line"},
        {"a check without its list", replaced(small, "  list SMALL.LST\n", ""), nullptr,
         "line 6: the check needs its list"},
        {"a list the check cannot find", replaced(small, "list SMALL.LST", "list SUB\\SMALL.LST"), nullptr,
         "line 9: the check reads its list SUB\\SMALL.LST from the target itself"},
        {"a second check", small + "check other.exe\n", nullptr, "line 15: a second \"check\""},
        {"an archive the extractor cannot open", replaced(small, "archive one.xpd", "archive one.zip"), nullptr,
         "line 8: an archive's file ends in .xpd"},
        {"a floppy format that does not exist", replaced(small, "format 360", "format 800"), nullptr,
         "line 4: the floppy format is 360, 720, 1200 or 1440"},
        {"space DOS cannot report", small + "space 70000\n", nullptr, "line 15: the space needed is 1 to 65534 KB"},
        {"a probe for a disk not in the set", small + "probe 3 two.xpd\n", nullptr,
         "line 15: disk 3 is not in the set"},
        {"a probe not on its disk", small + "probe 2 one.xpd\n",
         [](const fs::path& d) { pc::test::put_file(d / "run.exe", mkd_generate(1, "run", 300000, MkdKind::noise)); },
         "line 15: one.xpd is not a file of disk 2"},
        {"a title too long for the prompt", replaced(small, "title SMALL", "title ABCDEFGHIJKLM"), nullptr,
         "line 1: a title is 1 to 12 characters"},
        {"a missing end", replaced(small, "  file LEVEL.DAT\nend\n", "  file LEVEL.DAT\n"), nullptr,
         "line 12: archive two.xpd has no \"end\""},
        {"a missing title", replaced(small, "title SMALL\n", ""), nullptr, "no \"title\" line"},
        {"an unknown directive", small + "disks 3\n", nullptr, "line 15: unknown or malformed directive \"disks\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::test::TempDir tmp;
        small_folder(tmp.path());
        if (c.folder_change) c.folder_change(tmp.path());
        std::istringstream in(c.text);
        PkgDescription desc;
        std::string error;
        MkdSet set;
        PkgLayout layout;
        bool ok = pkg_parse(in, desc, error) && pkg_make_set(desc, tmp.path(), fake_program, set, layout, error);
        EXPECT_FALSE(ok);
        // Parts of the reason in order, "|" between them.
        std::string said = c.said;
        if (size_t at = said.find("{dir}"); at != std::string::npos) said.replace(at, 5, tmp.path().string());
        size_t from = 0;
        std::istringstream parts(said);
        for (std::string part; std::getline(parts, part, '|');) {
            size_t at = error.find(part, from);
            EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in: " << error;
            if (at != std::string::npos) from = at + part.size();
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The command: one line naming the description, exit 1, nothing written;
// the manifest rewritten for a new layout ends in exit 3 with no disks.
TEST(Package, CommandRefusesInOneLineAndAsksForARebuild) {
    pc::test::TempDir tmp;
    small_folder(tmp.path() / "files");
    pc::test::put_file(tmp.path() / "small.pkg", replaced(SMALL, "copy run.exe", "copy run.exe\ncopy gone.exe"));
    std::string bin = MKPACKAGE_BIN;
    std::string said;
    fs::path out = tmp.path() / "out";
    EXPECT_EQ(run(bin + " " + quoted(tmp.path() / "small.pkg") + " " + quoted(tmp.path() / "files") + " " + quoted(out),
                  said, tmp.path() / "log"),
              1);
    EXPECT_EQ(said, "mkpackage: " + (tmp.path() / "small.pkg").string() +
                        ": line 8: " + (tmp.path() / "files" / "gone.exe").string() + ": no such file\n");
    EXPECT_FALSE(fs::exists(out));

    pc::test::put_file(tmp.path() / "small.pkg", SMALL);
    fs::path header = tmp.path() / "inst_package.h";
    std::string command = bin + " --header " + quoted(header) + " " + quoted(tmp.path() / "small.pkg") + " " +
                          quoted(tmp.path() / "files");
    EXPECT_EQ(run(command + " " + quoted(out), said, tmp.path() / "log"), 3) << said;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(run(command + " " + quoted(out), said, tmp.path() / "log"), 0) << said;
    EXPECT_TRUE(fs::is_regular_file(out / "disk1" / "one.xpd"));
    EXPECT_TRUE(fs::is_regular_file(out / "disk1" / "two.xpd"));
    EXPECT_FALSE(fs::exists(out / "disk2"));
    EXPECT_NE(pc::test::slurp(out / "SMALL.LST").find(" run.exe\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "KALDRIX.LST"));
    // The check built for this header answers to its file's name and reads this list.
    std::string text = pc::test::slurp(header);
    EXPECT_NE(text.find("INST_CHECK_NAME = \"SMALL\";"), std::string::npos) << text;
    EXPECT_NE(text.find("INST_CHECK_LIST = \"SMALL.LST\";"), std::string::npos) << text;
}
