// mkpackage (installed as kaldrix-package): installation floppies for a
// program described by a package description
// (packaging/package/pkg_description.h).
//
//   mkpackage [--strict] [--host | --dos-bin DIR] [--keep NAME]... [--check] DESC FOLDER [OUT]
//       Builds the disk set of DESC from the files in FOLDER (alone: only
//       checks that it can be built, writing nothing). OUT gets the disk
//       folders OUT/diskN, their floppy images OUT/diskN.img and the
//       check's list. The disks carry the kit's prebuilt DOS programs (the
//       installed kit's, else the dos preset's build-dos/bin; DIR names
//       others) and the package's manifest: the installer's on disk 1, the
//       check's at the end of the check. --host puts the emulated machine's
//       program files on them instead (for pcrun) and makes no images. Each
//       file of FOLDER that no line names is said on standard error;
//       --strict refuses them instead. OUT is new, empty or written by the
//       packaging before (mkd_out.h); --keep names an entry of OUT that the
//       caller writes there; --check checks OUT as well and writes nothing.
//   mkpackage [--host | --dos-bin DIR] --manifest FILE DESC FOLDER
//       Writes the package manifest alone (the installer's record, then
//       the check's) for a disk manifest's set (mkdisks --manifest).
//   mkpackage --describe OUT
//       Prints what the page of a package needs of the set in OUT, read
//       from its disk 1: title, default target, disks, the check's path,
//       each disk's archives and the directory each goes into.
//   mkpackage --game-folder MANIFEST OUT
//       Writes the files an installation of a disk manifest (mkd_manifest.h)
//       leaves, at their places below OUT: the generated game files that a
//       description then packages. Program files and the list are left out.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "install/inst_manifest.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_count.h"
#include "packaging/disks/mkd_confine.h"
#include "packaging/disks/mkd_dos.h"
#include "packaging/disks/mkd_kit.h"
#include "packaging/disks/mkd_manifest.h"
#include "packaging/disks/mkd_out.h"
#include "packaging/disks/mkd_payload.h"
#include "packaging/disks/mkd_program.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_folder.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_paths.h"
#include "packaging/package/pkg_set.h"
#include "packaging/package/pkg_texts.h"
#include "platform/formats/dos_path_text.h"
#include "platform/formats/program_file.h"

namespace fs = std::filesystem;

namespace {

// The name the program was started by, for its messages.
std::string g_self = "mkpackage";
// The largest description, manifest or set's manifest read.
constexpr uint64_t TEXT_MAX = 16u << 20;

// "@" stands for the program's name.
const char* const USAGE =
    "usage: @ [--strict] [--host | --dos-bin DIR] [--keep NAME]... [--check] DESC FOLDER [OUT]\n"
    "       @ [--host | --dos-bin DIR] --manifest FILE DESC FOLDER\n"
    "       @ --describe OUT\n"
    "       @ --game-folder MANIFEST OUT\n";

std::string usage_text() {
    std::string text;
    for (const char* c = USAGE; *c != '\0'; ++c) text += *c == '@' ? g_self : std::string(1, *c);
    return text;
}

// The bytes of the file at path when it is a plain file of at most limit
// bytes, else "".
std::string slurp(const fs::path& path, uint64_t limit) {
    std::string bytes, why;
    return mkd_read_file(path, limit, bytes, why) ? bytes : std::string();
}

int usage() {
    std::cerr << usage_text();
    return 2;
}

int failed(const std::string& why) {
    std::cerr << g_self << ": " << mkd_printable(why) << "\n";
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
    std::cout << mkd_printable(out.string()) << ": " << mkd_count(files.size(), "file", "files") << "\n";
    return 0;
}

// text as a JSON string.
std::string json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// The file of disk 1's folder that DOS opens as name (any case), or "".
fs::path on_disk(const fs::path& disk, const std::string& name) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(disk, ec))
        if (pc::dos::dos_upper_text(e.path().filename().string()) == pc::dos::dos_upper_text(name)) return e.path();
    return {};
}

// What the page needs of the set in out: its manifest on disk 1 and the
// check among disk 1's files (the one that ends in the check's record).
int describe(const fs::path& out) {
    const fs::path disk1 = out / "disk1";
    const fs::path file = on_disk(disk1, INST_MANIFEST);
    const std::string bytes = file.empty() ? std::string() : slurp(file, TEXT_MAX);
    const std::string where = (disk1 / INST_MANIFEST).string();
    const char* body = nullptr;
    uint16_t length = 0;
    const char* why = inst_record_alone(bytes.data(), bytes.size(), INST_RECORD_INSTALLER, body, length);
    InstManifestTables tables;
    InstManifest m{};
    if (why == nullptr) why = inst_parse_manifest(body, length, tables, m);
    if (why != nullptr) return failed(where + " " + why + " Make the set again with " + g_self + ".");

    std::string check;
    for (uint16_t i = 0; i < m.files.count && check.empty(); ++i) {
        const char* source = m.files.texts[2 * i];
        const char* dest = m.files.texts[2 * i + 1];
        const fs::path program = on_disk(disk1, source + INST_FLOPPY_ROOT_LENGTH);
        const std::string text = program.empty() ? std::string() : slurp(program, MKD_DOS_PROGRAM_MAX);
        const char* record = nullptr;
        uint16_t record_length = 0;
        if (inst_record_at_end(text.data(), text.size(), INST_RECORD_CHECK, record, record_length) == nullptr)
            check = std::string(m.default_target) + "\\" + pc::dos::dos_upper_text(pkg_plain(dest));
    }
    // Each disk's archives, in the order the installer unpacks them: the
    // file on the disk and the directory below the target it goes into.
    std::string unpacks;
    for (uint16_t d = 0; d < m.disk_count; ++d) {
        const InstDisk& disk = m.disks[d];
        unpacks += d == 0 ? "[" : ", [";
        for (uint16_t i = 0; i < disk.count; ++i) {
            const std::string archive = disk.archives[2 * i] + INST_FLOPPY_ROOT_LENGTH;
            unpacks += (i == 0 ? "{\"archive\": " : ", {\"archive\": ") + json(archive + INST_ARCHIVE_EXTENSION) +
                       ", \"dest\": " + json(disk.archives[2 * i + 1]) + "}";
        }
        unpacks += "]";
    }
    std::cout << "{\"title\": " << json(m.name) << ", \"target\": " << json(m.default_target)
              << ", \"play\": " << json(m.play) << ", \"disks\": " << m.disk_count << ", \"check\": " << json(check)
              << ", \"unpacks\": [" << unpacks << "]}\n";
    return 0;
}

// The program files the disks carry: the emulated machine's, or the DOS
// programs of dos_bin.
bool load_programs(bool host, const fs::path& dos_bin, MkdDosPrograms& dos_programs, PkgPrograms& programs,
                   std::string& error) {
    if (host) {
        programs = mkd_program_file;
        return true;
    }
    for (const auto& [program, file] : MKD_DOS_PROGRAMS) {
        fs::path path = dos_bin / file;
        std::string bytes = slurp(path, MKD_DOS_PROGRAM_MAX);
        if (!pc::is_mz_image(bytes)) {
            error = "cannot read the DOS program " + path.string() +
                    " (the kit's DOS programs; --dos-bin DIR names others, --host the emulated machine's)";
            return false;
        }
        dos_programs[program] = std::move(bytes);
    }
    programs = [&dos_programs](const std::string& program) { return dos_programs.at(program); };
    return true;
}

// The disk file of the check, by the name it has on disk 1, or "".
std::string check_file(const PkgDescription& desc) {
    for (const PkgCopy& c : desc.copies)
        if (c.is_check) return pc::dos::dos_upper_text(c.disk_name);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0) g_self = fs::path(argv[0]).filename().string();
    std::string dos_bin = mkd_kit_path(MKD_KIT_DOS, KALDRIX_DOS_BIN).string();
    std::string manifest_file;
    bool game = false, describe_set = false, host = false, strict = false, named_bin = false, check = false;
    MkdOutRules rules;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dos-bin" || a == "--manifest" || a == "--keep") {
            if (++i == argc) return usage();
            (a == "--dos-bin" ? dos_bin : a == "--manifest" ? manifest_file : rules.keep.emplace_back()) = argv[i];
            named_bin = named_bin || a == "--dos-bin";
        } else if (a == "--check") {
            check = true;
        } else if (a == "--game-folder") {
            game = true;
        } else if (a == "--describe") {
            describe_set = true;
        } else if (a == "--host") {
            host = true;
        } else if (a == "--strict") {
            strict = true;
        } else if (a == "-h" || a == "--help" || a == "/?") {
            std::cout << usage_text()
                      << "Builds the installation disks of package description DESC from the files in FOLDER\n"
                         "into OUT: the disks as folders and as floppy images, and the check's list. See the\n"
                         "guide in the kit's README (\"Packaging your own program\").\n";
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            words.push_back(a);
        }
    }
    const bool packaging = !game && !describe_set;
    const bool out_options = !rules.keep.empty() || check;
    if ((host && named_bin) || (!packaging && (host || named_bin || strict || out_options || !manifest_file.empty())) ||
        (!manifest_file.empty() && (strict || out_options)) || (game && describe_set))
        return usage();
    if (game) return words.size() == 2 ? game_folder(words[0], words[1]) : usage();
    if (describe_set) return words.size() == 1 ? describe(words[0]) : usage();
    if (words.size() < 2 || words.size() > 3 || (!manifest_file.empty() && words.size() != 2)) return usage();

    const std::string& desc_path = words[0];
    std::string desc_text, error;
    if (!mkd_read_file(desc_path, TEXT_MAX, desc_text, error)) return failed("cannot read " + error);
    std::istringstream in(desc_text);
    PkgDescription desc;
    if (!pkg_parse(in, desc, error)) return failed(desc_path + ": " + error);
    rules.folder = words[1];
    if (words.size() == 3 && !mkd_out_check(words[2], rules, error)) return failed(error);

    MkdDosPrograms dos_programs;
    PkgPrograms programs;
    if (!load_programs(host, dos_bin, dos_programs, programs, error)) return failed(error);

    // The folder scanned once: the set is made of its files, and those that
    // no line names are said, or refused.
    PkgFolder folder;
    if (!pkg_scan_folder(words[1], folder, error)) return failed(desc_path + ": " + error);
    MkdSet set;
    PkgLayout layout;
    if (!pkg_make_set(desc, folder, programs, set, layout, error)) return failed(desc_path + ": " + error);
    const std::vector<fs::path> unlisted = pkg_unlisted(desc, folder);
    for (const fs::path& rel : unlisted) {
        const std::string file = (fs::path(words[1]) / rel).string();
        if (strict)
            return failed(desc_path + ": " + file + " is in the folder, and no line names it (--strict" +
                          (unlisted.size() > 1
                               ? "; " + mkd_count(unlisted.size() - 1, "more such file", "more such files")
                               : std::string()) +
                          ")");
        std::cerr << g_self << ": " << mkd_printable(file) << " is in the folder, and no line of " << desc_path
                  << " names it: it is left off the disks\n";
    }

    if (!manifest_file.empty()) {
        std::string records;
        if (!pkg_installer_record(desc, layout, records, error)) return failed(desc_path + ": " + error);
        records += pkg_check_record(desc);
        if (!mkd_write_file(manifest_file, records, error)) return failed(error);
        std::cout << mkd_printable(manifest_file) << ": the package manifest of " << desc.title << "\n";
        return 0;
    }
    if (check) return 0;
    if (words.size() == 3) {
        std::vector<MkdOutFile> files;
        if (!host &&
            !mkd_dos_images(set, files, error, desc.format.kb, desc.format.image_bytes, pkg_volume_label(desc.title)))
            return failed(error);
        mkd_set_files(set, files);
        if (!layout.list_name.empty()) files.push_back({layout.list_name, layout.list});
        if (!mkd_out_write(words[2], rules, files, error)) return failed(error);
        for (const MkdDiskImage& disk : set.disks)
            std::cout << "disk" << disk.number << ": " << mkd_count(disk.files.size(), "file", "files") << ", "
                      << disk.used << " of " << disk.capacity << " bytes"
                      << (host ? "" : ", floppy image disk" + std::to_string(disk.number) + ".img") << "\n";
    }
    std::cout << desc.title << ": " << mkd_count(set.disks.size(), "disk", "disks") << " of " << desc.format.kb
              << " KB, " << mkd_count(set.installed.size(), "installed file", "installed files") << ", "
              << mkd_count(set.installed_bytes, "byte", "bytes") << ", " << layout.space_kb << " KB needed\n";
    const std::string check_disk_file = check_file(desc);
    if (!check_disk_file.empty())
        std::cout << "its check: " << desc.target << "\\" << check_disk_file << " (" << pkg_check_name(desc)
                  << " /?), reads " << layout.list_name << "\n";
    return 0;
}
