// The package's manifest as the installer reads it: records found at the
// end of their bytes and checked (mark, version, kind, length, CRC-32),
// bodies parsed whole; and a missing or damaged A:\install.dat, on which
// the installer says why in one line, ends with status 1 and makes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/inst_manifest.h"
#include "install/install.h"
#include "install_fixture.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;
using install_test::InstallMachine;
using namespace pc::test;

namespace {

// Appends the low bytes of n, least significant first: 700 (0x02BC) in two bytes becomes BC 02.
void add_word(std::string& s, uint32_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// A record around body, with the given tail fields.
std::string record(const std::string& body, uint8_t kind = INST_RECORD_INSTALLER,
                   uint8_t version = INST_RECORD_VERSION) {
    // The fields follow the body, so a record is recognised from the end of its bytes. The CRC
    // covers the body alone: a record built with another version or kind still has a matching
    // checksum and must be refused by the check of that field.
    std::string r = body;
    add_word(r, static_cast<uint32_t>(body.size()), 2);
    r += static_cast<char>(version);
    r += static_cast<char>(kind);
    add_word(r, inst_crc32(body.data(), body.size()), 4);
    return r + INST_RECORD_MARK;
}

// Each text ends with a NUL, so an empty text is a lone NUL and still counts as one.
std::string texts(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& t : list) s += t + '\0';
    return s;
}

// A sound installer's body: two disks, the first with one archive, the
// second with none, one directory row (the target itself).
std::string head(uint8_t dirs, uint8_t files, const std::vector<uint8_t>& archives) {
    // The fixed part of a body: the free space needed in KB, the counts of directories and files,
    // the number of disks, then one archive count per disk. The texts that follow carry no counts
    // of their own, so these bytes alone decide how they are shared out.
    std::string s;
    add_word(s, 700, 2);
    s += static_cast<char>(dirs);
    s += static_cast<char>(files);
    s += static_cast<char>(archives.size());
    for (uint8_t a : archives) s += static_cast<char>(a);
    return s;
}
const std::vector<std::string> HEAD_TEXTS = {
    " PEBBLE INSTALL ", "PEBBLE", "C:\\PEBBLE", "Please enter PEBBLE to play.", "", "usage"};
// The texts after the head, in the order the counts consume them: one directory, two files as
// source and destination, disk 1's archive with its destination, then disk 2's probe and prompt.
// Disk 1 has no probe or prompt. The directory is a parameter because the last one has to be
// empty, meaning the target itself.
std::string rows(const std::string& last_dir = "") {
    return texts({last_dir, "A:\\XPAND.com", "XPAND.com", "A:\\tunesys.exe", "tunesys.exe", "A:\\pebble", "",
                  "a:\\more.xpd", "second prompt"});
}
std::string good_body() { return head(1, 2, {1, 0}) + texts(HEAD_TEXTS) + rows(); }

}  // namespace

// 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9.
TEST(InstManifest, Crc32IsTheZipOne) {
    EXPECT_EQ(inst_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(inst_crc32("", 0), 0u);
}

// A record found at the end of its bytes, or why not.
TEST(InstManifest, RecordsAreFoundAtTheEndAndChecked) {
    const std::string body = good_body();
    // The 23 bytes in front show that the search works from the end. They also place offset 30,
    // changed in a case below, at body byte 7, the first character of the title.
    const std::string sound = "program bytes before it" + record(body);
    auto flipped = [](std::string s, size_t at) {
        s[at] = static_cast<char>(s[at] ^ 0x40);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
        uint8_t kind;
        const char* says;  // nullptr: found
    } cases[] = {
        {"a sound record after other bytes", sound, INST_RECORD_INSTALLER, nullptr},
        {"a body byte changed", flipped(sound, 30), INST_RECORD_INSTALLER,
         "holds a damaged manifest: its checksum does not match."},
        {"a CRC byte changed", flipped(sound, sound.size() - 6), INST_RECORD_INSTALLER,
         "holds a damaged manifest: its checksum does not match."},
        {"no mark", flipped(sound, sound.size() - 1), INST_RECORD_INSTALLER, "holds no package manifest."},
        {"a program file alone", "MZ and the rest of a program", INST_RECORD_INSTALLER, "holds no package manifest."},
        {"fewer bytes than a tail", "KXMF", INST_RECORD_INSTALLER, "holds no package manifest."},
        {"another version", record(body, INST_RECORD_INSTALLER, 2), INST_RECORD_INSTALLER,
         "holds a manifest of another version than this program reads."},
        {"the check's record where the installer's belongs", record(body, INST_RECORD_CHECK), INST_RECORD_INSTALLER,
         "holds another program's manifest."},
        {"a body longer than the bytes", record(body).substr(20), INST_RECORD_INSTALLER,
         "holds a manifest longer than this program reads."},
    };
    // In the last case 20 bytes are cut from the front while the tail keeps its length field, so
    // the record claims more body than there is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* found = nullptr;
        uint16_t length = 0;
        const char* why = inst_record_at_end(c.bytes.data(), c.bytes.size(), c.kind, found, length);
        if (c.says == nullptr) {
            ASSERT_EQ(why, nullptr) << why;
            // The pointer and length must mark out the body exactly, without the bytes before it
            // or the tail after it.
            EXPECT_EQ(std::string(found, length), body);
        } else {
            ASSERT_NE(why, nullptr);
            EXPECT_STREQ(why, c.says);
        }
    }
}

// A body is taken whole, or not at all.
TEST(InstManifest, BodiesParseWholeOrAreDamaged) {
    InstManifestTables tables{};
    InstManifest m{};
    const std::string good = good_body();
    ASSERT_EQ(inst_parse_manifest(good.data(), static_cast<uint16_t>(good.size()), tables, m), nullptr);
    EXPECT_STREQ(m.title, " PEBBLE INSTALL ");
    EXPECT_STREQ(m.usage, "usage");
    EXPECT_EQ(m.min_free_kb, 700u);
    EXPECT_EQ(m.directory_count, 1u);
    ASSERT_EQ(m.files.count, 2u);
    EXPECT_STREQ(m.files.texts[3], "tunesys.exe");
    ASSERT_EQ(m.disk_count, 2u);
    EXPECT_EQ(m.disks[0].count, 1u);
    EXPECT_STREQ(m.disks[0].archives[0], "A:\\pebble");
    EXPECT_EQ(m.disks[0].probe, nullptr);
    EXPECT_EQ(m.disks[1].count, 0u);
    EXPECT_STREQ(m.disks[1].probe, "a:\\more.xpd");
    EXPECT_STREQ(m.disks[1].prompt, "second prompt");
    // Two files and one archive make three steps; the directory is not counted.
    EXPECT_EQ(m.steps, 3u);

    // Counts at the top of their byte range, to ask for far more texts than the tables hold.
    std::string many_texts = head(255, 255, {255, 255});
    const struct {
        const char* what;
        std::string body;
    } damaged[] = {
        {"empty", ""},
        {"the last text without its NUL", good.substr(0, good.size() - 1)},
        {"a text more than the counts give", good + texts({"extra"})},
        {"a disk more than the texts hold", head(1, 2, {1, 0, 0}) + texts(HEAD_TEXTS) + rows()},
        {"no disk", head(1, 2, {}) + texts(HEAD_TEXTS) + rows()},
        {"more disks than the installer takes", head(1, 2, std::vector<uint8_t>(17, 0)) + texts(HEAD_TEXTS)},
        {"more texts than the installer takes", many_texts + std::string(4000, '\0')},
        {"directories that do not end with the target", head(1, 2, {1, 0}) + texts(HEAD_TEXTS) + rows("\\vexa")},
        {"no directory row", head(0, 2, {1, 0}) + texts(HEAD_TEXTS) + rows().substr(1)},
    };
    // Each damaged body breaks one rule. In the last one the directory's NUL is removed along with
    // its count, so the texts still agree with the counts and the zero directory count is what
    // gets it refused.
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        InstManifest before{};
        // The name is set beforehand to show that a refused body leaves the caller's manifest as
        // it was, with no fields half filled in.
        before.name = "untouched";
        const char* why = inst_parse_manifest(c.body.data(), static_cast<uint16_t>(c.body.size()), tables, before);
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, "holds a damaged manifest.");
        EXPECT_STREQ(before.name, "untouched");
    }

    InstCheckManifest check{};
    const std::string check_body = texts({"PEBBLE", "PEBCHK", "PEBBLE.LST"});
    ASSERT_EQ(inst_parse_check_manifest(check_body.data(), static_cast<uint16_t>(check_body.size()), check), nullptr);
    EXPECT_STREQ(check.list, "PEBBLE.LST");
    // Two texts, four texts, and three of which the last has no NUL. The length 5 is given because
    // a string built from the bare literal would end at its first NUL.
    for (const std::string& bad : {texts({"PEBBLE", "PEBCHK"}), texts({"A", "B", "C", "D"}), std::string("A\0B\0C", 5)})
        EXPECT_NE(inst_parse_check_manifest(bad.data(), static_cast<uint16_t>(bad.size()), check), nullptr);
}

class DamagedManifest : public InstallMachine {};

// Whatever is wrong with disk 1's manifest, the installer says it in one
// line, ends with status 1 and makes nothing: no directory, no file, no
// CONFIG.SYS rewrite, not even its screen.
TEST_F(DamagedManifest, OneLineStatusOneAndNothingMade) {
    use_disk_copies();
    const std::string sound = pc::test::slurp(disk1() / INST_MANIFEST);
    // Makes sure that byte 20, changed below, exists and lies well before the end of the file.
    ASSERT_GT(sound.size(), 40u);
    std::string flipped = sound;
    flipped[20] = static_cast<char>(flipped[20] ^ 1);
    const struct {
        const char* what;
        bool present;
        std::string bytes;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"missing", false, "", {}, "cannot be read."},
        {"missing, and the usage asked for", false, "", {"/?"}, "cannot be read."},
        {"cut short", true, sound.substr(0, sound.size() - 1), {}, "holds no package manifest."},
        {"a byte changed", true, flipped, {}, "holds a damaged manifest: its checksum does not match."},
        {"a byte before it", true, "x" + sound, {}, "holds a damaged manifest."},
        {"the check's record",
         true,
         record(texts({"KALDRIX", "KALDRIX", "KALDRIX.LST"}), INST_RECORD_CHECK),
         {},
         "holds another program's manifest."},
        {"longer than the installer reads",
         true,
         std::string(5000, 'x') + sound,
         {},
         "holds a manifest longer than this program reads."},
        {"empty", true, "", {}, "holds no package manifest."},
    };
    // The usage case fails like the others because install_main loads the manifest before it looks
    // at the command tail. The byte put before a sound record leaves its checksum right, yet the
    // file is refused: here the record has to be the whole file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This local does not hide the namespace in pc::test:: below, since a name before :: is
        // looked up among namespaces and types only.
        Pc& pc = fresh();
        use_disk_copies();
        const fs::path file = disk1() / INST_MANIFEST;
        fs::remove(file);
        if (c.present) pc::test::put_file(file, c.bytes);
        // FILES=10 is under the 20 the installer wants, so a run that got as far as the CONFIG.SYS
        // check would change this file.
        pc.write_file("C:\\CONFIG.SYS", "FILES=10\r\n");
        const std::vector<std::string> before = files_below(pc.drive_dir('C'));
        // With no keys scripted, a run that waits for one shows up as keys_ran_out.
        pc.script({});
        RunResult r = pc.run_main(install_main, c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(r.keys_ran_out);
        EXPECT_FALSE(r.rebooted);
        EXPECT_EQ(pc.out(),
                  std::string("Cannot install: A:\\install.dat (the package's manifest on disk 1) ") + c.says + "\r\n");
        EXPECT_EQ(files_below(pc.drive_dir('C')), before);
        EXPECT_EQ(pc.read_file("C:\\CONFIG.SYS"), "FILES=10\r\n");
        EXPECT_EQ(pc.row_text(1), std::string(80, ' ')) << "the installer painted its screen";
    }
}
