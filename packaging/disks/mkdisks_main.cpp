// mkdisks [--dos [--dos-bin DIR]] [--manifest FILE] OUT [MANIFEST]: builds
// the disk set of MANIFEST (default: the demo set) as the folders
// OUT/disk1, OUT/disk2, ... Refuses a set whose files do not fit their
// disks, before writing anything. With --dos the disks carry the real DOS
// programs of DIR (default: the kit's, or the dos preset's build-dos/bin)
// in place of the host program files, and each disk is also written as the
// floppy image OUT/diskN.img; a file name that DOS cannot hold as it is is
// refused first. FILE is the package manifest (mkpackage --manifest) whose
// records the installer's manifest file and the check carry (default: the
// demo game's, from the kit or the host build).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_count.h"
#include "packaging/disks/mkd_dos.h"
#include "packaging/disks/mkd_kit.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_package.h"
#include "packaging/disks/mkd_program.h"

namespace {

constexpr const char* USAGE = "usage: mkdisks [--dos [--dos-bin DIR]] [--manifest FILE] OUT [MANIFEST]\n";

int usage() {
    std::cerr << USAGE;
    return 2;
}

int help() {
    std::cout << USAGE
              << "Builds the disk set of MANIFEST (default: the demo set) as the folders OUT/disk1,\n"
                 "OUT/disk2, ... A set whose files do not fit their disks is refused before\n"
                 "anything is written. --dos puts the real DOS programs of DIR (default: the kit's,\n"
                 "or the dos preset's build-dos/bin) on the disks and also writes each disk as\n"
                 "OUT/diskN.img. FILE is the package manifest (mkpackage --manifest) for the\n"
                 "installer's manifest file and the check (default: the demo game's).\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    bool dos = false;
    std::string dos_bin = mkd_kit_path(MKD_KIT_DOS, KALDRIX_DOS_BIN).string();
    std::string package_manifest;  // given: it must be there
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "/?" || a == "--help") return help();
        if (a == "--dos") {
            dos = true;
        } else if (a == "--dos-bin" || a == "--manifest") {
            if (++i == argc) return usage();
            (a == "--dos-bin" ? dos_bin : package_manifest) = argv[i];
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            words.push_back(a);
        }
    }
    if (words.empty() || words.size() > 2) return usage();
    std::string manifest_path =
        words.size() == 2 ? words[1]
                          : mkd_kit_path(fs::path(MKD_KIT_DEMO) / "disks.txt", KALDRIX_DEMO_MANIFEST).string();
    std::ifstream in(manifest_path);
    if (!in) {
        std::cerr << "mkdisks: cannot read " << manifest_path << "\n";
        return 1;
    }
    MkdManifest manifest;
    std::string error;
    if (!mkd_parse_manifest(in, manifest, error)) {
        std::cerr << "mkdisks: " << manifest_path << ": " << error << "\n";
        return 1;
    }
    // The demo game's package manifest unless another is named; a set that
    // needs none builds without it.
    fs::path records = package_manifest.empty()
                           ? mkd_kit_path(fs::path(MKD_KIT_DEMO) / "kaldrix.manifest", KALDRIX_DEMO_PACKAGE_MANIFEST)
                           : fs::path(package_manifest);
    if ((!package_manifest.empty() || fs::exists(records)) &&
        !mkd_read_package_manifest(records, manifest.installer_record, manifest.check_record, error)) {
        std::cerr << "mkdisks: " << error << "\n";
        return 1;
    }
    MkdDosPrograms dos_programs;
    MkdProgramFile program_file = mkd_program_file;
    if (dos) {
        if (!mkd_dos_check_names(manifest, error) || !mkd_dos_prepare(manifest, dos_bin, dos_programs, error)) {
            std::cerr << "mkdisks: " << error << "\n";
            return 1;
        }
        program_file = [&dos_programs](const std::string& program) { return dos_programs.at(program); };
    }
    MkdSet set;
    if (!mkd_make_set(manifest, program_file, set, error) || !mkd_write_set(set, words[0], error) ||
        (dos && !mkd_dos_images(set, words[0], error))) {
        std::cerr << "mkdisks: " << error << "\n";
        return 1;
    }
    for (const MkdDiskImage& disk : set.disks)
        std::cout << "disk" << disk.number << ": " << mkd_count(disk.files.size(), "file", "files") << ", " << disk.used
                  << " of " << disk.capacity << " bytes"
                  << (dos ? ", floppy image disk" + std::to_string(disk.number) + ".img" : "") << "\n";
    std::cout << "installed game: " << mkd_count(set.installed.size(), "listed file", "listed files") << ", "
              << mkd_count(set.installed_bytes, "byte", "bytes") << "\n";
    return 0;
}
