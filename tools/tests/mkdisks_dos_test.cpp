// mkdisks --dos: the DOS build's programs on the disks as they are, the rest
// of the set as the host set has it, the floppy images holding the same
// files; refused program folders and disks that no floppy holds.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tool_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs command through the shell and gives its exit code, or -1 when it did not exit normally.
// output is read back from log, so a caller that wants it must name a real file; the default
// swallows everything.
int run(const std::string& command, std::string* output = nullptr, const fs::path& log = "/dev/null") {
    // The order of the redirections counts: standard error follows standard output into log
    // because that one is redirected first.
    int status = std::system((command + " >" + quoted(log) + " 2>&1").c_str());
    if (output != nullptr) *output = slurp(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The CRC-32 as eight upper-case hex digits with leading zeros, the form it has in the list lines.
std::string hex_crc(const std::string& bytes) {
    uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", crc);
    return text;
}

// Stand-ins for the DOS build's programs: MZ heads of distinct sizes.
std::map<std::string, std::string> fake_dos_bin(const fs::path& dir) {
    fs::create_directories(dir);
    std::map<std::string, std::string> files;
    size_t size = 3000;
    for (const char* name : {"HOPTO.COM", "XPAND.COM", "KALDRIX.EXE", "TUNESYS.EXE", "INSTALL.EXE"}) {
        // files.size() is the number of programs already added, so size and filling letter both
        // differ: HOPTO.COM is MZ and 3000 times a (3002 bytes), XPAND.COM is MZ and 4111 times b
        // (4113). A program put in another's place cannot compare equal.
        std::string bytes = "MZ" + std::string(size, static_cast<char>('a' + files.size()));
        put(dir / name, bytes);
        files[name] = bytes;
        size += 1111;
    }
    return files;
}

class MkdisksDos : public ::testing::Test {
  protected:
    // Must stay first: members are initialised in the order they are declared, and bin_ and
    // programs_ need this folder.
    ToolTempDir tmp_;
    fs::path bin_ = tmp_.path() / "bin";
    std::map<std::string, std::string> programs_ = fake_dos_bin(bin_);

    int mkdisks(const std::string& args, std::string* output = nullptr) {
        return run(std::string(MKDISKS_BIN) + " " + args, output, tmp_.path() / "log");
    }
};

TEST_F(MkdisksDos, CarriesTheDosProgramsAsBuiltAndTheRestAsTheHostSet) {
    fs::path dos = tmp_.path() / "dos", host = tmp_.path() / "host";
    ASSERT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(dos)), 0);
    ASSERT_EQ(mkdisks(quoted(host)), 0);

    // Name on the disk to name in the DOS build; the two differ in case, and programs_ is keyed by
    // the second.
    const std::map<std::string, std::string> on_disk1 = {
        {"hopto.com", "HOPTO.COM"},     {"XPAND.com", "XPAND.COM"},     {"kaldrix.exe", "KALDRIX.EXE"},
        {"tunesys.exe", "TUNESYS.EXE"}, {"install.exe", "INSTALL.EXE"},
    };
    for (const auto& [name, dos_name] : on_disk1) EXPECT_EQ(slurp(dos / "disk1" / name), programs_[dos_name]) << name;
    for (const char* disk : {"disk1", "disk2"}) {
        for (const auto& e : fs::directory_iterator(host / disk)) {
            std::string name = e.path().filename().string();
            // quarn.xpd rightly differs from the host's, since its KALDRIX.LST holds the sizes and
            // CRCs of the DOS programs; it is checked by itself below.
            if (on_disk1.count(name) != 0 || name == "quarn.xpd") continue;
            EXPECT_EQ(slurp(dos / disk / name), slurp(e.path())) << disk << "/" << name;
        }
    }

    // The list in quarn.xpd names the DOS programs' sizes and CRC-32s.
    std::string list;
    ASSERT_EQ(run("unzip -p " + quoted(dos / "disk1" / "quarn.xpd") + " KALDRIX.LST", &list, tmp_.path() / "list"), 0);
    for (const auto& [dos_name, installed] :
         std::map<std::string, std::string>{{"KALDRIX.EXE", "kaldrix.exe"}, {"TUNESYS.EXE", "tunesys.exe"}}) {
        const std::string& bytes = programs_[dos_name];
        std::string line = std::to_string(bytes.size()) + " " + hex_crc(bytes) + " " + installed + "\r\n";
        EXPECT_NE(list.find(line), std::string::npos) << line << " not in\n" << list;
    }

    // The images hold every file of their folder, byte for byte.
    for (const char* disk : {"disk1", "disk2"}) {
        fs::path image = dos / (std::string(disk) + ".img");
        // 1474560 bytes are a 1.44 MB floppy: 80 tracks, 2 sides, 18 sectors of 512 bytes.
        ASSERT_EQ(fs::file_size(image), 1474560u);
        for (const auto& e : fs::directory_iterator(dos / disk)) {
            std::string name = e.path().filename().string(), upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::string from_image;
            ASSERT_EQ(run("MTOOLS_SKIP_CHECK=1 mtype -i " + quoted(image) + " ::" + upper, &from_image,
                          tmp_.path() / "mtype"),
                      0)
                << upper;
            // EXPECT_TRUE on the comparison, where EXPECT_EQ would print the bytes of both files
            // on a failure.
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
        // Writes all five programs anew, so KALDRIX.EXE, removed by the first row, is back for the
        // second and only one program is wrong at a time.
        fake_dos_bin(bin_);
        if (c.bytes == nullptr)
            fs::remove(bin_ / c.file);
        else
            put(bin_ / c.file, c.bytes);
        fs::path out = tmp_.path() / "out";
        std::string said;
        EXPECT_EQ(mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(out), &said), 1);
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        // The refusal must come before the output folder is made; both rows aim at the same one.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(MkdisksDos, ADiskThatNoFloppyHoldsIsRefused) {
    // The manifest allows more than a floppy; the image shows it does not fit.
    fs::path manifest = tmp_.path() / "big.txt";
    // The payload of 1600000 bytes is within the 4000000 the manifest gives the disk, but above
    // the 1474560 of an image.
    put(manifest, "seed 1\ndisk 1 4000000 512\n  payload big.dat 1600000 noise big.dat\n");
    std::string said;
    EXPECT_EQ(
        mkdisks("--dos --dos-bin " + quoted(bin_) + " " + quoted(tmp_.path() / "out") + " " + quoted(manifest), &said),
        1);
    EXPECT_NE(said.find("does not fit on a 1.44 MB floppy"), std::string::npos) << said;
}

}  // namespace
