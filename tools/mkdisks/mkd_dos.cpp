/*
 * Swaps the host program files of a disk set for real DOS programs and turns the written disk
 * folders into floppy images by running mtools. mkd_dos_prepare comes before the set is built,
 * since it changes file sizes in the manifest and supplies the program bytes. mkd_dos_images comes
 * after mkd_write_set, because mcopy reads the files from the out/diskN folders and not from
 * memory.
 */
#include "mkdisks/mkd_dos.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Runs argv (searched on PATH, no shell) and waits; its exit status, or -1
// when it could not be started or did not end normally.
int run(const std::vector<std::string>& argv) {
    // These pointers refer to the strings in argv, which outlive the call. The const_cast only
    // satisfies the signature of posix_spawnp, which does not change the arguments.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // mtools refuses an image whose geometry it does not know unless told
    // not to check; the images here are made by mformat itself.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    env_text.emplace_back("MTOOLS_SKIP_CHECK=1");
    // The pointers are taken only once env_text is complete, because adding a string can move the
    // earlier ones and leave their pointers dangling.
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
    int status = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal is reported
    // as -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool read_file(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// Works through the manifest in place: on failure, the files handled before the failing one
// already have size 0 and their bytes are in programs.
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
            std::string bytes;
            // Each program must start with the "MZ" signature of a DOS executable, the ones named
            // .COM included. The size is tested too, so that an empty or one-byte file is refused.
            if (!read_file(path, bytes) || bytes.size() < 2 || bytes.compare(0, 2, "MZ") != 0) {
                error = "cannot read the DOS program " + path.string() + " (build the dos preset first)";
                return false;
            }
            programs[f.program] = std::move(bytes);
            // With size 0 the padding step of mkd_make_set never applies, as no program is shorter
            // than that.
            f.size = 0;  // carried as built, not padded
        }
    }
    return true;
}

bool mkd_dos_images(const MkdSet& set, const std::filesystem::path& out, std::string& error) {
    for (const MkdDiskImage& disk : set.disks) {
        std::string n = std::to_string(disk.number);
        std::filesystem::path image = out / ("disk" + n + ".img");
        std::filesystem::path folder = out / ("disk" + n);
        std::error_code ec;
        // Removes an image left by an earlier run, so that mformat creates a new one. An error
        // here is ignored, as having no old image is the normal case.
        std::filesystem::remove(image, ec);
        int status = run({"mformat", "-C", "-f", "1440", "-v", "KALDRIX" + n, "-i", image.string(), "::"});
        if (status != 0) {
            error = status == -1 ? "cannot run mformat (install mtools)"
                                 : "mformat failed on " + image.string() + " (status " + std::to_string(status) + ")";
            return false;
        }
        // Each file is a separate mcopy run, so an error can name the file that failed. "::" is
        // the mtools name for the root of the image given with -i.
        for (const MkdDiskImage::File& f : disk.files) {
            std::string dos_name = "::" + upper(f.name);
            status = run({"mcopy", "-o", "-i", image.string(), (folder / f.name).string(), dos_name});
            if (status != 0) {
                error = "disk " + n + ": " + f.name + " does not fit on a 1.44 MB floppy (mcopy status " +
                        std::to_string(status) + ")";
                return false;
            }
        }
        // On error file_size returns the largest uintmax_t value, so a missing image fails this
        // test as well.
        if (std::filesystem::file_size(image, ec) != MKD_FLOPPY_IMAGE_BYTES || ec) {
            error = image.string() + " is not a 1.44 MB image";
            return false;
        }
    }
    return true;
}
