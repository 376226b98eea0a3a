// mkpackage: installation floppies for a program described by a package
// description (packaging/package/pkg_description.h).
//
//   mkpackage [--dos-bin DIR] [--header FILE] DESC FOLDER [OUT]
//       Builds the disk set of DESC from the files in FOLDER (alone: only
//       checks that it can be built, writing nothing). --header
//       writes the installer's manifest for it to FILE. OUT gets the disk
//       folders OUT/diskN and the check's list; with --dos-bin the disks
//       carry the DOS programs of DIR and are also written as floppy images
//       OUT/diskN.img. Given both --header and OUT, a FILE that does not
//       already hold the manifest of this layout is rewritten and nothing
//       else is written: exit 3, the installer must be built again.
//   mkpackage --game-folder MANIFEST OUT
//       Writes the files an installation of a disk manifest (mkd_manifest.h)
//       leaves, at their places below OUT: the generated game files that a
//       description then packages. Program files and the list are left out.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_dos.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_payload.h"
#include "packaging/disks/mkd_program.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "packaging/package/pkg_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_REBUILD = 3;

const char* const USAGE =
    "usage: mkpackage [--dos-bin DIR] [--header FILE] DESC FOLDER [OUT]\n"
    "       mkpackage --game-folder MANIFEST OUT\n";

int usage() {
    std::cerr << USAGE;
    return 2;
}

int failed(const std::string& why) {
    std::cerr << "mkpackage: " << why << "\n";
    return 1;
}

bool put(const fs::path& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string host_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The payload files and archive members of a disk manifest, at their
// installed places below out.
int game_folder(const std::string& manifest_path, const fs::path& out) {
    std::ifstream in(manifest_path);
    if (!in) return failed("cannot read " + manifest_path);
    MkdManifest manifest;
    std::string error;
    if (!mkd_parse_manifest(in, manifest, error)) return failed(manifest_path + ": " + error);
    size_t files = 0;
    for (const MkdDisk& disk : manifest.disks) {
        for (const MkdDiskFile& f : disk.files) {
            if (f.type == MkdDiskFile::Type::payload && !f.installed.empty()) {
                if (!put(out / host_path(f.installed), mkd_generate(manifest.seed, f.name, f.size, f.kind), error))
                    return failed(error);
                ++files;
            } else if (f.type == MkdDiskFile::Type::archive) {
                for (const MkdMember& m : f.members) {
                    if (m.is_list) continue;
                    std::string path = f.dest.empty() ? m.path : f.dest + "\\" + m.path;
                    if (!put(out / host_path(path), mkd_generate(manifest.seed, f.name + "/" + m.path, m.size, m.kind),
                             error))
                        return failed(error);
                    ++files;
                }
            }
        }
    }
    std::cout << out.string() << ": " << files << " files\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dos_bin, header, game_manifest;
    bool game = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dos-bin" || a == "--header") {
            if (++i == argc) return usage();
            (a == "--dos-bin" ? dos_bin : header) = argv[i];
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
    if (game) return words.size() == 2 && dos_bin.empty() && header.empty() ? game_folder(words[0], words[1]) : usage();
    if (words.size() < 2 || words.size() > 3) return usage();

    const std::string& desc_path = words[0];
    std::ifstream in(desc_path);
    if (!in) return failed("cannot read " + desc_path);
    PkgDescription desc;
    std::string error;
    if (!pkg_parse(in, desc, error)) return failed(desc_path + ": " + error);

    MkdDosPrograms dos_programs;
    PkgPrograms programs = mkd_program_file;
    if (!dos_bin.empty()) {
        for (const auto& [program, file] : MKD_DOS_PROGRAMS) {
            fs::path path = fs::path(dos_bin) / file;
            std::string bytes = slurp(path);
            if (bytes.size() < 2 || bytes.compare(0, 2, "MZ") != 0)
                return failed("cannot read the DOS program " + path.string());
            dos_programs[program] = std::move(bytes);
        }
        programs = [&dos_programs](const std::string& program) { return dos_programs.at(program); };
    }

    MkdSet set;
    PkgLayout layout;
    if (!pkg_make_set(desc, words[1], programs, set, layout, error)) return failed(desc_path + ": " + error);

    if (!header.empty()) {
        std::string text = pkg_manifest_header(desc, layout, fs::path(desc_path).filename().string());
        bool same = fs::exists(header) && slurp(header) == text;
        if (!same && !put(header, text, error)) return failed(error);
        if (!same && words.size() == 3) {
            std::cout << header << " rewritten for this layout: the installer is built again\n";
            return EXIT_REBUILD;
        }
    }
    if (words.size() == 3) {
        fs::path out = words[2];
        if (!mkd_write_set(set, out, error) ||
            (!layout.list_name.empty() && !put(out / layout.list_name, layout.list, error)) ||
            (!dos_bin.empty() &&
             !mkd_dos_images(set, out, error, desc.format.kb, desc.format.image_bytes, pkg_volume_label(desc.title))))
            return failed(error);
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
