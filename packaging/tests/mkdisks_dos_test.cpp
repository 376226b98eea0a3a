// mkdisks --dos: the DOS build's programs on the disks as they are, the rest
// of the set as the host set has it, the floppy images holding the same
// files, the same bytes on every run; refused program folders, disks that
// no floppy holds and names that DOS cannot hold.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/formats/dos_path_text.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

using pc::test::slurp;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command with both of its streams sent to log and returns its exit status, or -1
// when it did not exit normally. The output is read back from log, so a caller that wants it must
// name a real file: the default /dev/null reads as empty. The redirection is appended to the text,
// so it applies to the last command in it.
int run(const std::string& command, std::string* output = nullptr, const fs::path& log = "/dev/null") {
    int status = std::system((command + " >" + quoted(log) + " 2>&1").c_str());
    if (output != nullptr) *output = slurp(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string hex_crc(const std::string& bytes) {
    // The inner call with Z_NULL yields zlib's starting value, which the outer call then runs over
    // the bytes.
    uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char text[16];
    // Zero padded to eight upper case digits, because the test searches the list for this text
    // exactly.
    std::snprintf(text, sizeof text, "%08lX", crc);
    return text;
}

// Stand-ins for the DOS build's programs: MZ heads of distinct sizes.
std::map<std::string, std::string> fake_dos_bin(const fs::path& dir) {
    fs::create_directories(dir);
    std::map<std::string, std::string> files;
    size_t size = 3000;
    for (const char* name : {"HOPTO.COM", "XPAND.COM", "KALDRIX.EXE", "TUNESYS.EXE", "INSTALL.EXE"}) {
        // The fill letter comes from the count of files made so far, so contents differ as well as
        // sizes: HOPTO.COM is 3002 bytes filled with "a", XPAND.COM 4113 with "b", up to
        // INSTALL.EXE with 7446 and "e". A program put under another's name therefore shows up in
        // a comparison.
        std::string bytes = "MZ" + std::string(size, static_cast<char>('a' + files.size()));
        pc::test::put_file(dir / name, bytes);
        files[name] = bytes;
        size += 1111;
    }
    return files;
}

class MkdisksDos : public ::testing::Test {
  protected:
    // Declared first because bin_ and programs_ are initialised from it, in the order of
    // declaration. Each test gets a fresh fixture and so its own folder and programs.
    pc::test::TempDir tmp_;
    fs::path bin_ = tmp_.path() / "bin";
    std::map<std::string, std::string> programs_ = fake_dos_bin(bin_);

    // The log lies beside the output folders and not in them, and each call overwrites it.
    int mkdisks(const std::string& args, std::string* output = nullptr) {
        return run(std::string(MKDISKS_BIN) + " " + args, output, tmp_.path() / "log");
    }
};

// Builds the set twice without naming a manifest, once with the DOS programs and once with the
// host ones, and compares the two folders. Only the five programs and the archive with the list
// may differ.
TEST_F(MkdisksDos, CarriesTheDosProgramsAsBuiltAndTheRestAsTheHostSet) {
    fs::path dos = tmp_.path() / "dos", host = tmp_.path() / "host";
    ASSERT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(dos)), 0);
    ASSERT_EQ(mkdisks(quoted(host)), 0);

    // Name on disk 1 against name in the program folder. The left side is spelled exactly as the
    // disk has it, since the host's file names may be case sensitive.
    const std::map<std::string, std::string> on_disk1 = {
        {"hopto.com", "HOPTO.COM"},     {"XPAND.com", "XPAND.COM"},     {"kaldrix.exe", "KALDRIX.EXE"},
        {"tunesys.exe", "TUNESYS.EXE"}, {"install.exe", "INSTALL.EXE"},
    };
    for (const auto& [name, dos_name] : on_disk1) EXPECT_EQ(slurp(dos / "disk1" / name), programs_[dos_name]) << name;
    for (const char* disk : {"disk1", "disk2"}) {
        for (const auto& e : fs::directory_iterator(host / disk)) {
            std::string name = e.path().filename().string();
            // quarn.xpd holds the list with the programs' sizes and checksums, so it cannot match
            // the host set's; its list is checked on its own below.
            if (on_disk1.count(name) != 0 || name == "quarn.xpd") continue;
            EXPECT_EQ(slurp(dos / disk / name), slurp(e.path())) << disk << "/" << name;
        }
    }

    // The list in quarn.xpd names the DOS programs' sizes and CRC-32s.
    std::string list;
    // With -p, unzip writes the member's bytes alone to standard output, so its line ends arrive
    // unchanged.
    ASSERT_EQ(run("unzip -p " + quoted(dos / "disk1" / "quarn.xpd") + " KALDRIX.LST", &list, tmp_.path() / "list"), 0);
    for (const auto& [dos_name, installed] :
         std::map<std::string, std::string>{{"KALDRIX.EXE", "kaldrix.exe"}, {"TUNESYS.EXE", "tunesys.exe"}}) {
        const std::string& bytes = programs_[dos_name];
        // KALDRIX.EXE is 5224 bytes here, so its line starts with "5224 ", then the eight digits
        // and the installed name in lower case. The size alone would not tell that the right bytes
        // were summed.
        std::string line = std::to_string(bytes.size()) + " " + hex_crc(bytes) + " " + installed + "\r\n";
        EXPECT_NE(list.find(line), std::string::npos) << line << " not in\n" << list;
    }

    // The images hold every file of their folder, byte for byte.
    for (const char* disk : {"disk1", "disk2"}) {
        fs::path image = dos / (std::string(disk) + ".img");
        // 1474560 is 2880 sectors of 512 bytes, the whole of a 1.44 MB floppy, however little the
        // disk holds.
        ASSERT_EQ(fs::file_size(image), 1474560u);
        for (const auto& e : fs::directory_iterator(dos / disk)) {
            const std::string upper = pc::dos::dos_upper_text(e.path().filename().string());
            std::string from_image;
            // The variable makes mtools skip its sanity checks of the image's geometry. mtype
            // copies the file's content to standard output, which lands in its own log.
            ASSERT_EQ(run("MTOOLS_SKIP_CHECK=1 mtype -i " + quoted(image) + " ::" + upper, &from_image,
                          tmp_.path() / "mtype"),
                      0)
                << upper;
            // Compared as a bool, so that a mismatch prints the file's name and not two binary
            // strings.
            EXPECT_TRUE(from_image == slurp(e.path())) << disk << ".img " << upper;
        }
    }
}

TEST_F(MkdisksDos, RefusesAMissingOrForeignProgramBeforeWritingAnything) {
    struct Case {
        const char* what;
        const char* file;
        const char* bytes;  // null: the file is removed
    };
    for (Case c : {Case{"missing", "KALDRIX.EXE", nullptr}, Case{"not an MZ program", "HOPTO.COM", "#!/bin/sh"}}) {
        SCOPED_TRACE(c.what);
        // Puts back the program that the case before removed or overwrote, so that each case has
        // just one bad file.
        fake_dos_bin(bin_);
        if (c.bytes == nullptr)
            fs::remove(bin_ / c.file);
        else
            pc::test::put_file(bin_ / c.file, c.bytes);
        fs::path out = tmp_.path() / "out";
        std::string said;
        EXPECT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(out), &said), 1);
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        // The folder itself must not exist: the programs are checked before OUT is made.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(MkdisksDos, ADiskThatNoFloppyHoldsIsRefused) {
    // The manifest allows more than a floppy; the image shows it does not fit.
    fs::path manifest = tmp_.path() / "big.txt";
    // 1600000 bytes pass the disk's stated 4000000 but exceed the 1474560 of a whole floppy image,
    // so only the step that makes the image can refuse them.
    pc::test::put_file(manifest, "seed 1\ndisk 1 4000000 512\n  payload big.dat 1600000 noise big.dat\n");
    std::string said;
    EXPECT_EQ(
        mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(tmp_.path() / "out") + " " + quoted(manifest), &said),
        1);
    EXPECT_NE(said.find("does not fit on a 1.44 MB floppy"), std::string::npos) << said;
}

TEST_F(MkdisksDos, RefusesANameThatDosCannotHoldBeforeWritingAnything) {
    struct Case {
        const char* what;
        const char* names[2];  // files of disk 1 (the second may be null)
        const char* said;      // how the one line of the refusal begins, after "mkdisks: disk 1: "
    };
    const Case cases[] = {
        {"two names that fold to one", {"a.dat", "A.DAT"}, "\"a.dat\" and \"A.DAT\" are one file on DOS (A.DAT)"},
        {"a long name", {"longname9.dat", nullptr}, "\"longname9.dat\" is no DOS file name"},
        {"a long extension", {"game.data", nullptr}, "\"game.data\" is no DOS file name"},
        {"two dots", {"a.b.c", nullptr}, "\"a.b.c\" is no DOS file name"},
        {"a character DOS refuses", {"a+b.dat", nullptr}, "\"a+b.dat\" is no DOS file name"},
        {"a device's name", {"aux.dat", nullptr}, "\"aux.dat\" is the name of a DOS device (AUX.DAT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path manifest = tmp_.path() / "names.txt", out = tmp_.path() / "out";
        // A good file comes first on the disk, so a builder that wrote files as it went would
        // leave OUT behind and fail the last check of the loop.
        std::string text = "seed 1\ndisk 1 1457664 512\n  payload ok.dat 100 text ok.dat\n";
        for (const char* name : c.names)
            if (name != nullptr) text += std::string("  payload ") + name + " 100 text " + name + "\n";
        pc::test::put_file(manifest, text);
        std::string said;
        EXPECT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(out) + " " + quoted(manifest), &said), 1);
        // One line, naming the disk and the file.
        EXPECT_EQ(said.rfind("mkdisks: disk 1: " + std::string(c.said), 0), 0u) << said;
        // The first line feed is also the last character, so the refusal is exactly one line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_FALSE(fs::exists(out));
    }
    // Names DOS holds as they are, in any case and with its other characters.
    fs::path manifest = tmp_.path() / "good.txt";
    pc::test::put_file(manifest,
                       "seed 1\ndisk 1 1457664 512\n  payload read.me 10 text -\n  payload $~1_{x}.!@% 10 text -\n"
                       "  payload NOEXT 10 text -\n");
    ASSERT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(tmp_.path() / "good") + " " + quoted(manifest)),
              0);
    std::string listing;
    ASSERT_EQ(run("MTOOLS_SKIP_CHECK=1 mdir -b -i " + quoted(tmp_.path() / "good" / "disk1.img") + " ::", &listing,
                  tmp_.path() / "mdir"),
              0);
    // The whole listing is compared: names come out in upper case and in the manifest's order, and
    // a name without an extension gets no trailing dot.
    EXPECT_EQ(listing, "::/READ.ME\n::/$~1_{X}.!@%\n::/NOEXT\n");
}

TEST_F(MkdisksDos, ImagesAreTheSameBytesOnEveryRunAndTheSerialFollowsTheContent) {
    fs::path manifest = tmp_.path() / "set.txt";
    // Rewrites the one manifest with the given seed and builds from it. The seed decides the noise
    // in data.bin, so "7" twice is the same set and "8" is another of the same size.
    auto make = [&](const std::string& seed, const fs::path& out) {
        pc::test::put_file(manifest,
                           "seed " + seed + "\ndisk 1 1457664 512\n  payload data.bin 30000 noise data.bin\n");
        return mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(out) + " " + quoted(manifest));
    };
    ASSERT_EQ(make("7", tmp_.path() / "first"), 0);
    // Past the 2-second resolution of a FAT entry's time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // Built after the pause, so a clock time stored anywhere in the image would make it differ
    // from the first.
    ASSERT_EQ(make("7", tmp_.path() / "second"), 0);
    ASSERT_EQ(make("8", tmp_.path() / "other"), 0);
    std::string first = slurp(tmp_.path() / "first" / "disk1.img");
    EXPECT_TRUE(first == slurp(tmp_.path() / "second" / "disk1.img")) << "two runs on one set gave other images";

    std::string listing;
    ASSERT_EQ(run("MTOOLS_SKIP_CHECK=1 mdir -i " + quoted(tmp_.path() / "first" / "disk1.img") + " ::DATA.BIN",
                  &listing, tmp_.path() / "mdir"),
              0);
    // The files carry a fixed time and not that of the run, which the equality above depends on.
    EXPECT_NE(listing.find("1993-11-04  12:00"), std::string::npos) << listing;
    // The volume serial number stands at offset 39 of the boot sector.
    std::string other = slurp(tmp_.path() / "other" / "disk1.img");
    ASSERT_EQ(first.size(), other.size());
    // The four bytes at 39 to 42 must change with the content, so that two sets' disks can be told
    // apart by their serial.
    EXPECT_NE(first.substr(39, 4), other.substr(39, 4)) << "another set has the same volume serial number";
}

}  // namespace
