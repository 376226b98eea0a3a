// The extractor, started from its program file: the demo archives of both
// disks, damaged and hostile archives, and a disk that fills up.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/dos.h"
#include "tools/kit/tool_path.h"
#include "platform/host/testing/host_files.h"
#include "tool_machine.h"

namespace fs = std::filesystem;

namespace {

using pc::test::slurp;

// The host folder form of a relative DOS path: DOS makes names in upper case.
std::string host_form(std::string dos_path) {
    // toupper is undefined for negative values, so a char goes through unsigned char first.
    // "vexa\anim" becomes "VEXA/ANIM".
    for (char& c : dos_path) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return dos_path;
}

// A ZIP archive made here, for names and methods the demo set never has; a
// name that ends in '/' is a directory entry.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& members, bool stored) {
    std::string out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, stored ? "zip:compression=store" : "zip:compression=deflate");
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open2(
        a, &out, nullptr,
        [](struct archive*, void* o, const void* data, size_t size) -> la_ssize_t {
            static_cast<std::string*>(o)->append(static_cast<const char*>(data), size);
            return static_cast<la_ssize_t>(size);
        },
        nullptr, nullptr);
    for (const auto& [name, bytes] : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, !name.empty() && name.back() == '/' ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, e);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

uint32_t crc_of(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A stored member's local header, its sizes as given (those of data unless told).
std::string local_header(const std::string& name, const std::string& data, uint32_t size) {
    return std::string("PK\x03\x04", 4) + le16(20) + le16(0) + le16(0) + le32(0) + le32(crc_of(data)) + le32(size) +
           le32(size) + le16(static_cast<uint32_t>(name.size())) + le16(0) + name;
}

// A ZIP archive laid out by hand: the bytes of its members as the test puts
// them (so that members may share bytes), then the central directory that
// names each member with its data, size and local header's offset.
struct HandEntry {
    std::string name;
    std::string data;
    uint32_t size;
    uint32_t offset;
};
std::string by_hand(const std::string& members, const std::vector<HandEntry>& entries) {
    std::string cd;
    for (const HandEntry& e : entries)
        cd += std::string("PK\x01\x02", 4) + le16(20) + le16(20) + le16(0) + le16(0) + le32(0) + le32(crc_of(e.data)) +
              le32(e.size) + le32(e.size) + le16(static_cast<uint32_t>(e.name.size())) + le16(0) + le16(0) + le16(0) +
              le16(0) + le32(0) + le32(e.offset) + e.name;
    const auto count = static_cast<uint32_t>(entries.size());
    return members + cd + std::string("PK\x05\x06", 4) + le16(0) + le16(0) + le16(count) + le16(count) +
           le32(static_cast<uint32_t>(cd.size())) + le32(static_cast<uint32_t>(members.size())) + le16(0);
}

class Xpand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The installer runs its copy of the extractor in the target
        // directory; so do these tests, whichever disk is in the drive.
        m_.pc.write_file("C:\\XPAND.COM", slurp(demo_disks().dir / "disk1" / "XPAND.com"));
        fs::create_directories(m_.pc.drive_dir('C') / "GAME");
        m_.go_to("C:\\GAME");
    }
    int xpand(const std::vector<std::string>& args) {
        m_.pc.clear_out();
        return m_.spawn("C:\\XPAND.COM", args);
    }
    fs::path game() { return m_.pc.drive_dir('C') / "GAME"; }

    // Every member of archive (a file of the manifest) is below dest_host
    // with the size and CRC-32 of the list of installed files.
    void expect_members(const MkdDiskFile& archive, const fs::path& dest_host) {
        for (const MkdMember& member : archive.members) {
            if (member.is_list) continue;
            const ToolListEntry* e = demo_disks().installed(tool_join(archive.dest, member.path));
            ASSERT_NE(e, nullptr) << member.path;
            HostSum sum = host_sum(dest_host / host_form(member.path));
            EXPECT_TRUE(sum.exists) << archive.name << ": " << member.path;
            EXPECT_EQ(sum.size, e->size) << member.path;
            EXPECT_EQ(sum.crc, e->crc) << member.path;
        }
    }
    ToolMachine m_;
};

TEST_F(Xpand, UnpacksEveryDemoArchiveIntoTheDestinationOrTheCurrentDirectory) {
    for (const MkdDisk& disk : demo_disks().manifest.disks) {
        for (const MkdDiskFile& f : disk.files) {
            if (f.type != MkdDiskFile::Type::archive) continue;
            SCOPED_TRACE(f.name);
            std::string archive = "A:\\" + f.name.substr(0, f.name.size() - 4);
            std::string dest = f.dest.empty() ? "." : f.dest;

            // With a destination, relative to the current directory.
            m_.go_to("C:\\GAME");
            EXPECT_EQ(xpand({"-r", archive, "GIVEN\\" + dest}), 0) << m_.pc.out();
            EXPECT_EQ(m_.pc.out(), "");
            expect_members(f, game() / "GIVEN" / host_form(dest));

            // Without one: into the current directory.
            fs::create_directories(game() / "HERE" / host_form(dest));
            m_.go_to("C:\\GAME\\HERE\\" + dest);
            EXPECT_EQ(xpand({"-r", archive}), 0) << m_.pc.out();
            expect_members(f, game() / "HERE" / host_form(dest));
        }
        m_.pc.swap_disk('A');
    }
    // Nothing but the archives' files: no temporary file left anywhere.
    for (const std::string& file : ToolMachine::files_below(game()))
        EXPECT_EQ(file.find(".TMP"), std::string::npos) << file;
}

TEST_F(Xpand, ReplacesExistingFilesAndMakesMissingDirectories) {
    fs::create_directories(game() / "VEXA" / "ANIM");
    std::ofstream(game() / "VEXA" / "ANIM" / "INTRO.ANM") << "an older, shorter file";
    m_.pc.swap_disk('A');
    EXPECT_EQ(xpand({"-r", "A:\\vexa_g", "C:\\GAME\\VEXA"}), 0) << m_.pc.out();
    const MkdDiskFile* vexa_g = nullptr;
    for (const MkdDiskFile& f : demo_disks().manifest.disks[1].files)
        if (f.name == "vexa_g.xpd") vexa_g = &f;
    ASSERT_NE(vexa_g, nullptr);
    expect_members(*vexa_g, game() / "VEXA");

    // Stored (not deflated) members are fine too.
    m_.pc.write_file("C:\\STORED.XPD", zip_of({{"DOCS/READ.ME", "stored, not deflated"}, {"TOP.TXT", "top"}}, true));
    EXPECT_EQ(xpand({"-r", "C:\\STORED"}), 0) << m_.pc.out();
    EXPECT_EQ(slurp(game() / "DOCS" / "READ.ME"), "stored, not deflated");
    EXPECT_EQ(slurp(game() / "TOP.TXT"), "top");

    // A destination several levels below anything that exists.
    EXPECT_EQ(xpand({"-r", "A:\\sorni", "C:\\NEW\\DEEP\\PLACE"}), 0) << m_.pc.out();
    EXPECT_TRUE(fs::is_regular_file(m_.pc.drive_dir('C') / "NEW" / "DEEP" / "PLACE" / "SORNI.DAT"));
}

// An archive whose second entry is named name: a sound entry comes first, so
// that an extractor that wrote as it went would have written it.
std::string after_a_good_one(const std::string& name) { return zip_of({{"GOOD.TXT", "g"}, {name, "evil"}}, false); }

TEST_F(Xpand, RefusesBadArchivesAndWritesNothing) {
    std::string vexa = slurp(demo_disks().dir / "disk1" / "vexa.xpd");
    std::string stored = zip_of({{"FIRST.TXT", "first file, intact"}, {"SECOND.TXT", std::string(4000, 'k')}}, true);
    std::string bad_crc = stored;
    bad_crc[bad_crc.find("kkkk") + 100] = 'X';  // stored data changed, its CRC-32 not
    std::string flipped = vexa;
    flipped[vexa.size() / 2] = static_cast<char>(flipped[vexa.size() / 2] ^ 0x55);
    // The local header names another file than the central directory.
    std::string other_local = stored;
    other_local.replace(other_local.find("SECOND.TXT"), 10, "CONFIG.SYS");
    // Data that inflates to more than the directory's size for it.
    std::string longer = zip_of({{"A.TXT", std::string(3000, 'a')}}, false);
    {
        // Uncompressed size: 100, in the central directory and (unless a
        // data descriptor follows the data) in the local header.
        size_t cd = longer.rfind(std::string("PK\x01\x02", 4));
        ASSERT_NE(cd, std::string::npos);
        ASSERT_EQ(longer.rfind(std::string("PK\x03\x04", 4), cd), 0u);
        for (size_t at : {cd + 24, size_t{22}}) {
            if (longer.compare(at, 4, std::string(4, '\0')) == 0) continue;
            longer[at] = 100;
            longer[at + 1] = 0;
        }
    }

    // One stored member's data holding the local header and data of the
    // next, as archives that unpack one piece of data many times over are
    // laid out; and a member whose data runs into the central directory.
    const std::string inner = local_header("B.TXT", "payload", 7) + "payload";
    const std::string sharing =
        by_hand(local_header("A.TXT", inner, static_cast<uint32_t>(inner.size())) + inner,
                {{"A.TXT", inner, static_cast<uint32_t>(inner.size()), 0}, {"B.TXT", "payload", 7, 35}});
    const std::string into_cd = by_hand(local_header("A.TXT", "short", 60) + "short", {{"A.TXT", "short", 60, 0}});

    const struct {
        const char* situation;
        std::string bytes;  // of C:\BAD.XPD; empty: no such file
        const char* says;
    } cases[] = {
        {"entries sharing their data", sharing, "damaged archive: entries whose data overlap"},
        {"data into the central directory", into_cd, "damaged entry A.TXT: its data overlaps the central directory"},
        {"the extractor's own record", after_a_good_one("SUB/xpdtemps.tmp"),
         "refused entry name \"SUB/xpdtemps.tmp\": the extractor's own file name"},
        {"missing archive", "", "cannot read C:\\BAD.xpd"},
        {"not an archive", "plain text, not a ZIP archive", "damaged archive"},
        {"truncated archive", vexa.substr(0, vexa.size() / 2), "damaged archive"},
        {"corrupt deflate data", flipped, "damaged entry"},
        {"CRC-32 mismatch", bad_crc, "CRC"},
        {"local header disagrees", other_local, "damaged entry SECOND.TXT: local header disagrees"},
        {"more data than its size", longer, "damaged entry A.TXT: more data than the directory says"},
        // Names that leave the destination, or that DOS would resolve
        // upward, cut, pad or turn into a device.
        {"climbs with ..", after_a_good_one("../EVIL.TXT"), "refused entry name \"../EVIL.TXT\""},
        {"climbs deeper", zip_of({{"SUB/../../EVIL.TXT", "e"}}, false), "refused entry name"},
        {"three dots", after_a_good_one(".../CONFIG.SYS"), "refused entry name \".../CONFIG.SYS\""},
        {"four dots", after_a_good_one("..../AUTOEXEC.BAT"), "refused entry name \"..../AUTOEXEC.BAT\""},
        {"dots below a folder", after_a_good_one("SUB/.../.../CONFIG.SYS"), "refused entry name"},
        {"dots and a blank", after_a_good_one(".. /CONFIG.SYS"), "refused entry name \".. /CONFIG.SYS\""},
        {"a blank and dots", after_a_good_one(" ../CONFIG.SYS"), "refused entry name \" ../CONFIG.SYS\""},
        {"dot blank dot", after_a_good_one(". ./CONFIG.SYS"), "refused entry name \". ./CONFIG.SYS\""},
        {"absolute name", after_a_good_one("/EVIL.TXT"), "refused entry name \"/EVIL.TXT\""},
        {"backslash root", after_a_good_one("\\CONFIG.SYS"), "refused entry name \"\\CONFIG.SYS\""},
        {"drive letter", zip_of({{"C:EVIL.TXT", "e"}}, false), "refused entry name \"C:EVIL.TXT\""},
        {"drive and root", after_a_good_one("C:/CONFIG.SYS"), "refused entry name \"C:/CONFIG.SYS\""},
        {"device", after_a_good_one("CON"), "refused entry name \"CON\": a DOS device"},
        {"device with an extension", after_a_good_one("SUB/nul.txt"), "a DOS device"},
        {"clock device", after_a_good_one("CLOCK$.DAT"), "a DOS device"},
        {"long names DOS would cut to one", zip_of({{"LEVELDATA1.MAP", "one"}, {"LEVELDATA2.MAP", "two"}}, false),
         "refused entry name \"LEVELDATA1.MAP\": not a DOS name"},
        {"blank padding", after_a_good_one("GOOD .TXT"), "not a DOS name"},
        {"line end in a name", zip_of({{std::string("TWO\r\nLINES.TXT"), "e"}}, false), "TWO??LINES.TXT"},
        // Two entries for one file.
        {"same name in another case", zip_of({{"a.dat", "one"}, {"A.DAT", "two"}}, false),
         "refused entry name \"a.dat\": names the same file as another entry"},
        {"same path, other separators", zip_of({{"SUB/X.DAT", "one"}, {"sub\\x.dat", "two"}}, false),
         "names the same file"},
        {"a file and a directory", zip_of({{"DATA/", ""}, {"data", "a file"}}, false), "names the same file"},
        {"an entry below a file", zip_of({{"DATA", "a file"}, {"DATA/X.TXT", "x"}}, false),
         "refused entry name \"DATA/X.TXT\": below a file of the archive"},
    };
    const std::string config = "DEVICE=HIMEM.SYS\r\n";
    m_.pc.write_file("C:\\CONFIG.SYS", config);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        fs::remove(m_.pc.drive_dir('C') / "BAD.XPD");
        if (!c.bytes.empty()) m_.pc.write_file("C:\\BAD.XPD", c.bytes);
        EXPECT_EQ(xpand({"-r", "C:\\BAD", "C:\\GAME\\DEST"}), 1);
        std::string out = m_.pc.out();
        EXPECT_EQ(out.rfind("xpand: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        EXPECT_EQ(ToolMachine::files_below(game()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(game() / "DEST")) << "a directory was made";
        std::vector<std::string> on_c = {"CONFIG.SYS", "XPAND.COM"};
        if (!c.bytes.empty()) on_c.insert(on_c.begin(), "BAD.XPD");
        EXPECT_EQ(ToolMachine::files_below(m_.pc.drive_dir('C')), on_c) << "nothing outside the destination either";
        EXPECT_EQ(slurp(m_.pc.drive_dir('C') / "CONFIG.SYS"), config);
    }
}

TEST_F(Xpand, TakesDirectoriesTwiceAndArchivesWithoutEntries) {
    // The same directory named twice, in two cases, is one directory.
    m_.pc.write_file("C:\\DIRS.XPD", zip_of({{"SUB/", ""}, {"sub/", ""}, {"SUB/IN.TXT", "in"}, {"EMPTY/", ""}}, false));
    EXPECT_EQ(xpand({"-r", "C:\\DIRS", "OUT"}), 0) << m_.pc.out();
    EXPECT_EQ(slurp(game() / "OUT" / "SUB" / "IN.TXT"), "in");
    EXPECT_TRUE(fs::is_directory(game() / "OUT" / "EMPTY"));

    // Only the end record: a sound archive with nothing in it.
    m_.pc.write_file("C:\\NONE.XPD", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_EQ(xpand({"-r", "C:\\NONE", "NONE"}), 0) << m_.pc.out();
    EXPECT_EQ(m_.pc.out(), "");
    EXPECT_EQ(ToolMachine::files_below(game() / "NONE"), std::vector<std::string>{});
}

TEST_F(Xpand, StreamsEntriesTooBigToInflateWhole) {
    // Past the size the host inflates in one piece, with a small file beside
    // it that is inflated whole.
    std::string big(33u << 20, '\0');
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
    m_.pc.write_file("C:\\BIG.XPD", zip_of({{"BIG.DAT", big}, {"SMALL.TXT", "small"}}, false));
    EXPECT_EQ(xpand({"-r", "C:\\BIG"}), 0) << m_.pc.out();
    EXPECT_TRUE(slurp(game() / "BIG.DAT") == big) << "BIG.DAT differs";
    EXPECT_EQ(slurp(game() / "SMALL.TXT"), "small");
}

TEST_F(Xpand, FindsTheEndRecordBehindAnArchiveComment) {
    // The end record is searched backwards through a 1 KB window: comments
    // of every length around the window's edges, up to the longest, one
    // with a false end record in it.
    const std::string plain = zip_of({{"A.TXT", "with a comment"}}, false);
    ASSERT_EQ(plain.compare(plain.size() - 22, 4, "PK\x05\x06"), 0);
    std::string fake = std::string("PK\x05\x06", 4) + std::string(40, 'f');
    for (const std::string& comment :
         {std::string(), std::string(1000, 'c'), std::string(1002, 'c'), std::string(1003, 'c'), std::string(3000, 'c'),
          fake + std::string(2000, 'c'), std::string(65535, 'c')}) {
        SCOPED_TRACE(comment.size());
        std::string archive = plain;
        archive[archive.size() - 2] = static_cast<char>(comment.size() & 0xFF);
        archive[archive.size() - 1] = static_cast<char>(comment.size() >> 8);
        m_.pc.write_file("C:\\NOTE.XPD", archive + comment);
        fs::remove_all(game() / "OUT");
        EXPECT_EQ(xpand({"-r", "C:\\NOTE", "OUT"}), 0) << m_.pc.out();
        EXPECT_EQ(slurp(game() / "OUT" / "A.TXT"), "with a comment");
    }
    // A comment longer than its record says is no end record.
    std::string longer = plain + "trailing bytes";
    m_.pc.write_file("C:\\NOTE.XPD", longer);
    EXPECT_EQ(xpand({"-r", "C:\\NOTE", "OUT2"}), 1);
    EXPECT_NE(m_.pc.out().find("damaged archive: no end of central directory"), std::string::npos) << m_.pc.out();
}

TEST_F(Xpand, ArchivesPast2GBAreRefusedWithoutReadingThem) {
    // A sparse 3 GB file: DOS sizes are 32-bit, and nothing of it is loaded.
    m_.pc.write_file("C:\\HUGE.XPD", "");
    fs::resize_file(m_.pc.drive_dir('C') / "HUGE.XPD", 3ull << 30);
    EXPECT_EQ(xpand({"-r", "C:\\HUGE"}), 1);
    EXPECT_EQ(m_.pc.out(), "xpand: C:\\HUGE.xpd: damaged archive: cannot find its size (larger than 2 GB?)\r\n");
    EXPECT_EQ(ToolMachine::files_below(game()), std::vector<std::string>{});
}

TEST_F(Xpand, ADirectoryThatCannotBeMadeIsAFailure) {
    // A file stands where the archive's directory goes, for a directory
    // entry and for a file's directory: nothing of the archive is put in
    // place, and no temporary stays.
    for (const auto& members : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"A.TXT", "a"}, {"SUB/", ""}}, {{"A.TXT", "a"}, {"SUB/B.TXT", "b"}}}) {
        SCOPED_TRACE(members[1].first);
        fs::remove_all(game());
        fs::create_directories(game());
        std::ofstream(game() / "SUB") << "a file, not a directory";
        m_.pc.write_file("C:\\DIRS.XPD", zip_of(members, false));
        EXPECT_EQ(xpand({"-r", "C:\\DIRS"}), 1);
        EXPECT_NE(m_.pc.out().find("xpand: C:\\DIRS.xpd: cannot create SUB (a directory)"), std::string::npos)
            << m_.pc.out();
        EXPECT_EQ(ToolMachine::files_below(game()), std::vector<std::string>{"SUB"});
    }
}

TEST_F(Xpand, FullDiskLeavesOnlyWholeFiles) {
    m_.pc.fill_disk_after('C', 700000);
    EXPECT_EQ(xpand({"-r", "A:\\vexa", "VEXA"}), 1);
    EXPECT_NE(m_.pc.out().find("xpand: A:\\vexa.xpd: disk full or write error on VEXA\\"), std::string::npos)
        << m_.pc.out();
    std::vector<std::string> left = ToolMachine::files_below(game() / "VEXA");
    EXPECT_LT(left.size(), 4u) << "the disk filled before the last file";
    for (const std::string& file : left) {
        SCOPED_TRACE(file);
        const ToolListEntry* e = demo_disks().installed("vexa\\" + file);
        ASSERT_NE(e, nullptr) << "a temporary file was left behind";
        HostSum sum = host_sum(game() / "VEXA" / file);
        EXPECT_EQ(sum.size, e->size);
        EXPECT_EQ(sum.crc, e->crc);
    }
}

TEST_F(Xpand, AFileInTheWayThatCannotBeReplacedIsNamedAndNothingIsReplaced) {
    // What stands at the second member's place: a read-only file, a
    // directory. The first member's older file stays as it was.
    const struct {
        const char* situation;
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {"a read-only file",
         [](const fs::path& b) {
             std::ofstream(b) << "kept";
             fs::permissions(b, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "xpand: C:\\TWO.xpd: cannot replace C:\\GAME\\B.TXT: it is read-only\r\n"},
        {"a directory",
         [](const fs::path& b) {
             fs::create_directories(b);
             std::ofstream(b / "IN.TXT") << "kept";
         },
         "xpand: C:\\TWO.xpd: cannot replace C:\\GAME\\B.TXT: a directory has its name\r\n"},
    };
    m_.pc.write_file("C:\\TWO.XPD", zip_of({{"A.TXT", "new a"}, {"B.TXT", "new b"}, {"C/D.TXT", "d"}}, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        fs::remove_all(game());
        fs::create_directories(game());
        std::ofstream(game() / "A.TXT") << "old a";
        c.make(game() / "B.TXT");
        const std::vector<std::string> before = ToolMachine::files_below(game());
        EXPECT_EQ(xpand({"-r", "C:\\TWO", "C:\\GAME"}), 1);
        EXPECT_EQ(m_.pc.out(), c.says);
        EXPECT_EQ(slurp(game() / "A.TXT"), "old a");
        EXPECT_EQ(ToolMachine::files_below(game()), before) << "a file, a temporary or the record was left";
        EXPECT_FALSE(fs::exists(game() / "C")) << "a directory was made";
        fs::permissions(game() / "B.TXT", fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(Xpand, ARunCutShortAnywhereLeavesNothingOfItsOwnAfterTheNextRun) {
    // The destination does not exist yet, so the temporaries go into
    // C:\GAME, where a file of the user's has a temporary's name; the
    // archive has a file of that form of its own.
    m_.pc.write_file("C:\\CUT.XPD", zip_of({{"A.TXT", std::string(3000, 'a')},
                                            {"SUB/B.TXT", "b"},
                                            {"XPD00002.TMP", "the archive's own"},
                                            {"C.TXT", "c"}},
                                           false));
    auto fresh = [&] {
        fs::remove_all(game());
        fs::create_directories(game());
        std::ofstream(game() / "XPD00000.TMP") << "the user's";
    };
    fresh();
    const uint64_t start = m_.pc.io_count();
    ASSERT_EQ(xpand({"-r", "C:\\CUT", "C:\\GAME\\NEW"}), 0) << m_.pc.out();
    const uint64_t whole_run = m_.pc.io_count() - start;
    const std::map<std::string, std::string> whole = pc::test::tree_below(game());
    ASSERT_EQ(whole.size(), 7u);  // five files and the folders NEW and NEW/SUB

    int left_behind = 0;  // cuts after which the cut run had left files of its own
    for (uint64_t n = 1; n < whole_run; ++n) {
        SCOPED_TRACE("cut after I/O operation " + std::to_string(n) + " of " + std::to_string(whole_run));
        fresh();
        m_.pc.cut_power_after(n);
        const pc::test::RunResult cut = m_.pc.run([&] {
            const char* argv[] = {"-r", "C:\\CUT", "C:\\GAME\\NEW", nullptr};
            dos_spawn("C:\\XPAND.COM", argv);
        });
        m_.pc.clear_faults();
        ASSERT_TRUE(cut.power_cut);
        for (const std::string& f : ToolMachine::files_below(game()))
            if (f.find("XPD") != std::string::npos && f != "XPD00000.TMP" && f != "NEW/XPD00002.TMP") {
                ++left_behind;
                break;
            }
        EXPECT_EQ(xpand({"-r", "C:\\CUT", "C:\\GAME\\NEW"}), 0) << m_.pc.out();
        EXPECT_EQ(pc::test::tree_below(game()), whole);
    }
    EXPECT_GT(left_behind, 0) << "no cut left a temporary: the sweep proves nothing";
    RecordProperty("power_cuts", static_cast<int>(whole_run - 1));
    RecordProperty("cuts_leaving_files_of_its_own", left_behind);
    std::printf("extractor: %d power cuts, %d left files of its own\n", static_cast<int>(whole_run - 1), left_behind);
}

TEST_F(Xpand, FilesThatAreNotItsOwnStayWhateverTheirNames) {
    // A whole record in the extractor's form names temporaries 0, 1 and 2:
    // the files of those names are its own, but for a read-only one, which
    // no temporary is. A file of the record's name that is not a record,
    // and not marked, stays, and so does one of a temporary's name that no
    // record names.
    std::string record = std::string("XPDTEMP\x1A", 8) + le16(3) + le16(0) + le16(1) + le16(2);
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    m_.pc.write_file("C:\\ONE.XPD", zip_of({{"A.TXT", "a"}}, false));

    m_.pc.write_file("C:\\GAME\\XPDTEMPS.TMP", record);
    fs::permissions(game() / "XPDTEMPS.TMP", read_only);
    for (const char* name : {"XPD00000.TMP", "XPD00001.TMP", "XPD00002.TMP"})
        m_.pc.write_file(std::string("C:\\GAME\\") + name, "left");
    fs::permissions(game() / "XPD00002.TMP", read_only);
    EXPECT_EQ(xpand({"-r", "C:\\ONE", "C:\\GAME"}), 0) << m_.pc.out();
    EXPECT_EQ(ToolMachine::files_below(game()), (std::vector<std::string>{"A.TXT", "XPD00002.TMP"}));

    fs::remove_all(game());
    fs::create_directories(game());
    m_.pc.write_file("C:\\GAME\\XPDTEMPS.TMP", "the user's notes");
    m_.pc.write_file("C:\\GAME\\XPD00000.TMP", "the user's");
    EXPECT_EQ(xpand({"-r", "C:\\ONE", "C:\\GAME"}), 0) << m_.pc.out();
    EXPECT_EQ(pc::test::tree_below(game()),
              (std::map<std::string, std::string>{
                  {"A.TXT", "a"}, {"XPD00000.TMP", "the user's"}, {"XPDTEMPS.TMP", "the user's notes"}}));
}

TEST_F(Xpand, ARunCutShortLeavesNoBlockForTheNextRunToFree) {
    // A run the power cut short does not clean up after itself (the machine
    // takes back its DOS memory blocks); the next run must not free blocks
    // by that run's segments, which another program may hold by then.
    m_.pc.write_file("C:\\TWO.XPD", zip_of({{"A.TXT", "a"}, {"B.TXT", "b"}}, false));
    const uint64_t start = m_.pc.io_count();
    ASSERT_EQ(xpand({"-r", "C:\\TWO", "WHOLE"}), 0) << m_.pc.out();
    const uint64_t whole_run = m_.pc.io_count() - start;
    m_.pc.cut_power_after(whole_run - 2);  // while its files are put in place: its blocks are held
    const pc::test::RunResult cut = m_.pc.run([&] {
        const char* argv[] = {"-r", "C:\\TWO", "CUT", nullptr};
        dos_spawn("C:\\XPAND.COM", argv);
    });
    ASSERT_TRUE(cut.power_cut);
    m_.pc.clear_faults();

    // A caller that holds every low paragraph, where the cut run's blocks
    // were, runs the extractor on an archive with no entries (it then takes
    // no blocks of its own).
    m_.pc.write_file("C:\\NONE.XPD", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    int status = -1;
    int lost = 0;
    m_.pc.run([&] {
        std::vector<uint16_t> held;
        for (int i = 0; i < 0x1800; ++i) held.push_back(dos_allocmem(1));
        const char* argv[] = {"-r", "C:\\NONE", "NONE", nullptr};
        status = dos_spawn("C:\\XPAND.COM", argv);
        for (uint16_t segment : held) lost += dos_freemem(segment) != 0;
    });
    EXPECT_EQ(status, 0) << m_.pc.out();
    EXPECT_EQ(lost, 0) << "the extractor freed blocks of its caller";
}

TEST_F(Xpand, SwitchesOtherThanRecursiveGetTheUsageLine) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"-r"}, {"A:\\vexa"}, {"-x", "A:\\vexa"}, {"-r", "A:\\vexa", "D1", "D2"}}) {
        EXPECT_EQ(xpand(args), 2);
        EXPECT_EQ(m_.pc.out(), "xpand: usage: xpand -r ARCHIVE [DESTINATION]\r\n");
    }
    // Asked for it: the usage, status 0, and nothing done.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/?"}, {"--help"}, {"/?", "-r", "A:\\vexa"}}) {
        EXPECT_EQ(xpand(args), 0);
        EXPECT_EQ(m_.pc.out().rfind("usage: xpand -r ARCHIVE [DESTINATION]\r\n", 0), 0u) << m_.pc.out();
    }
    EXPECT_EQ(ToolMachine::files_below(game()), std::vector<std::string>{});
}

}  // namespace
