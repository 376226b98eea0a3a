// The disk-set builder: the demo set as the build makes it, checked with
// the standard unzip; sets that do not fit; manifest mistakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/kit/tool_list.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_manifest.h"
#include "platform/formats/program_file.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

using pc::test::slurp;

// Returns the raw status of std::system, not an exit code: callers may only compare it with 0. All
// output is dropped.
int shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The log is written next to OUT, never into it, because mkdisks refuses an OUT that holds files
// it did not write. The parent of OUT must therefore exist already, and tests that list that
// parent find mkdisks.log there.
int run_mkdisks(const fs::path& out, const fs::path& manifest, std::string* output = nullptr) {
    fs::path log = out.parent_path() / "mkdisks.log";
    int status = std::system(
        (std::string(MKDISKS_BIN) + " " + quoted(out) + " " + quoted(manifest) + " >" + quoted(log) + " 2>&1").c_str());
    if (output != nullptr) *output = slurp(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A set, because a directory is read in no fixed order.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

uint64_t disk_usage(const fs::path& dir) {
    uint64_t used = 0;
    // Rounds each file up to whole 512-byte clusters: 1 byte counts 512, 512 stays 512 and 513
    // counts 1024, while an empty file takes none. The folders are flat, so no level below is
    // looked at.
    for (const auto& e : fs::directory_iterator(dir)) used += (fs::file_size(e.path()) + 511) / 512 * 512;
    return used;
}

uint32_t crc_of(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// What an installation leaves, made with the standard unzip and plain file
// copies: each archive into its directory, each copied file to its place.
void install_by_hand(const fs::path& disks, const fs::path& game) {
    const std::pair<const char*, const char*> archives[] = {
        {"disk1/vexa.xpd", "vexa"},         {"disk1/tolm.xpd", "tolm"},        {"disk1/quarn.xpd", "."},
        {"disk1/rimu_a.xpd", "rimu/ossa"},  {"disk2/vexa_g.xpd", "vexa"},      {"disk2/sorni.xpd", "."},
        {"disk2/rimu_bk.xpd", "rimu/ossa"}, {"disk2/rimu_tul.xpd", "rimu/tul"}};
    for (const auto& [archive, dest] : archives) {
        fs::create_directories(game / dest);
        // -o overwrites without asking: several archives share a directory, and a question from
        // unzip would stall the test. ASSERT leaves only this helper, which is why it returns
        // void.
        ASSERT_EQ(shell("unzip -qo " + quoted(disks / archive) + " -d " + quoted(game / dest)), 0) << archive;
    }
    const std::pair<const char*, const char*> copies[] = {{"kaldrix.exe", "kaldrix.exe"},
                                                          {"molv.exe", "molv.exe"},
                                                          {"rimu.exe", "rimu/rimu.exe"},
                                                          {"sorni.exe", "sorni.exe"},
                                                          {"tunesys.exe", "tunesys.exe"}};
    // copy_file makes no directories. rimu/rimu.exe can be placed only because the archives,
    // unpacked first, have already made rimu/ossa.
    for (const auto& [from, to] : copies) fs::copy_file(disks / "disk1" / from, game / to);
}

TEST(MkDisks, AnswersUsageRequestsAndWritesNothing) {
    const pc::test::TempDir tmp("mkdisks-usage");
    const fs::path& dir = tmp.path();
    for (const char* ask : {"/?", "--help"}) {
        const fs::path log = dir / "usage.log";
        // Run from inside the empty folder, so that a request wrongly taken for an output name
        // would leave its files where the test looks.
        const int status =
            std::system(("cd " + quoted(dir) + " && " + MKDISKS_BIN + " '" + ask + "' >usage.log 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ask;
        EXPECT_EQ(slurp(log).rfind("usage: mkdisks", 0), 0u) << ask;
        // The log is the test's own file and has to go before the folder can be expected empty.
        fs::remove(log);
        EXPECT_TRUE(fs::is_empty(dir)) << ask << " wrote into the current directory";
    }
}

TEST(MkDisks, DemoSetFitsItsFloppiesAndPassesUnzip) {
    pc::test::TempDir tmp;
    fs::path out = tmp.path() / "disks";
    std::string report;
    ASSERT_EQ(run_mkdisks(out, KALDRIX_DEMO_MANIFEST, &report), 0) << report;

    EXPECT_EQ(names_in(out / "disk1"),
              (std::set<std::string>{"hopto.com", "XPAND.com", "kaldrix.exe", "molv.exe", "rimu.exe", "sorni.exe",
                                     "tunesys.exe", "install.exe", "vexa.xpd", "tolm.xpd", "quarn.xpd", "rimu_a.xpd"}));
    EXPECT_EQ(names_in(out / "disk2"),
              (std::set<std::string>{"vexa_g.xpd", "sorni.xpd", "rimu_bk.xpd", "rimu_tul.xpd"}));
    // The .COM and .EXE files that stand for host programs name them.
    for (const auto& [file, program] : {std::pair{"hopto.com", "hopto"},
                                        {"XPAND.com", "xpand"},
                                        {"kaldrix.exe", "kaldrix"},
                                        {"tunesys.exe", "tunesys"},
                                        {"install.exe", "install"}}) {
        // Compared with an optional that holds a value, so a file that names no program fails as
        // surely as one that names the wrong program.
        EXPECT_EQ(pc::program_file_name(slurp(out / "disk1" / file)), std::optional<std::string>(program)) << file;
    }
    for (const char* disk : {"disk1", "disk2"}) {
        // 1457664 bytes are 2847 clusters of 512, what a 1.44 MB floppy has left of its 2880
        // sectors after the boot sector, the FATs and the root directory.
        EXPECT_LE(disk_usage(out / disk), 1457664u) << disk;
        for (const auto& e : fs::directory_iterator(out / disk)) {
            if (e.path().extension() == ".xpd") {
                EXPECT_EQ(shell("unzip -tq " + quoted(e.path())), 0) << e.path();
            }
        }
    }

    // The list of installed files matches what the archives and the copies
    // really hold, and the game takes about 6 MB, under the installer's
    // 6656 KB free-space threshold.
    fs::path game = tmp.path() / "game";
    // The list is checked against files unpacked by other means than the installer's, so a mistake
    // shared by the builder and its own extractor would still show.
    install_by_hand(out, game);
    std::ifstream list(game / TOOL_LIST_NAME);
    ASSERT_TRUE(list) << "KALDRIX.LST did not reach the game directory";
    uint64_t total = 0;
    std::set<std::string> listed;
    // getline cuts at the line feed only, so the parser gets each line with the carriage return
    // still on it. A malformed line ends the test; lines that are neither malformed nor an entry
    // are passed over.
    for (std::string line; std::getline(list, line);) {
        ToolListEntry e;
        ToolListLine kind = tool_list_parse(line, e);
        ASSERT_NE(kind, ToolListLine::malformed) << line;
        if (kind != ToolListLine::entry) continue;
        std::string host = e.path;
        // The list writes DOS paths: vexa\ANIM\INTRO.ANM has to become vexa/ANIM/INTRO.ANM before
        // the host can open it.
        for (char& c : host)
            if (c == '\\') c = '/';
        std::string bytes = slurp(game / host);
        EXPECT_EQ(bytes.size(), e.size) << e.path;
        EXPECT_EQ(crc_of(bytes), e.crc) << e.path;
        total += e.size;
        listed.insert(host);
    }
    // The lower bound catches a list that is cut short, whose few entries could all be right. The
    // upper one is 6815744 bytes.
    EXPECT_GE(total, 5'500'000u);
    EXPECT_LE(total, 6656u * 1024u);
    size_t on_disk = 0;
    for (const auto& e : fs::recursive_directory_iterator(game))
        if (e.is_regular_file()) ++on_disk;
    // Checks the other direction: the loop proves that what is listed exists, the count that
    // nothing else was installed. The 1 is KALDRIX.LST, which does not list itself.
    EXPECT_EQ(listed.size() + 1, on_disk) << "every installed file but the list itself is listed";
    EXPECT_TRUE(listed.count("rimu/rimu.exe"));
    EXPECT_TRUE(listed.count("vexa/ANIM/INTRO.ANM"));
}

// For manifests that are expected to be good. It returns a value, so it cannot use ASSERT: after a
// failure the test goes on with whatever was parsed.
MkdManifest parse(const std::string& text) {
    std::istringstream in(text);
    MkdManifest m;
    std::string error;
    EXPECT_TRUE(mkd_parse_manifest(in, m, error)) << error;
    return m;
}

// Passed to mkd_make_set in place of the real programs. The bytes depend on the name alone, so
// they add no difference between two runs.
std::string fake_program(const std::string& name) { return "program " + name; }

TEST(MkDisks, SameManifestGivesTheSameBytes) {
    std::istringstream in(slurp(KALDRIX_DEMO_MANIFEST));
    MkdManifest m;
    std::string error;
    ASSERT_TRUE(mkd_parse_manifest(in, m, error)) << error;
    MkdSet a, b;
    // Both sets come from one parsed manifest in one process, so a generator that kept its state
    // from the first call to the second would give other bytes here.
    ASSERT_TRUE(mkd_make_set(m, fake_program, a, error)) << error;
    ASSERT_TRUE(mkd_make_set(m, fake_program, b, error)) << error;
    ASSERT_EQ(a.disks.size(), b.disks.size());
    for (size_t d = 0; d < a.disks.size(); ++d) {
        // Must be an ASSERT: the loop below indexes both lists with the one count.
        ASSERT_EQ(a.disks[d].files.size(), b.disks[d].files.size());
        for (size_t f = 0; f < a.disks[d].files.size(); ++f)
            EXPECT_TRUE(a.disks[d].files[f].bytes == b.disks[d].files[f].bytes) << a.disks[d].files[f].name;
    }
}

TEST(MkDisks, SetThatDoesNotFitIsRefusedAndNothingIsWritten) {
    pc::test::TempDir tmp;
    fs::path manifest = tmp.path() / "big.txt";
    // The stream is a temporary, closed at the end of the statement, so the whole manifest is on
    // disk before mkdisks reads it. The large member is noise, which hardly compresses: the
    // archive has to stay above 1457664 bytes for the disk to overflow.
    std::ofstream(manifest) << "seed 1\n"
                               "disk 1 1457664 512\n"
                               "  payload small.exe 1000 data small.exe\n"
                               "disk 2 1457664 512\n"
                               "  archive big.xpd .\n"
                               "    file SOUND.SND 1500000 noise\n"
                               "  end\n";
    fs::path out = tmp.path() / "disks";
    std::string report;
    EXPECT_NE(run_mkdisks(out, manifest, &report), 0);
    EXPECT_NE(report.find("disk 2 does not fit"), std::string::npos) << report;
    // Disk 1 would fit by itself. It must be missing too, as the whole set is checked before the
    // first disk is written.
    EXPECT_FALSE(fs::exists(out / "disk1"));
    EXPECT_FALSE(fs::exists(out / "disk2"));

    // Cluster rounding counts: 2847 one-byte files fill a floppy exactly,
    // one more does not fit.
    std::string text = "seed 1\ndisk 1 1457664 512\n";
    // 2847 files of one cluster take 2847 * 512 = 1457664 bytes, exactly the capacity, so this
    // also pins that a full disk is accepted.
    for (int i = 0; i < 2847; ++i) text += "payload F" + std::to_string(i) + " 1 noise -\n";
    MkdSet set;
    std::string error;
    EXPECT_TRUE(mkd_make_set(parse(text), fake_program, set, error)) << error;
    text += "payload LAST 1 noise -\n";
    // 2848 clusters are 1458176 bytes, 512 too many, although the files hold only 2848 bytes
    // between them.
    EXPECT_FALSE(mkd_make_set(parse(text), fake_program, set, error));
}

TEST(MkDisks, ManifestMistakesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"seed 1\ndisk 1 100 512\narchive A.XPD .\nfile A 10 text\n", "has no \"end\""},
        {"seed 1\npayload A 10 text -\n", "line 2: \"payload\" before the first \"disk\""},
        {"seed 1\ndisk 1 100 512\npayload A 10 bricks -\n", "line 3: malformed \"payload\""},
        {"seed 1\ndisk 1 100 512\nfile A 10 text\n", "line 3: \"file\" outside an archive"},
        {"seed 1\ndisk 1 100 512\narchive A.XPD .\npayload B 1 text -\nend\n", "line 4: \"payload\" inside archive"},
        {"disk 1 100 512\n", "no \"seed\""},
        {"seed 1\ncopy A B\n", "line 2: unknown or malformed statement \"copy\""},
        {"seed 1\ndisk 1 100 0\n", "line 2: bad cluster size"},
    };
    // Each text has one mistake and must fail in the parser itself. The reason is searched for as
    // a part of the message, so the wording around it may change.
    for (const auto& [text, why] : cases) {
        std::istringstream in(text);
        MkdManifest m;
        std::string error;
        EXPECT_FALSE(mkd_parse_manifest(in, m, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }

    MkdSet set;
    std::string error;
    // This manifest parses; the clash is found only when the set is made. A copied file and an
    // archive member count alike, and the names are compared without regard to case: X.DAT and
    // x.dat would be one file on DOS. The message uses the later spelling.
    EXPECT_FALSE(mkd_make_set(parse("seed 1\ndisk 1 100000 512\npayload A 10 text X.DAT\n"
                                    "archive B.XPD .\nfile x.dat 10 text\nend\n"),
                              fake_program, set, error));
    EXPECT_NE(error.find("two files are installed as x.dat"), std::string::npos) << error;
}

// Every name of a manifest stays below the folder it is written in: a
// disk's files in its folder, installed paths and members in the game
// directory. Each refusal names its line; the command writes nothing, and
// nothing outside OUT.
TEST(MkDisks, NamesThatLeadOutOfTheirFolderAreRefused) {
    const std::string head = "seed 1\ndisk 1 100000 512\n";
    const std::pair<std::string, const char*> cases[] = {
        {"payload ../EVIL.DAT 10 text -\n", "line 3: \"../EVIL.DAT\" leads out of its folder"},
        {"payload sub/X.DAT 10 text -\n", "line 3: \"sub/X.DAT\" is not one name: a file of a disk is in its root"},
        {"payload /tmp/EVIL.DAT 10 text -\n", "line 3: \"/tmp/EVIL.DAT\" is not relative to its folder"},
        {"payload X.DAT 10 text ..\\..\\EVIL.DAT\n", "line 3: \"..\\..\\EVIL.DAT\" leads out of its folder"},
        {"program X.COM 10 hopto C:\\EVIL.COM\n", "line 3: \"C:\\EVIL.COM\" names a drive"},
        {"archive A.XPD ..\nfile X 1 text\nend\n", "line 3: \"..\" leads out of its folder"},
        {"archive A.XPD .\nfile ../../EVIL 1 text\nend\n", "line 4: \"../../EVIL\" leads out of its folder"},
        {"archive A.XPD .\nfile SUB//X 1 text\nend\n", "line 4: \"SUB//X\" has an empty level"},
        {"archive A.XPD .\nlist /KALDRIX.LST\nend\n", "line 4: \"/KALDRIX.LST\" is not relative to its folder"},
        {"payload X.DAT\x1b[2J 10 text -\n", "line 3: \"X.DAT?[2J\" has a control character"},
    };
    for (const auto& [body, why] : cases) {
        SCOPED_TRACE(body);
        pc::test::TempDir tmp;
        // Manifest, log and OUT share the subfolder "t", so a file that climbed two levels from a
        // disk's folder would land there and show in the listing below.
        fs::path manifest = tmp.path() / "t" / "m.txt";
        fs::create_directories(manifest.parent_path());
        std::ofstream(manifest) << head << body;
        std::string report;
        EXPECT_EQ(run_mkdisks(tmp.path() / "t" / "disks", manifest, &report), 1);
        EXPECT_NE(report.find(why), std::string::npos) << report;
        // The message quotes the name with "?" for the control character; printed raw, it would
        // act on the user's terminal.
        EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
        // Not even OUT may have been made: only the manifest and the log are left.
        EXPECT_EQ(names_in(tmp.path() / "t"), (std::set<std::string>{"m.txt", "mkdisks.log"}));
    }
}

// OUT is new, empty or mkdisks' own: a file of someone else's in it, or a
// link, refuses it in one line with nothing changed; an earlier set's
// disks that this set does not have go.
TEST(MkDisks, DeletesOnlyWhatItWrote) {
    pc::test::TempDir tmp;
    const fs::path out = tmp.path() / "disks";
    // Writes a manifest of the given number of disks, each with one file of its own (D1.DAT,
    // D2.DAT), always to the same path, so each call replaces the manifest before it.
    auto manifest = [&](int disks) {
        std::string text = "seed 1\n";
        for (int d = 1; d <= disks; ++d)
            text += "disk " + std::to_string(d) + " 100000 512\npayload D" + std::to_string(d) + ".DAT 10 text -\n";
        std::ofstream(tmp.path() / "m.txt") << text;
        return tmp.path() / "m.txt";
    };
    std::string report;
    ASSERT_EQ(run_mkdisks(out, manifest(3), &report), 0) << report;
    // The second run finds the three disks of the first: disk3 has to go, and written.txt stays in
    // OUT beside the two disks.
    ASSERT_EQ(run_mkdisks(out, manifest(2), &report), 0) << report;
    EXPECT_EQ(names_in(out), (std::set<std::string>{"disk1", "disk2", "written.txt"}));

    std::ofstream(out / "disk2" / "NOTES.TXT") << "mine";
    // A set of one disk would have to delete disk2, which now holds a file mkdisks did not write.
    // The run must stop before it removes anything, so disk2 is still expected afterwards.
    EXPECT_EQ(run_mkdisks(out, manifest(1), &report), 1);
    EXPECT_EQ(report, "mkdisks: " + (out / "disk2" / "NOTES.TXT").string() +
                          ": not written by mkdisks or mkpackage: give an OUT that is new, empty or theirs\n");
    EXPECT_EQ(names_in(out), (std::set<std::string>{"disk1", "disk2", "written.txt"}));
    EXPECT_EQ(slurp(out / "disk2" / "NOTES.TXT"), "mine");
    // With the foreign file gone, the next refusal can only come from the link.
    fs::remove(out / "disk2" / "NOTES.TXT");

    fs::remove_all(out / "disk1");
    // The real folder had to be removed first, as a link cannot replace it. This one leads to the
    // test's own root, where a run that followed it would leave D1.DAT.
    fs::create_directory_symlink(tmp.path(), out / "disk1");
    EXPECT_EQ(run_mkdisks(out, manifest(2), &report), 1);
    EXPECT_NE(report.find((out / "disk1").string() + ": a link"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(tmp.path() / "D1.DAT")) << "written through the link";
}

}  // namespace
