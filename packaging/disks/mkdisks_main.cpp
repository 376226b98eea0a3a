// mkdisks [--dos [--dos-bin DIR]] [--keep NAME]... OUT [MANIFEST]: builds
// the disk set of MANIFEST (default: the demo set) as the folders
// OUT/disk1, OUT/disk2, ... Refuses a set whose files do not fit their
// disks, before writing anything. With --dos the disks carry the real DOS
// programs of DIR (default: the dos preset's build-dos/bin) in place of the
// host program files, and each disk is also written as the floppy image
// OUT/diskN.img; a file name that DOS cannot hold as it is is refused
// first. OUT is new, empty or written by the packaging before
// (packaging/disks/mkd_out.h); --keep names an entry of OUT that the caller
// keeps there.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_confine.h"
#include "packaging/disks/mkd_dos.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_out.h"
#include "packaging/disks/mkd_program.h"

namespace {

constexpr const char* USAGE = "usage: mkdisks [--dos [--dos-bin DIR]] [--keep NAME]... OUT [MANIFEST]\n";
// The largest manifest read.
constexpr uint64_t MANIFEST_MAX = 16u << 20;

int usage() {
    std::cerr << USAGE;
    return 2;
}

int help() {
    std::cout << USAGE
              << "Builds the disk set of MANIFEST (default: the demo set) as the folders OUT/disk1,\n"
                 "OUT/disk2, ... A set whose files do not fit their disks is refused before\n"
                 "anything is written. --dos puts the real DOS programs of DIR (default: the dos\n"
                 "preset's build-dos/bin) on the disks and also writes each disk as OUT/diskN.img.\n"
                 "OUT is new, empty, or one that mkdisks or mkpackage wrote (its written.txt names\n"
                 "what); --keep NAME takes OUT/NAME, the caller's, as it is.\n";
    return 0;
}

int failed(const std::string& why) {
    std::cerr << "mkdisks: " << mkd_printable(why) << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool dos = false;
    std::string dos_bin = KALDRIX_DOS_BIN;
    MkdOutRules rules;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "/?" || a == "--help") return help();
        if (a == "--dos") {
            dos = true;
        } else if (a == "--dos-bin" || a == "--keep") {
            if (++i == argc) return usage();
            (a == "--dos-bin" ? dos_bin : rules.keep.emplace_back()) = argv[i];
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            words.push_back(a);
        }
    }
    if (words.empty() || words.size() > 2) return usage();
    std::string manifest_path = words.size() == 2 ? words[1] : KALDRIX_DEMO_MANIFEST;
    std::string text, error;
    if (!mkd_read_file(manifest_path, MANIFEST_MAX, text, error)) return failed("cannot read " + error);
    std::istringstream in(text);
    MkdManifest manifest;
    if (!mkd_parse_manifest(in, manifest, error)) return failed(manifest_path + ": " + error);
    MkdDosPrograms dos_programs;
    MkdProgramFile program_file = mkd_program_file;
    if (dos) {
        if (!mkd_dos_check_names(manifest, error) || !mkd_dos_prepare(manifest, dos_bin, dos_programs, error))
            return failed(error);
        program_file = [&dos_programs](const std::string& program) { return dos_programs.at(program); };
    }
    MkdSet set;
    std::vector<MkdOutFile> files;
    if (!mkd_out_check(words[0], rules, error) || !mkd_make_set(manifest, program_file, set, error) ||
        (dos && !mkd_dos_images(set, files, error)))
        return failed(error);
    mkd_set_files(set, files);
    if (!mkd_out_write(words[0], rules, files, error)) return failed(error);
    for (const MkdDiskImage& disk : set.disks)
        std::cout << "disk" << disk.number << ": " << disk.files.size() << " files, " << disk.used << " of "
                  << disk.capacity << " bytes"
                  << (dos ? ", floppy image disk" + std::to_string(disk.number) + ".img" : "") << "\n";
    std::cout << "installed game: " << set.installed.size() << " listed files, " << set.installed_bytes << " bytes\n";
    return 0;
}
