// The packaging tool: KALDRIX's description gives the disk set of the demo
// manifest, the second package's layout, and every refusal of a
// description or a folder with the line or file it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "install/inst_manifest.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "packaging/disks/mkd_payload.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

// Wraps a path for the shell that std::system starts, so that a blank in it does not split the
// argument. Nothing inside is escaped: the path must hold no single quote.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs command through the shell and hands back its exit status, with standard output and standard
// error mixed in output in the order they were written. Output is replaced, not appended to, so
// tests can reuse one string over several runs. The log is a real file and stays behind, which
// matters to tests that compare folders before and after.
int run(const std::string& command, std::string& output, const fs::path& log) {
    // The redirection is appended to the end of the text, so with a prefix such as "ulimit ...; "
    // it belongs to the last command, the one under test. "2>&1" has to follow the ">" or the
    // errors would still go to the test's own stream.
    int status = std::system((command + " >" + quoted(log) + " 2>&1").c_str());
    // Read before the status is judged, so a failed run also leaves its text for the caller's
    // failure message.
    output = pc::test::slurp(log);
    // -1 stands for a shell that could not be started or did not exit normally. No test expects
    // it, so such a run cannot pass for a refusal, which is status 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stand-ins for the built programs: distinct bytes per program.
std::string fake_program(const std::string& program) { return "MZ fake " + program + std::string(300, 'p'); }

// Parses a description the test takes to be well formed. It checks with EXPECT because an ASSERT
// returns without a value and cannot be used in a function that returns one: after a failure the
// caller goes on with whatever was parsed so far.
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

// Writes the files SMALL names, at the sizes the tests count on: 100000 bytes for LEVEL.DAT make
// the four clusters of the space test, and 3000 and 100000 are looked for again through links.
// small.exe is not among them, since the check comes from the built programs and not from the
// folder.
void small_folder(const fs::path& dir) {
    pc::test::put_file(dir / "run.exe", mkd_generate(1, "run", 20000, MkdKind::data));
    pc::test::put_file(dir / "READ.ME", mkd_generate(1, "readme", 3000, MkdKind::text));
    pc::test::put_file(dir / "data/LEVEL.DAT", mkd_generate(1, "level", 100000, MkdKind::noise));
}

// A record's body, checked as the programs check it; "" (and a failure)
// when it is not a sound record of kind alone.
std::string body_of(const std::string& record, uint8_t kind) {
    // inst_record_at_end fills body and length when it returns null, and otherwise returns the
    // reason as text.
    const char* body = nullptr;
    uint16_t length = 0;
    const char* why = inst_record_at_end(record.data(), record.size(), kind, body, length);
    // The lookup works from the end and would accept a record with other bytes before it, as in a
    // program file that carries one. Here the record must stand alone, so its body has to start at
    // the very first byte.
    if (why == nullptr && body != record.data()) why = "bytes before the record";
    EXPECT_EQ(why, nullptr) << why;
    // The body is copied out, so the result stays good after the record it was read from is gone.
    return why == nullptr ? std::string(body, length) : std::string();
}

// The installer's manifest as it reads it from disk 1 of set.
struct ReadManifest {
    // The parse is given body's bytes and tables to fill, and manifest may point into either. The
    // three therefore live in one object, which must outlast every use of manifest.
    std::string body;
    InstManifestTables tables{};
    InstManifest manifest{};
};
// Needs a set with at least one disk. It returns void so that ASSERT can be used, but that ends
// this helper alone: the calling test goes on, with a failure already noted. When disk 1 has no
// manifest file, body stays empty and the parse is left to refuse it.
void read_manifest(const MkdSet& set, ReadManifest& read) {
    for (const MkdDiskImage::File& f : set.disks.front().files)
        if (f.name == INST_MANIFEST) read.body = body_of(f.bytes, INST_RECORD_INSTALLER);
    // The cast loses nothing, because body_of built the string from a 16-bit length.
    const char* why =
        inst_parse_manifest(read.body.data(), static_cast<uint16_t>(read.body.size()), read.tables, read.manifest);
    ASSERT_EQ(why, nullptr) << why;
}

// Changes the first occurrence of from and leaves later ones. A from that is not in the text is a
// failure by itself. Without that, a typing slip in a refusal case would hand the tool an
// unchanged, valid description, and the case would fail for a reason hard to see.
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
// archives, the list of installed files and the package manifest's records
// included; and the build's package manifest is that of the description.
TEST(Package, KaldrixDescriptionReproducesTheDemoDiskSet) {
    pc::test::TempDir tmp;
    std::string error;
    std::string said;
    fs::path game = tmp.path() / "game";
    // The game folder is generated from the same demo manifest that the expected set is made from
    // further down, so both sides start from the same contents. ASSERT, because without the folder
    // nothing after this means anything.
    ASSERT_EQ(run(std::string(MKPACKAGE_BIN) + " --game-folder " + quoted(KALDRIX_DEMO_MANIFEST) + " " + quoted(game),
                  said, tmp.path() / "log"),
              0)
        << said;
    std::ifstream desc_in(KALDRIX_DESCRIPTION);
    PkgDescription desc;
    ASSERT_TRUE(pkg_parse(desc_in, desc, error)) << error;
    MkdSet set;
    PkgLayout layout;
    // The layout filled here is used again below: the installer's record for the expected set is
    // made from it, so this call has to come first.
    ASSERT_TRUE(pkg_make_set(desc, game, fake_program, set, layout, error)) << error;

    std::ifstream manifest_in(KALDRIX_DEMO_MANIFEST);
    MkdManifest manifest;
    ASSERT_TRUE(mkd_parse_manifest(manifest_in, manifest, error)) << error;
    // A description gives no size for a program, so the sizes the demo manifest declares for its
    // program files are dropped before the two sets are compared.
    for (MkdDisk& disk : manifest.disks)
        for (MkdDiskFile& f : disk.files)
            if (f.type == MkdDiskFile::Type::program) f.size = 0;
    // Both records must be in the manifest before mkd_make_set runs, since that call builds the
    // expected disks from it.
    ASSERT_TRUE(pkg_installer_record(desc, layout, manifest.installer_record, error)) << error;
    manifest.check_record = pkg_check_record(desc);
    // The build's manifest file is the two records end to end, the installer's first and the
    // check's last.
    EXPECT_EQ(pc::test::slurp(KALDRIX_DEMO_PACKAGE_MANIFEST), manifest.installer_record + manifest.check_record);
    MkdSet expected;
    ASSERT_TRUE(mkd_make_set(manifest, fake_program, expected, error)) << error;

    // The counts are asserted, here and for the files of a disk, because the loops index both sets
    // with one index and would run past the end of the shorter.
    ASSERT_EQ(set.disks.size(), expected.disks.size());
    for (size_t d = 0; d < set.disks.size(); ++d) {
        ASSERT_EQ(set.disks[d].files.size(), expected.disks[d].files.size()) << "disk " << d + 1;
        for (size_t i = 0; i < set.disks[d].files.size(); ++i) {
            EXPECT_EQ(set.disks[d].files[i].name, expected.disks[d].files[i].name);
            // Compared inside EXPECT_TRUE so that a difference prints the disk and the file's name
            // rather than two whole binary files.
            EXPECT_TRUE(set.disks[d].files[i].bytes == expected.disks[d].files[i].bytes)
                << "disk " << d + 1 << ": " << set.disks[d].files[i].name << " differs";
        }
    }
    ASSERT_EQ(set.installed.size(), expected.installed.size());
    // The installed files have to agree in order too, not just as a set; their contents are
    // compared by checksum.
    for (size_t i = 0; i < set.installed.size(); ++i) {
        EXPECT_EQ(set.installed[i].path, expected.installed[i].path);
        EXPECT_EQ(set.installed[i].crc, expected.installed[i].crc) << set.installed[i].path;
    }
    // Probes are indexed from 0 by disk: the entry of disk 1 is empty, as no prompt asks for it,
    // and disk 2 is recognised by vexa_g.xpd.
    EXPECT_EQ(layout.probes, (std::vector<std::string>{"", "vexa_g.xpd"}));
    EXPECT_EQ(layout.space_kb, 6656u);
    EXPECT_EQ(layout.deepest_dir, "rimu\\tul\\TOOLS");
}

// The manifest of the second package: three disks, one archive each,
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
    // For each disk, the positions of its archives in the description, counted from 0: the first
    // archive on disk 1, the second on disk 2, the third on disk 3.
    EXPECT_EQ(layout.disk_archives, (std::vector<std::vector<size_t>>{{0}, {1}, {2}}));
    for (const MkdDiskImage& disk : set.disks) EXPECT_LE(disk.used, 730112u);
    // At least every installed file (the folder's, the check and the
    // checker) in whole 32 KB clusters.
    uint64_t clusters = 2;
    // Rounds a file up to whole clusters: 32768 bytes give 1 and 32769 give 2.
    for (const auto& e : fs::recursive_directory_iterator(MOONDUST_GAME))
        if (e.is_regular_file()) clusters += (e.file_size() + 32767) / 32768;
    // A lower bound and not an exact figure, because directories, the list and the installer's
    // working files are left out of this count.
    EXPECT_GE(layout.space_kb, clusters * 32);

    // From here the test looks at the manifest the way the installer meets it, read back from the
    // bytes on disk 1, and not at the layout the tool kept in memory.
    ReadManifest read;
    read_manifest(set, read);
    // A reference into read, which has to stay in scope for as long as m is used.
    const InstManifest& m = read.manifest;
    EXPECT_STREQ(m.title, " MOONDUST INSTALL ");
    EXPECT_STREQ(m.default_target, "C:\\GAMES\\MOONDUST");
    EXPECT_STREQ(m.play, "Please enter MOON to play.");
    EXPECT_EQ(m.min_free_kb, layout.space_kb);
    // The package's own files between the installer's extractor first and
    // its checker last.
    const std::vector<std::string> files = {"A:\\XPAND.com",   "XPAND.com",  "A:\\moonchk.exe", "moonchk.exe",
                                            "A:\\moon.exe",    "moon.exe",   "A:\\setup.exe",   "moonedit\\setup.exe",
                                            "A:\\tunesys.exe", "tunesys.exe"};
    // count is a number of copies, while texts holds two strings for each, source then
    // destination, so five copies make ten texts. The assertion also keeps the loop below inside
    // both arrays.
    ASSERT_EQ(2u * m.files.count, files.size());
    // The expected side is a std::string, so the texts are compared by content and not by pointer.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(m.files.texts[i], files[i]) << i;
    ASSERT_EQ(m.disk_count, 3u);
    // Archives are kept in pairs as well, with count again counting pairs: the source on A:
    // without its .xpd, then the directory it unpacks into.
    EXPECT_EQ(m.disks[1].count, 1u);
    EXPECT_STREQ(m.disks[2].archives[0], "A:\\c");
    EXPECT_STREQ(m.disks[2].archives[1], "sound");
    // One step for each file copied and one for each archive unpacked: 5 + 3 = 8.
    EXPECT_EQ(m.steps, 5 + 3);
    EXPECT_STREQ(m.disks[2].probe, "a:\\c.xpd");
    EXPECT_STREQ(m.disks[2].prompt, "\n\r\a              Please inster Moondust disk 3/3  into A:  ");
    ASSERT_EQ(m.directory_count, 4u);
    // A directory is written with a leading backslash, so it can follow the target's path as it
    // stands.
    EXPECT_STREQ(m.directories[0], "\\moonedit");
    EXPECT_STREQ(m.directories[3], "");
}

// A one-disk package: no prompt, no probe; and a named probe.
TEST(Package, OneDiskAndNamedProbes) {
    pc::test::TempDir tmp;
    small_folder(tmp.path());
    std::string error;
    MkdSet set;
    PkgLayout layout;
    // At 1440 KB the whole package has room on one disk. The format is the one line that differs
    // from SMALL.
    PkgDescription one = parse(replaced(SMALL, "format 360", "format 1440"));
    ASSERT_TRUE(pkg_make_set(one, tmp.path(), fake_program, set, layout, error)) << error;
    EXPECT_EQ(set.disks.size(), 1u);
    {
        // The inner block lets this manifest go before a second one is read into a new variable of
        // the same name.
        ReadManifest read;
        read_manifest(set, read);
        ASSERT_EQ(read.manifest.disk_count, 1u);
        // Both archives lie on disk 1, so its count is 2 though no probe or prompt belongs to the
        // disk.
        EXPECT_EQ(read.manifest.disks[0].count, 2u);
        // The manifest has a null pointer where a disk has no probe, unlike the layout, which
        // holds an empty string.
        EXPECT_EQ(read.manifest.disks[0].probe, nullptr);
    }

    // A program file that fills disk 1 of a 360 KB set to the last cluster
    // pushes both archives onto disk 2, which is probed by the file named.
    pc::test::put_file(tmp.path() / "run.exe", mkd_generate(1, "run", 356000, MkdKind::noise));
    // With both archives on disk 2 either could serve to recognise it, so the line names the
    // second, two.xpd, to show that the choice is followed.
    PkgDescription two = parse(std::string(SMALL) + "probe 2 two.xpd\n");
    // set and layout still hold the one-disk result. The exact comparisons below also show that a
    // second call replaces it and does not add to it.
    ASSERT_TRUE(pkg_make_set(two, tmp.path(), fake_program, set, layout, error)) << error;
    // Disk 1 is still listed, with no archives, so that position and disk number keep in step.
    EXPECT_EQ(layout.disk_archives, (std::vector<std::vector<size_t>>{{}, {0, 1}}));
    // Index 1 is disk 2. The layout holds the bare name, and the manifest below has it with the
    // drive in front.
    EXPECT_EQ(layout.probes[1], "two.xpd");
    ReadManifest read;
    read_manifest(set, read);
    ASSERT_EQ(read.manifest.disk_count, 2u);
    EXPECT_EQ(read.manifest.disks[0].count, 0u);
    EXPECT_STREQ(read.manifest.disks[1].probe, "a:\\two.xpd");
}

// The room needed when no "space" is given counts every file in whole
// clusters of a hard disk of 1 to 2 GB (32 KB), directories included, so
// that it holds on any hard disk of the day.
TEST(Package, TheDefaultSpaceCountsEveryFileInWholeHardDiskClusters) {
    pc::test::TempDir tmp;
    small_folder(tmp.path());
    std::string error;
    MkdSet set;
    PkgLayout layout;
    // small.exe, run.exe, READ.ME, tunesys.exe, the list, the extractor's
    // working copy, the tools' log and the extractor's record a cluster
    // each; data\LEVEL.DAT (100000 bytes) four; the target's directory and
    // data's one each: 14 clusters of 32 KB.
    ASSERT_TRUE(pkg_make_set(parse(SMALL), tmp.path(), fake_program, set, layout, error)) << error;
    // 8 files of one cluster, 4 for LEVEL.DAT (100000 bytes are just over 3 clusters) and 2
    // directories make 14, which is 448 KB.
    EXPECT_EQ(layout.space_kb, 14u * 32);

    // 2100 files of 64 bytes take 131 KB, and 2100 clusters on such a disk:
    // more than the installer can ask DOS for.
    std::string many = replaced(SMALL, "  file LEVEL.DAT\n", "");
    // LEVEL.DAT's line has just been taken out, so the generated names become the only members of
    // the second archive. The file itself stays in the folder with no line naming it, which
    // pkg_make_set does not refuse.
    std::string members;
    // 2100 is chosen to pass the limit by clusters alone: 2100 x 32 KB = 67200 KB, over the 65534
    // KB the installer can ask for, while the contents stay tiny.
    for (int i = 0; i < 2100; ++i) {
        char name[16];
        // Names run from F0000.DAT to F2099.DAT, valid 8.3 names, and the nine characters and
        // their terminator fit the 16 of the buffer.
        std::snprintf(name, sizeof name, "F%04d.DAT", i);
        members += std::string("  file ") + name + "\n";
        pc::test::put_file(tmp.path() / "data" / name, std::string(64, 'x'));
    }
    // The lines have to go straight after the archive's own line, since a "file" belongs to the
    // archive it stands under, up to the "end".
    many = replaced(many, "archive two.xpd data\n", "archive two.xpd data\n" + members);
    // The text itself parses; the refusal comes from pkg_make_set, which is where sizes are known.
    EXPECT_FALSE(pkg_make_set(parse(many), tmp.path(), fake_program, set, layout, error));
    EXPECT_NE(error.find("KB on a hard disk of 32 KB clusters, more than the installer can ask for (65534 KB)"),
              std::string::npos)
        << error;
    // Given by the description, the figure is the description's.
    ASSERT_TRUE(pkg_make_set(parse(many + "space 9000\n"), tmp.path(), fake_program, set, layout, error)) << error;
    // The figure is taken as given although the cluster count is over 67200 KB. It is held against
    // what the files contain, about 160 KB here, which is why "space 10" is refused in the test
    // further down and 9000 is not.
    EXPECT_EQ(layout.space_kb, 9000u);
}

// Links in the folder that stay inside it are followed: relative, and
// absolute ones that lead back in.
TEST(Package, LinksThatStayInsideTheFolderAreRead) {
    pc::test::TempDir tmp;
    small_folder(tmp.path() / "f");
    // READ.ME moves below data and a link takes its place. The link's text is relative to the
    // folder the link stands in, so it reads as f/data/README.TXT.
    fs::rename(tmp.path() / "f/READ.ME", tmp.path() / "f/data/README.TXT");
    fs::create_symlink("data/README.TXT", tmp.path() / "f/READ.ME");
    // Now data itself becomes a link, an absolute one, to its renamed folder. READ.ME is then
    // reached through two links, first its own and then data, and both end inside f. The first
    // link needs no change, because its text is resolved when it is read.
    fs::rename(tmp.path() / "f/data", tmp.path() / "f/stuff");
    fs::create_directory_symlink(tmp.path() / "f/stuff", tmp.path() / "f/data");
    std::string error;
    MkdSet set;
    PkgLayout layout;
    ASSERT_TRUE(pkg_make_set(parse(SMALL), tmp.path() / "f", fake_program, set, layout, error)) << error;
    // Looking up a path that was not installed gives size 0, so a missing file fails the
    // comparison below instead of stopping the test.
    std::map<std::string, uint32_t> sizes;
    for (const ToolListEntry& e : set.installed) sizes[e.path] = e.size;
    // 3000 is the size of the file the links lead to, and it is listed under the name the
    // description uses, not under README.TXT.
    EXPECT_EQ(sizes["READ.ME"], 3000u);
    EXPECT_EQ(sizes["data\\LEVEL.DAT"], 100000u);
}

// Each refusal names the description's line (or the file) and why.
TEST(Package, RefusesWithTheLineAndTheReason) {
    // One description or folder that must be refused. In said, "{dir}" is replaced by the folder's
    // path, and "|" parts pieces that must appear in that order with anything between them.
    // folder_change is null where the text alone is at fault.
    struct Case {
        const char* what;
        std::string text;  // the description
        std::function<void(const fs::path&)> folder_change;
        std::string said;  // expected in the error
    };
    const std::string small = SMALL;
    // 47 characters, within the 55 a target may have, so the target's own line passes. With
    // \data\levels\deepest1 after it the path reaches 68, and the "dir" line is the one refused.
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
         nullptr, "line 11: read.me and the file of line 10 fold to one"},
        {"two folder entries that fold to one", small,
         [](const fs::path& d) { pc::test::put_file(d / "read.me", "x"); },
         "are one name on DOS (READ.ME): rename or remove one of them"},
        {"two folders that fold to one", small,
         [](const fs::path& d) { pc::test::put_file(d / "Data/OTHER.DAT", "x"); }, "are one name on DOS (DATA)"},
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
             // Noise, so that packing does not bring the 400000 bytes under the 362496 a disk
             // holds.
             pc::test::put_file(d / "data/LEVEL.DAT", mkd_generate(2, "big", 400000, MkdKind::noise));
         },
         "line 12: archive two.xpd takes |bytes, larger than a 360 KB disk (362496), which holds 354 KB of files: "
         "split its files over more archives"},
        {"a path past DOS's limit under the default target",
         replaced(replaced(small, "target C:\\SMALL", "target " + long_target), "dir data",
                  "dir data\\levels\\deepest1"),
         nullptr, "line 5: " + long_target + "\\data\\levels\\deepest1 passes DOS's limit"},
        {"a set that does not fit: disk 1's program files", small,
         [](const fs::path& d) { pc::test::put_file(d / "run.exe", mkd_generate(3, "run", 361000, MkdKind::noise)); },
         "disk 1's program files take"},
        {"a copy larger than its disk, refused before it is read", small,
         [](const fs::path& d) { pc::test::put_file(d / "run.exe", mkd_generate(3, "run", 370000, MkdKind::noise)); },
         "line 7: run.exe is 370000 bytes, more than a 360 KB disk holds (362496)"},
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
        {"a probe for a disk of a one-disk set", replaced(small, "format 360", "format 1440") + "probe 2 two.xpd\n",
         nullptr, "line 15: disk 2 is not in the set (1 disk)"},
        {"a probe not on its disk", small + "probe 2 one.xpd\n",
         [](const fs::path& d) { pc::test::put_file(d / "run.exe", mkd_generate(1, "run", 300000, MkdKind::noise)); },
         "line 15: one.xpd is not a file of disk 2"},
        {"a title too long for the prompt", replaced(small, "title SMALL", "title ABCDEFGHIJKLM"), nullptr,
         "line 1: a title is 1 to 12 characters"},
        {"a missing end", replaced(small, "  file LEVEL.DAT\nend\n", "  file LEVEL.DAT\n"), nullptr,
         "line 12: archive two.xpd has no \"end\""},
        {"a missing title", replaced(small, "title SMALL\n", ""), nullptr, "no \"title\" line"},
        {"an unknown directive", small + "disks 3\n", nullptr, "line 15: unknown directive \"disks\""},
        {"a target with a blank", replaced(small, "target C:\\SMALL", "target C:\\MY GAMES"), nullptr,
         "line 3: the target \"C:\\MY GAMES\" holds a blank, |write it without, such as C:\\MYGAMES"},
        {"a directory with a blank", replaced(small, "dir data", "dir my data"), nullptr,
         "line 5: \"dir\" takes PATH; a name holds no blank"},
        {"a directive without its words", small + "copy\n", nullptr, "line 15: \"copy\" takes NAME [DEST]"},
        // Clashes that would fail half-way through an installation.
        {"a directory beside a file of its name", replaced(small, "dir data", "dir data\ndir READ.ME"), nullptr,
         "line 11: READ.ME and the directory of line 6 fold to one name in DOS"},
        {"a directory named as the extractor's working copy", replaced(small, "dir data", "dir data\ndir xpand.com"),
         nullptr, "line 6: directory xpand.com and the installer's own file fold to one name in DOS"},
        {"a directory named as the checker", replaced(small, "dir data", "dir data\ndir TUNESYS.EXE"), nullptr,
         "line 6: directory TUNESYS.EXE and the installer's own file fold to one name in DOS"},
        {"a directory below the tools' log", replaced(small, "dir data", "dir data\ndir INSTALL.LOG\\SUB"), nullptr,
         "line 6: INSTALL.LOG (a directory on the way to this line's path) and the installer's own file fold"},
        {"a directory named as a copied program", replaced(small, "dir data", "dir data\ndir run.exe"), nullptr,
         "line 8: run.exe and the directory of line 6 fold to one name in DOS"},
        {"a file below a file", replaced(small, "  file READ.ME\n", "  file READ.ME\n  file read.me\\X.TXT\n"), nullptr,
         "line 11: read.me (a directory on the way to this line's path) and the file of line 10 fold to one name"},
        {"the extractor's own name", replaced(small, "file READ.ME", "file xpdtemps.tmp"), nullptr,
         "line 10: xpdtemps.tmp is the extractor's own name"},
        // Sizes, checked before a file is read.
        {"a space below what the files hold", small + "space 10\n", nullptr,
         "line 15: space 10 is less than the |KB the installed files hold"},
        {"a member larger than an installation", small,
         [](const fs::path& d) { fs::resize_file(d / "data/LEVEL.DAT", 70u << 20); },
         "line 13: data\\LEVEL.DAT is 73400320 bytes, more than an installation holds"},
        {"a member that is no plain file", small,
         [](const fs::path& d) {
             // A directory in the member's place: the name is found, so this is a different
             // refusal from "no such file". The file has to go first, as create_directory cannot
             // replace it.
             fs::remove(d / "data/LEVEL.DAT");
             fs::create_directory(d / "data/LEVEL.DAT");
         },
         "line 13: {dir}/data/LEVEL.DAT: not a plain file"},
        // Links in the folder that lead out of it.
        {"a file linked outside the folder", small,
         [](const fs::path& d) {
             // The link leads to a file that exists, so what is refused is where it leads and not
             // a link to nothing.
             fs::remove(d / "READ.ME");
             fs::create_symlink("/etc/passwd", d / "READ.ME");
         },
         "line 10: {dir}/READ.ME: a link that leads out of {dir} (to /etc/passwd)"},
        {"a folder linked outside the folder", small,
         [](const fs::path& d) {
             // The outside folder stands beside the package's folder and still inside the case's
             // temporary folder, so it goes away with it.
             fs::create_directories(d.parent_path() / (d.filename().string() + "-outside"));
             // The member is moved, not deleted: through the link data\LEVEL.DAT could still be
             // read, and the link is the one thing left to refuse.
             fs::rename(d / "data/LEVEL.DAT", d.parent_path() / (d.filename().string() + "-outside/LEVEL.DAT"));
             // remove takes an empty folder, which data is once LEVEL.DAT has been moved out.
             fs::remove(d / "data");
             // Relative to the folder the link stands in, so "../" leads from f to its neighbour.
             // The message shows the link's text as written, which is why the expected words end
             // in "(to ../".
             fs::create_directory_symlink("../" + d.filename().string() + "-outside", d / "data");
         },
         "line 13: {dir}/data: a link that leads out of {dir} (to ../"},
    };
    // A fresh folder for every case, so one case's change cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::test::TempDir tmp;
        small_folder(tmp.path() / "f");
        if (c.folder_change) c.folder_change(tmp.path() / "f");
        std::istringstream in(c.text);
        PkgDescription desc;
        std::string error;
        MkdSet set;
        PkgLayout layout;
        // A description may be refused by either step. The second runs only when the first
        // succeeds, so error holds the reason of the step that refused.
        bool ok = pkg_parse(in, desc, error) && pkg_make_set(desc, tmp.path() / "f", fake_program, set, layout, error);
        EXPECT_FALSE(ok);
        // Parts of the reason in order, "|" between them.
        std::string said = c.said;
        // 5 is the length of "{dir}". The loop ends because the path put in does not hold that
        // mark itself.
        for (size_t at; (at = said.find("{dir}")) != std::string::npos;)
            said.replace(at, 5, (tmp.path() / "f").string());
        // Where the search for the next part starts: just after the previous one, which is what
        // enforces the order. For "space 10 is less than the |KB the installed files hold" the
        // figure between the parts is left open.
        size_t from = 0;
        std::istringstream parts(said);
        for (std::string part; std::getline(parts, part, '|');) {
            size_t at = error.find(part, from);
            EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in: " << error;
            // When a part is missing the position stays put, so the parts after it are still
            // looked for and reported.
            if (at != std::string::npos) from = at + part.size();
        }
        // A reason carries no line end of its own; the command adds the one its single line ends
        // with.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The command: one line naming the description, exit 1, nothing written;
// then the set, with the installer's manifest on disk 1 and the check's at
// the end of the check.
TEST(Package, CommandRefusesInOneLineOrWritesTheSet) {
    pc::test::TempDir tmp;
    small_folder(tmp.path() / "files");
    pc::test::put_file(tmp.path() / "small.pkg", replaced(SMALL, "copy run.exe", "copy run.exe\ncopy gone.exe"));
    // OUT is left off here and added at each call.
    std::string command =
        std::string(MKPACKAGE_BIN) + " --host " + quoted(tmp.path() / "small.pkg") + " " + quoted(tmp.path() / "files");
    std::string said;
    fs::path out = tmp.path() / "out";
    EXPECT_EQ(run(command + " " + quoted(out), said, tmp.path() / "log"), 1);
    EXPECT_EQ(said, "mkpackage: " + (tmp.path() / "small.pkg").string() +
                        ": line 8: " + (tmp.path() / "files" / "gone.exe").string() + ": no such file\n");
    // The missing file is found before anything is written: not even the output folder is made.
    EXPECT_FALSE(fs::exists(out));

    // The same description file, now without the bad line, and the same command: the earlier
    // refusal must have left nothing that stands in the way.
    pc::test::put_file(tmp.path() / "small.pkg", SMALL);
    EXPECT_EQ(run(command + " " + quoted(out), said, tmp.path() / "log"), 0) << said;
    EXPECT_TRUE(fs::is_regular_file(out / "disk1" / "one.xpd"));
    EXPECT_TRUE(fs::is_regular_file(out / "disk1" / "two.xpd"));
    EXPECT_TRUE(fs::is_regular_file(out / "disk1" / INST_MANIFEST));
    // At 360 KB the small package still fits on one disk.
    EXPECT_FALSE(fs::exists(out / "disk2"));
    EXPECT_FALSE(fs::exists(out / "disk1.img"));  // --host: no images
    // The blank before the name and the CR LF after it make this the whole last field of a line,
    // not the tail of a longer name.
    EXPECT_NE(pc::test::slurp(out / "SMALL.LST").find(" run.exe\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "KALDRIX.LST"));
    // The check answers to its file's name and reads this list.
    const std::string check = pc::test::slurp(out / "disk1" / "small.exe");
    // The record's length is not stored for the test, so it is found by making the record again
    // from the same description; that many bytes are cut from the end of the program file.
    const std::string record = check.substr(check.size() - pkg_check_record(parse(SMALL)).size());
    const std::string body = body_of(record, INST_RECORD_CHECK);
    // m may point into body, so body is a named variable that lives as long as m is used.
    InstCheckManifest m{};
    const char* why = inst_parse_check_manifest(body.data(), static_cast<uint16_t>(body.size()), m);
    ASSERT_EQ(why, nullptr) << why;
    EXPECT_STREQ(m.name, "SMALL");
    EXPECT_STREQ(m.check_name, "SMALL");
    EXPECT_STREQ(m.list, "SMALL.LST");
    // The front of the file is still the host build of the check program, with the record added
    // behind it. rfind from position 0 is a test for a prefix.
    EXPECT_EQ(check.rfind("PCHOST kaldrix", 0), 0u);
}

namespace {

// The entries of a snapshot below prefix ("" for all), or those outside it.
std::map<std::string, std::string> part_of(const std::map<std::string, std::string>& all, const std::string& prefix,
                                           bool inside) {
    // The "/" is what keeps neighbours apart: for the prefix "out", the paths "out" and
    // "out/disk1" are inside, while "outside/SECRET.TXT" is not, though it begins with the same
    // letters.
    std::map<std::string, std::string> part;
    for (const auto& [path, what] : all)
        if ((path == prefix || path.rfind(prefix + "/", 0) == 0) == inside) part[path] = what;
    return part;
}

// The description of a package two disks long at 360 KB: a program file
// that fills disk 1 pushes the archives onto disk 2.
std::string two_disks() { return replaced(SMALL, "copy run.exe", "copy big.exe\ncopy run.exe"); }

// GCC defines __SANITIZE_ADDRESS__, while Clang is asked through __has_feature. The second
// question has an #if of its own because a preprocessor without __has_feature could not read it on
// the same line as the test for it.
bool built_under_asan() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

}  // namespace

// mkpackage as a package author, or an attacker, runs it: it reads only
// inside FOLDER, writes only inside OUT and through no link, deletes only
// what it wrote, sizes files before it reads them and shows no control
// character raw. Each refusal is one line and exit 1, and nothing outside
// OUT changes (nor OUT, when refused).
// The usage under the name the command was started by (the kit installs
// it as kaldrix-package), and what --describe tells the page of a set.
TEST(Package, CommandUsageAndDescribe) {
    pc::test::TempDir tmp;
    const fs::path named = tmp.path() / "kaldrix-package";
    // The command is started through a link of another name, so the usage can learn that name only
    // from how it was called.
    fs::create_symlink(MKPACKAGE_BIN, named);
    std::string said;
    EXPECT_EQ(run(quoted(named) + " /?", said, tmp.path() / "log"), 0);
    // Only the opening lines are fixed, so the text below them can change without touching this
    // test.
    EXPECT_TRUE(said.starts_with(
        "usage: kaldrix-package [--strict] [--host | --dos-bin DIR] [--keep NAME]... [--check] DESC FOLDER [OUT]\n"
        "       kaldrix-package [--host | --dos-bin DIR] --manifest FILE DESC FOLDER\n"))
        << said;

    small_folder(tmp.path() / "files");
    pc::test::put_file(tmp.path() / "small.pkg", SMALL);
    const fs::path out = tmp.path() / "out";
    ASSERT_EQ(run(quoted(named) + " --host " + quoted(tmp.path() / "small.pkg") + " " + quoted(tmp.path() / "files") +
                      " " + quoted(out),
                  said, tmp.path() / "log"),
              0)
        << said;
    // --describe is given OUT alone, neither description nor folder, so what it tells has to come
    // from the set already written.
    EXPECT_EQ(run(quoted(named) + " --describe " + quoted(out), said, tmp.path() / "log"), 0);
    // One JSON object on one line. "unpacks" holds one list for each disk, here a single one with
    // both archives in their order. Backslashes are doubled once for JSON and once more for the
    // C++ string.
    EXPECT_EQ(said,
              "{\"title\": \"SMALL\", \"target\": \"C:\\\\SMALL\", \"play\": \"Please enter SMALL to play.\", "
              "\"disks\": 1, \"check\": \"C:\\\\SMALL\\\\SMALL.EXE\", \"unpacks\": [[{\"archive\": \"one.xpd\", "
              "\"dest\": \"\"}, {\"archive\": \"two.xpd\", \"dest\": \"data\"}]]}\n");
}

TEST(Package, CommandWritesOnlyInsideOutAndDeletesOnlyWhatItWrote) {
    // One run of the command. status is 1 for a refusal, where said must be in its one line and
    // nothing may change, or 0 for a run that is allowed. before prepares the folder ahead of the
    // first snapshot, and after looks at the result; either may be null.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> before;  // given the test's folder
        std::string args;                             // {tmp} for the folder; DESC FOLDER OUT unless told
        int status;
        std::string said;  // in the one line of a refusal
        std::function<void(const fs::path&)> after;
    };
    const std::string standard = "{tmp}/small.pkg {tmp}/files {tmp}/out";
    // Fills OUT by a real run, so that its files count as the tool's own and the case can then add
    // or swap a single thing. Its description and log are removed again to leave the folder as the
    // other cases have it. The ASSERT leaves this lambda alone; the loop below notices the
    // failure.
    auto earlier_run = [](const fs::path& t, const std::string& desc) {
        pc::test::put_file(t / "earlier.pkg", desc);
        std::string said;
        ASSERT_EQ(run(std::string(MKPACKAGE_BIN) + " --host " + quoted(t / "earlier.pkg") + " " + quoted(t / "files") +
                          " " + quoted(t / "out"),
                      said, t / "earlier.log"),
                  0)
            << said;
        fs::remove(t / "earlier.pkg");
        fs::remove(t / "earlier.log");
    };
    const std::vector<Case> cases = {
        {"OUT holds a file of the user's", [](const fs::path& t) { pc::test::put_file(t / "out/NOTES.TXT", "mine"); },
         standard, 1, "{tmp}/out/NOTES.TXT: not written by mkdisks or mkpackage", nullptr},
        {"a disk folder holds a file of the user's",
         [&](const fs::path& t) {
             // The disks are the tool's own this time, and the one foreign file lies a level down:
             // the search for files it did not write must go into the disk folders too.
             earlier_run(t, SMALL);
             pc::test::put_file(t / "out/disk1/NOTES.TXT", "mine");
         },
         standard, 1, "{tmp}/out/disk1/NOTES.TXT: not written by mkdisks or mkpackage", nullptr},
        {"OUT is FOLDER", nullptr, "{tmp}/small.pkg {tmp}/files {tmp}/files", 1,
         "{tmp}/files: lies inside the package's folder", nullptr},
        {"OUT inside FOLDER", nullptr, "{tmp}/small.pkg {tmp}/files {tmp}/files/out", 1,
         "{tmp}/files/out: lies inside the package's folder", nullptr},
        {"FOLDER inside OUT", nullptr, "{tmp}/small.pkg {tmp}/files {tmp}", 1, ": holds the package's folder", nullptr},
        {"a link planted at the list",
         [&](const fs::path& t) {
             // The list would be written again by the next run. The real file is removed first
             // because a link cannot be made over it; if the link were followed, SECRET.TXT would
             // change and the snapshots would differ.
             earlier_run(t, SMALL);
             fs::remove(t / "out/SMALL.LST");
             fs::create_symlink(t / "outside/SECRET.TXT", t / "out/SMALL.LST");
         },
         standard, 1, "{tmp}/out/SMALL.LST: a link", nullptr},
        {"a link planted as a disk folder",
         [&](const fs::path& t) {
             // The same for a whole folder: writing or clearing disk1 through this link would act
             // on the folder outside.
             earlier_run(t, SMALL);
             fs::remove_all(t / "out/disk1");
             fs::create_directory_symlink(t / "outside", t / "out/disk1");
         },
         standard, 1, "{tmp}/out/disk1: a link", nullptr},
        {"the manifest is a link", [](const fs::path& t) { fs::create_symlink(t / "outside/SECRET.TXT", t / "h.h"); },
         "--manifest {tmp}/h.h {tmp}/small.pkg {tmp}/files", 1,
         "{tmp}/h.h: a link, and nothing is written through links", nullptr},
        {"--check on an OUT of the user's", [](const fs::path& t) { pc::test::put_file(t / "out/NOTES.TXT", "mine"); },
         "--check " + standard, 1, "{tmp}/out/NOTES.TXT: not written", nullptr},
        {"a member of 3 GB", [](const fs::path& t) { fs::resize_file(t / "files/data/LEVEL.DAT", 3ull << 30); },
         standard, 1, "line 13: data\\LEVEL.DAT is 3221225472 bytes, more than an installation holds", nullptr},
        {"control characters of the description",
         [](const fs::path& t) { pc::test::put_file(t / "small.pkg", std::string("\x1b[2J\x07wipe\r\n") + SMALL); },
         standard, 1, "line 1: unknown directive \"?[2j?wipe\"", nullptr},
        // What it may do.
        {"the disks of an earlier, larger set go",
         [&](const fs::path& t) {
             // The earlier description copies big.exe and needs two disks. The run under test uses
             // small.pkg, which does not name it, so the file merely stays in the folder and the
             // set shrinks to one disk.
             pc::test::put_file(t / "files/big.exe", mkd_generate(1, "big", 300000, MkdKind::noise));
             earlier_run(t, two_disks());
             // Makes sure there is a second disk to remove; otherwise its absence afterwards would
             // prove nothing.
             ASSERT_TRUE(fs::is_directory(t / "out/disk2"));
         },
         standard, 0, "",
         [](const fs::path& t) {
             std::vector<std::string> files;
             // Folders are left out of the comparison; tree_below marks them "folder" where a file
             // has its contents.
             for (const auto& [path, what] : pc::test::tree_below(t / "out"))
                 if (what != "folder") files.push_back(path);
             // The exact list, in byte order with capitals first, so a file left over from the
             // larger set, such as big.exe, would show up as well.
             EXPECT_EQ(files, (std::vector<std::string>{"SMALL.LST", "disk1/XPAND.com", "disk1/hopto.com",
                                                        "disk1/install.dat", "disk1/install.exe", "disk1/one.xpd",
                                                        "disk1/run.exe", "disk1/small.exe", "disk1/tunesys.exe",
                                                        "disk1/two.xpd", "written.txt"}));
             EXPECT_FALSE(fs::exists(t / "out/disk2"));
         }},
        {"a name the caller keeps", [](const fs::path& t) { pc::test::put_file(t / "out/NOTES.TXT", "mine"); },
         "--keep NOTES.TXT " + standard, 0, "",
         [](const fs::path& t) { EXPECT_EQ(pc::test::slurp(t / "out/NOTES.TXT"), "mine"); }},
        {"--check writes nothing", nullptr, "--check " + standard, 0, "",
         [](const fs::path& t) { EXPECT_FALSE(fs::exists(t / "out")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::test::TempDir tmp;
        // The package lies one level down so that the log, written beside it, stays out of the
        // snapshots of t.
        const fs::path t = tmp.path() / "t";
        small_folder(t / "files");
        pc::test::put_file(t / "small.pkg", SMALL);
        pc::test::put_file(t / "outside/SECRET.TXT", "outside");
        if (c.before) c.before(t);
        // A failed ASSERT in a case's preparation does not stop this function by itself. Without
        // this check the command would run on a folder that is not what the case describes.
        if (::testing::Test::HasFatalFailure()) return;
        // Taken after the preparation, so the planted files and links belong to the state that
        // must not change.
        const auto before = pc::test::tree_below(t);
        std::string args = c.args;
        for (size_t at; (at = args.find("{tmp}")) != std::string::npos;) args.replace(at, 5, t.string());
        std::string said;
        // Address space enough for every file but the 3 GB one (the
        // sanitizers reserve more than this for themselves).
        std::string limit = built_under_asan() ? "" : "ulimit -v 1000000; ";
        // The limit is about 1 GB, counted in KB, and holds for the shell that std::system starts
        // and the command below it, not for the test. Reading the 3 GB member into memory would
        // fail under it, so the expected message can appear only if the size is checked first.
        EXPECT_EQ(run(limit + MKPACKAGE_BIN + " --host " + args, said, tmp.path() / "log"), c.status) << said;
        const auto after = pc::test::tree_below(t);
        if (c.status == 1) {
            std::string wanted = c.said;
            for (size_t at; (at = wanted.find("{tmp}")) != std::string::npos;) wanted.replace(at, 5, t.string());
            EXPECT_EQ(said.rfind("mkpackage: ", 0), 0u) << said;
            EXPECT_NE(said.find(wanted), std::string::npos) << said;
            // The first line end is also the last character: one line and no more. Empty output
            // would satisfy this comparison, but the check of the "mkpackage: " prefix above has
            // caught it by then.
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
            // An escape character from the description must have been replaced, shown as "?",
            // before it reaches the user's screen.
            EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
            EXPECT_TRUE(before == after) << "a refusal changed something";
        } else {
            // An allowed run may change OUT as it likes, so only the rest is compared, "outside"
            // and the package's own folder among it.
            EXPECT_TRUE(part_of(before, "out", false) == part_of(after, "out", false)) << "written outside OUT";
        }
        if (c.after) c.after(t);
    }
}

// mkpackage --game-folder writes a manifest's files into a new or empty
// folder and nowhere else: names that climb out of it, a folder that holds
// something, sizes no disk holds are refused in one line before anything
// is written.
TEST(Package, GameFolderWritesOnlyItsFilesIntoANewOrEmptyFolder) {
    const std::string head = "seed 1\ndisk 1 100000 512\n";
    const struct {
        const char* what;
        std::string manifest;
        bool occupied;  // OUT holds a file already
        const char* said;
    } cases[] = {
        {"an installed path that climbs", head + "payload X.DAT 10 text ..\\..\\EVIL.TXT\n", false,
         "line 3: \"..\\..\\EVIL.TXT\" leads out of its folder"},
        {"a member that climbs", head + "archive A.XPD .\nfile ../../EVIL.TXT 10 text\nend\n", false,
         "line 4: \"../../EVIL.TXT\" leads out of its folder"},
        {"an absolute destination", head + "archive A.XPD /tmp/evil\nfile E.TXT 10 text\nend\n", false,
         "line 3: \"\\tmp\\evil\" is not relative to its folder"},
        {"a payload no disk holds", head + "payload X.DAT 4000000000 text X.DAT\n", false,
         "disk 1: X.DAT is 4000000000 bytes, more than the disk holds (100000)"},
        {"a folder that holds a file", head + "payload X.DAT 10 text X.DAT\n", true,
         "/out/NOTES.TXT: there already: the files are written into a new or empty folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::test::TempDir tmp;
        const fs::path t = tmp.path() / "t";
        pc::test::put_file(t / "m.txt", c.manifest);
        if (c.occupied) pc::test::put_file(t / "out/NOTES.TXT", "mine");
        // The snapshot covers the whole temporary folder and not just t: from t/out,
        // "..\..\EVIL.TXT" would land beside t, where a snapshot of t alone would miss it.
        const auto before = pc::test::tree_below(tmp.path());
        std::string said;
        EXPECT_EQ(run(std::string(MKPACKAGE_BIN) + " --game-folder " + quoted(t / "m.txt") + " " + quoted(t / "out"),
                      said, tmp.path() / "log"),
                  1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        auto after = pc::test::tree_below(tmp.path());
        // The log is written by run between the two snapshots, so it is the one expected
        // difference.
        after.erase("log");
        EXPECT_TRUE(before == after) << "something was written";
    }
    // The same kind of manifest with a path that stays inside, to show that the refusals above are
    // not the answer to everything.
    pc::test::TempDir tmp;
    pc::test::put_file(tmp.path() / "m.txt", head + "payload X.DAT 10 text sub\\X.DAT\n");
    std::string said;
    ASSERT_EQ(run(std::string(MKPACKAGE_BIN) + " --game-folder " + quoted(tmp.path() / "m.txt") + " " +
                      quoted(tmp.path() / "out"),
                  said, tmp.path() / "log"),
              0)
        << said;
    // The file lies at its installed path, below sub, and not under its disk name at the top. Both
    // the folder and the file count as entries, which makes two.
    EXPECT_EQ(pc::test::tree_below(tmp.path() / "out").size(), 2u) << "sub and sub/X.DAT, and no record";
}
