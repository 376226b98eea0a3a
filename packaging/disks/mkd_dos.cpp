/*
 * Prepares a disk set for DOS and makes its floppy images with the mtools programs mformat and
 * mcopy. The first two public functions work on the manifest: one checks that file names hold on
 * DOS, the other loads the DOS programs and sets their sizes to 0, which has to happen before
 * mkd_make_set pads by those sizes. mkd_dos_images then takes the finished set and builds each
 * image in a temporary folder. Fixed times, a fixed zone and serial numbers taken from the content
 * keep equal sets from giving differing images.
 */
#include "packaging/disks/mkd_dos.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "packaging/disks/mkd_confine.h"
#include "platform/common/names/dos_names.h"
#include "platform/formats/dos_path_text.h"
#include "platform/formats/program_file.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

// Every image carries this time on its entries (mtools' SOURCE_DATE_EPOCH,
// in UTC): the release day of the disk set, 1993-11-04 12:00.
constexpr const char* IMAGE_EPOCH = "752414400";

// Runs argv (searched on PATH, no shell) and waits; its exit status, or -1
// when it could not be started or did not end normally.
int run(const std::vector<std::string>& argv) {
    // The pointers refer to the strings of argv, which outlive the call. argv must not be empty,
    // since its first entry names the program.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // mtools refuses an image whose geometry it does not know unless told
    // not to check; the images here are made by mformat itself. The fixed
    // time and zone make every entry's timestamp the same on every run.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view v = *e;
        // Inherited values are dropped so that the ones added below are the only ones. The equals
        // sign is part of the test, so a variable such as TZDIR is kept.
        if (v.rfind("SOURCE_DATE_EPOCH=", 0) == 0 || v.rfind("TZ=", 0) == 0) continue;
        env_text.emplace_back(v);
    }
    env_text.emplace_back("MTOOLS_SKIP_CHECK=1");
    env_text.emplace_back(std::string("SOURCE_DATE_EPOCH=") + IMAGE_EPOCH);
    env_text.emplace_back("TZ=UTC");
    std::vector<char*> env;
    // Pointers are taken only once env_text is complete, because adding to it can move its
    // strings.
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
    int status = 0;
    // A program ended by a signal has no exit status and counts as -1, like one that did not
    // start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A folder of this run's own for mtools, removed when it goes.
class WorkFolder {
  public:
    bool make() {
        // mkdtemp replaces the six X in place with a unique ending, so it needs a string it can
        // write to.
        std::string pattern = (std::filesystem::temp_directory_path() / "mkdisks-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return false;
        path_ = pattern;
        return true;
    }
    ~WorkFolder() {
        std::error_code ec;
        // path_ is set only after the folder was made, so nothing is removed when make failed.
        // Errors are swallowed, as a destructor has no way to report them.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

bool put_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first writes out what is still buffered, so a disk that fills up at that point also
    // makes the result false.
    out.close();
    return static_cast<bool>(out);
}

// The volume serial number of a disk, from its content (number, names
// and bytes): the same set gives the same image, another set another
// serial, as a freshly formatted disk would have its own.
std::string volume_serial(const MkdDiskImage& disk) {
    uLong crc = crc32(0L, Z_NULL, 0);
    auto add = [&crc](std::string_view bytes) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    };
    add(std::to_string(disk.number));
    for (const MkdDiskImage::File& f : disk.files) {
        // The name goes in with its ending zero, which marks where it stops: without it, name AB
        // with bytes C and name A with bytes BC would both add ABC.
        add(std::string_view(f.name.c_str(), f.name.size() + 1));
        add(f.bytes);
    }
    // Eight hex digits and the ending zero; a CRC-32 never needs more, and a small one is filled
    // up, 1Ah becoming 0000001A.
    char text[9];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(crc));
    return text;
}

}  // namespace

bool mkd_dos_check_names(const MkdManifest& manifest, std::string& error) {
    for (const MkdDisk& disk : manifest.disks) {
        std::string where = "disk " + std::to_string(disk.number) + ": ";
        // Begun anew for each disk, so the same name may appear on two disks but not twice on one.
        std::map<std::string, std::string> held;  // DOS name -> the manifest's name
        for (const MkdDiskFile& f : disk.files) {
            std::optional<std::string> dos = pc::dos::dos_component_name(f.name);
            if (!dos) {
                error = where + "\"" + f.name +
                        "\" is no DOS file name (up to 8 characters, a dot and up to 3; letters, digits, "
                        "!#$%&'()-@^_`{}~ and characters 80h-FFh)";
                return false;
            }
            // DOS takes a device name with any extension for the device, so only the part before
            // the dot is tested: 3 characters for CON.TXT. Without a dot, find returns a huge
            // value and min falls back to the whole length.
            const size_t base = std::min(dos->find('.'), dos->size());
            if (dos_device_name(dos->data(), base)) {
                error = where + "\"" + f.name + "\" is the name of a DOS device (" + *dos + ")";
                return false;
            }
            // emplace leaves an existing entry alone, so on a clash at still holds the earlier
            // file's name for the message.
            auto [at, fresh] = held.emplace(*dos, f.name);
            if (!fresh) {
                error = where + "\"" + at->second + "\" and \"" + f.name + "\" are one file on DOS (" + *dos + ")";
                return false;
            }
        }
    }
    return true;
}

// Changes manifest and programs as it goes, so after a failure both may be partly done and should
// not be used further. A program that appears on several disks is read each time and stored under
// the same key.
bool mkd_dos_prepare(MkdManifest& manifest, const std::filesystem::path& dos_bin, MkdDosPrograms& programs,
                     std::string& error) {
    for (MkdDisk& disk : manifest.disks) {
        for (MkdDiskFile& f : disk.files) {
            if (f.type != MkdDiskFile::Type::program) continue;
            auto dos = MKD_DOS_PROGRAMS.find(f.program);
            if (dos == MKD_DOS_PROGRAMS.end()) {
                error = "no DOS program stands for " + f.program + " (" + f.name + ")";
                return false;
            }
            std::filesystem::path path = dos_bin / dos->second;
            std::string bytes, why;
            if (!mkd_read_file(path, MKD_DOS_PROGRAM_MAX, bytes, why) || !pc::is_mz_image(bytes)) {
                error = "cannot read the DOS program " + mkd_printable(path.string()) + " (build the dos preset first)";
                return false;
            }
            programs[f.program] = std::move(bytes);
            // mkd_check_sizes then counts nothing for the program; the real length is held against
            // the disk at the end of mkd_make_set.
            f.size = 0;  // carried as built, not padded
        }
    }
    return true;
}

bool mkd_dos_images(const MkdSet& set, std::vector<MkdOutFile>& images, std::string& error, int format_kb,
                    uintmax_t image_bytes, const std::string& label) {
    // mformat takes the size in KB, while messages use the customary name: 1440 reads 1.44 MB, 720
    // reads 720 KB.
    std::string kb = std::to_string(format_kb);
    std::string format_name = format_kb == 1440 ? "1.44 MB" : format_kb == 1200 ? "1.2 MB" : kb + " KB";
    WorkFolder work;
    if (!work.make()) {
        error = "cannot make a folder for mtools in " + std::filesystem::temp_directory_path().string();
        return false;
    }
    for (const MkdDiskImage& disk : set.disks) {
        std::string n = std::to_string(disk.number);
        std::filesystem::path image = work.path() / ("disk" + n + ".img");
        // One folder for each disk, so files of the same name on different disks do not overwrite
        // each other.
        std::filesystem::path folder = work.path() / ("disk" + n);
        std::error_code ec;
        std::filesystem::create_directory(folder, ec);
        int status =
            run({"mformat", "-C", "-f", kb, "-v", label + n, "-N", volume_serial(disk), "-i", image.string(), "::"});
        if (status != 0) {
            error = status == -1 ? "cannot run mformat (install mtools)"
                                 : "mformat failed on disk" + n + ".img (status " + std::to_string(status) + ")";
            return false;
        }
        for (const MkdDiskImage::File& f : disk.files) {
            std::optional<std::string> dos = pc::dos::dos_component_name(f.name);
            if (!dos) {
                error = "disk " + n + ": \"" + mkd_printable(f.name) + "\" is no DOS file name";
                return false;
            }
            // mcopy copies from files on the host, so the bytes in memory are written out first.
            if (!put_file(folder / f.name, f.bytes)) {
                error = "cannot write " + (folder / f.name).string();
                return false;
            }
            // -o overwrites without asking, so mcopy does not stop for an answer. The copy gets
            // its DOS name here, while the host file keeps the manifest's.
            status = run({"mcopy", "-o", "-i", image.string(), (folder / f.name).string(), "::" + *dos});
            if (status != 0) {
                error = "disk " + n + ": " + f.name + " does not fit on a " + format_name + " floppy (mcopy status " +
                        std::to_string(status) + ")";
                return false;
            }
        }
        std::string bytes, why;
        // The size has to match exactly: mkd_read_file refuses a longer image and the comparison a
        // shorter one.
        if (!mkd_read_file(image, image_bytes, bytes, why) || bytes.size() != image_bytes) {
            error = "disk" + n + ".img is not a " + format_name + " image";
            return false;
        }
        // The bytes are held in memory because work removes its folder on return. Images of
        // earlier disks stay in the caller's list if a later disk fails.
        images.push_back({"disk" + n + ".img", std::move(bytes)});
    }
    return true;
}
