// mkpackage: installation floppies for a program described by a package
// description (packaging/package/pkg_description.h).
//
//   mkpackage [--dos-bin DIR] [--header FILE] [--keep NAME]... [--check] DESC FOLDER [OUT]
//       Builds the disk set of DESC from the files in FOLDER (alone: only
//       checks that it can be built, writing nothing). --header
//       writes the installer's manifest for it to FILE. OUT gets the disk
//       folders OUT/diskN and the check's list; with --dos-bin the disks
//       carry the DOS programs of DIR and are also written as floppy images
//       OUT/diskN.img. Given both --header and OUT, a FILE that does not
//       already hold the manifest of this layout is rewritten and nothing
//       else is written: exit 3, the installer must be built again. OUT is
//       new, empty or written by the packaging before (mkd_out.h); --keep
//       names an entry of OUT that the caller writes there (a FILE in OUT
//       is one); --check checks OUT as well and writes nothing.
//   mkpackage --game-folder MANIFEST OUT
//       Writes the files an installation of a disk manifest (mkd_manifest.h)
//       leaves, at their places below OUT: the generated game files that a
//       description then packages. Program files and the list are left out.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_confine.h"
#include "packaging/disks/mkd_dos.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_out.h"
#include "packaging/disks/mkd_payload.h"
#include "packaging/disks/mkd_program.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "packaging/package/pkg_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_REBUILD = 3;
// The largest description or manifest read.
constexpr uint64_t TEXT_MAX = 16u << 20;

const char* const USAGE =
    "usage: mkpackage [--dos-bin DIR] [--header FILE] [--keep NAME]... [--check] DESC FOLDER [OUT]\n"
    "       mkpackage --game-folder MANIFEST OUT\n";

int usage() {
    std::cerr << USAGE;
    return 2;
}

int failed(const std::string& why) {
    std::cerr << "mkpackage: " << mkd_printable(why) << "\n";
    return 1;
}

std::string host_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The payload files and archive members of a disk manifest, at their
// installed places below out.
int game_folder(const std::string& manifest_path, const fs::path& out) {
    std::string text, error;
    if (!mkd_read_file(manifest_path, TEXT_MAX, text, error)) return failed("cannot read " + error);
    std::istringstream in(text);
    MkdManifest manifest;
    if (!mkd_parse_manifest(in, manifest, error)) return failed(manifest_path + ": " + error);
    MkdOutRules rules;
    rules.record = false;
    if (!mkd_check_sizes(manifest, error) || !mkd_out_check(out, rules, error)) return failed(error);
    std::vector<MkdOutFile> files;
    for (const MkdDisk& disk : manifest.disks) {
        for (const MkdDiskFile& f : disk.files) {
            if (f.type == MkdDiskFile::Type::payload && !f.installed.empty()) {
                files.push_back({host_path(f.installed), mkd_generate(manifest.seed, f.name, f.size, f.kind)});
            } else if (f.type == MkdDiskFile::Type::archive) {
                for (const MkdMember& m : f.members) {
                    if (m.is_list) continue;
                    std::string path = f.dest.empty() ? m.path : f.dest + "\\" + m.path;
                    files.push_back(
                        {host_path(path), mkd_generate(manifest.seed, f.name + "/" + m.path, m.size, m.kind)});
                }
            }
        }
    }
    if (!mkd_out_write(out, rules, files, error)) return failed(error);
    std::cout << mkd_printable(out.string()) << ": " << files.size() << " files\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dos_bin, header, game_manifest;
    bool game = false, check = false;
    MkdOutRules rules;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dos-bin" || a == "--header" || a == "--keep") {
            if (++i == argc) return usage();
            (a == "--dos-bin" ? dos_bin : a == "--header" ? header : rules.keep.emplace_back()) = argv[i];
        } else if (a == "--check") {
            check = true;
        } else if (a == "--game-folder") {
            game = true;
        } else if (a == "-h" || a == "--help" || a == "/?") {
            std::cout << USAGE
                      << "Builds the installation disks of package description DESC from the files in FOLDER\n"
                         "(see packaging/README.md, \"Packaging your own program\"); scripts/package.sh runs it.\n";
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            words.push_back(a);
        }
    }
    if (game)
        return words.size() == 2 && dos_bin.empty() && header.empty() && rules.keep.empty() && !check
                   ? game_folder(words[0], words[1])
                   : usage();
    if (words.size() < 2 || words.size() > 3) return usage();

    const std::string& desc_path = words[0];
    std::string desc_text, error;
    if (!mkd_read_file(desc_path, TEXT_MAX, desc_text, error)) return failed("cannot read " + error);
    std::istringstream in(desc_text);
    PkgDescription desc;
    if (!pkg_parse(in, desc, error)) return failed(desc_path + ": " + error);
    rules.folder = words[1];
    if (words.size() == 3) {
        // The manifest written into OUT is this run's own.
        std::error_code ec;
        if (!header.empty() &&
            fs::weakly_canonical(fs::path(header).parent_path(), ec) == fs::weakly_canonical(fs::path(words[2]), ec))
            rules.keep.push_back(fs::path(header).filename().string());
        if (!mkd_out_check(words[2], rules, error)) return failed(error);
    }

    MkdDosPrograms dos_programs;
    PkgPrograms programs = mkd_program_file;
    if (!dos_bin.empty()) {
        for (const auto& [program, file] : MKD_DOS_PROGRAMS) {
            fs::path path = fs::path(dos_bin) / file;
            std::string bytes;
            if (!mkd_read_file(path, MKD_DOS_PROGRAM_MAX, bytes, error) || bytes.size() < 2 ||
                bytes.compare(0, 2, "MZ") != 0)
                return failed("cannot read the DOS program " + path.string());
            dos_programs[program] = std::move(bytes);
        }
        programs = [&dos_programs](const std::string& program) { return dos_programs.at(program); };
    }

    MkdSet set;
    PkgLayout layout;
    if (!pkg_make_set(desc, words[1], programs, set, layout, error)) return failed(desc_path + ": " + error);
    if (check) return 0;

    if (!header.empty()) {
        std::string text = pkg_manifest_header(desc, layout, fs::path(desc_path).filename().string());
        std::string held, why;
        bool same = mkd_read_file(header, TEXT_MAX, held, why) && held == text;
        if (!same && !mkd_write_file(header, text, error)) return failed(error);
        if (!same && words.size() == 3) {
            std::cout << mkd_printable(header) << " rewritten for this layout: the installer is built again\n";
            return EXIT_REBUILD;
        }
    }
    if (words.size() == 3) {
        std::vector<MkdOutFile> files;
        if (!dos_bin.empty() &&
            !mkd_dos_images(set, files, error, desc.format.kb, desc.format.image_bytes, pkg_volume_label(desc.title)))
            return failed(error);
        mkd_set_files(set, files);
        if (!layout.list_name.empty()) files.push_back({layout.list_name, layout.list});
        if (!mkd_out_write(words[2], rules, files, error)) return failed(error);
        for (const MkdDiskImage& disk : set.disks)
            std::cout << "disk" << disk.number << ": " << disk.files.size() << " files, " << disk.used << " of "
                      << disk.capacity << " bytes"
                      << (dos_bin.empty() ? "" : ", floppy image disk" + std::to_string(disk.number) + ".img") << "\n";
    }
    std::cout << desc.title << ": " << set.disks.size() << " disks of " << desc.format.kb << " KB, "
              << set.installed.size() << " installed files, " << set.installed_bytes << " bytes, " << layout.space_kb
              << " KB needed\n";
    return 0;
}
