#include "packaging/package/pkg_set.h"
#include "platform/formats/dos_path_text.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "install/inst_contract.h"
#include "packaging/disks/mkd_zip.h"
#include "packaging/package/pkg_paths.h"
#include "packaging/package/pkg_texts.h"

namespace fs = std::filesystem;

namespace {

// The installer's own files on disk 1, under the names it opens, and the
// host programs whose program files they are.
struct SystemFile {
    const char* disk_name;
    const char* program;
};
constexpr SystemFile DIRECTORY_TOOL = {INST_DIRECTORY_TOOL_NAME, "hopto"};
constexpr SystemFile EXTRACTOR = {INST_EXTRACTOR, "xpand"};
constexpr SystemFile CHECKER = {INST_CHECKER, "tunesys"};
constexpr SystemFile INSTALLER = {INST_INSTALLER, "install"};
constexpr const char* CHECK_PROGRAM = "kaldrix";

// The highest free-space figure DOS's query can report, in KB.
constexpr uint64_t SPACE_MAX_KB = 65534;

uint32_t crc_of(const std::string& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(crc);
}

uint64_t clusters(uint64_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

// The set while it is built: what the installation leaves, every disk's
// files, and the names each is claimed under.
struct Build {
    const PkgDescription& desc;
    const fs::path& folder;
    std::string& error;
    MkdSet set{};  // the installed files; the disks at the end
    std::vector<MkdDiskImage> disks = std::vector<MkdDiskImage>(1);
    std::map<std::string, int> installed_at{};  // installed paths, folded, to their line (0: the installer's own)
    std::map<std::string, int> disk_names{};    // every disk's file names, folded, to their line
    std::set<std::string> made = {""};          // directories made, folded; "" the target itself
};

// An archive's members before it is zipped: the list of installed files is
// known only when every other member is.
struct Zipped {
    std::vector<MkdZipMember> members;
    int list = -1;  // the list's member, -1 for none
    std::string bytes;
};

// The list of installed files: where it is declared, under which name.
struct ListPlace {
    int line = 0;  // 0: there is none
    std::string name;
};

bool fail(Build& b, int line, const std::string& why) {
    b.error = (line > 0 ? pkg_line(line) : "") + why;
    return false;
}

// What a name claimed on line (0: by the installer) is called in a reason.
std::string other(int line) {
    return line > 0 ? "the file of line " + std::to_string(line) : std::string("the installer's own file");
}

// The folder's file at its installed place, read whole into bytes.
bool read_file(Build& b, int line, const std::string& installed, std::string& bytes) {
    std::string rel = installed;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path path = b.folder / rel;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail(b, line, path.string() + ": no such file");
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return fail(b, line, path.string() + ": cannot be read");
    return true;
}

// path as an installed path of its own: no other one folds to it in DOS.
bool claim(Build& b, int line, const std::string& path) {
    auto [at, fresh] = b.installed_at.insert({pc::dos::dos_upper_text(path), line});
    if (!fresh) return fail(b, line, path + " and " + other(at->second) + " fold to one name in DOS");
    return true;
}

// path below the default target within DOS's directory limit.
bool within_dos_limit(Build& b, int line, const std::string& path) {
    std::string whole = b.desc.target + "\\" + path;
    // The characters after "X:\".
    if (whole.size() - 3 > INST_DOS_DIR_MAX)
        return fail(
            b, line,
            whole + " passes DOS's limit of " + std::to_string(INST_DOS_DIR_MAX + 1) + " characters after the drive");
    return true;
}

// A file the installation leaves at path, with its size and CRC-32 for the list.
bool install(Build& b, int line, const std::string& path, const std::string& bytes) {
    if (!claim(b, line, path) || !within_dos_limit(b, line, path)) return false;
    b.set.installed.push_back({path, static_cast<uint32_t>(bytes.size()), crc_of(bytes)});
    b.set.installed_bytes += bytes.size();
    return true;
}

// The directories of the "dir" lines, each with the ones above it (the
// directory tool makes missing parents): none made twice, each within
// DOS's limit.
bool make_dirs(Build& b) {
    for (const auto& [line, dir] : b.desc.dirs) {
        if (!b.made.insert(pc::dos::dos_upper_text(dir)).second)
            return fail(b, line, "directory " + dir + " is made twice");
        if (!within_dos_limit(b, line, dir)) return false;
        for (std::string up = pkg_parent(dir); !up.empty(); up = pkg_parent(up))
            b.made.insert(pc::dos::dos_upper_text(up));
    }
    return true;
}

// dir ("" the target itself) is made before anything goes into it.
bool needs_dir(Build& b, int line, const std::string& dir) {
    if (b.made.count(pc::dos::dos_upper_text(dir)) != 0) return true;
    return fail(b, line, "directory " + dir + " is not made by any \"dir\" line");
}

// A file on disk number d (from 0), under a name no other file of any disk
// folds to, counted in whole clusters.
bool add_to_disk(Build& b, size_t d, int line, const std::string& name, std::string bytes) {
    auto [at, fresh] = b.disk_names.insert({pc::dos::dos_upper_text(name), line});
    if (!fresh) return fail(b, line, name + " and " + other(at->second) + " fold to one name on the disks");
    MkdDiskImage& disk = b.disks[d];
    disk.used += clusters(bytes.size(), b.desc.format.cluster);
    disk.files.push_back({name, std::move(bytes)});
    return true;
}

// Disk 1's program files: the directory tool and the extractor, the copies
// in order, the checker and the installer; all within one disk. The
// extractor's working copy, the tools' log and the installer's record of
// the run take their names in the target as well.
bool lay_out_disk1(Build& b, const PkgPrograms& programs) {
    if (!add_to_disk(b, 0, 0, DIRECTORY_TOOL.disk_name, programs(DIRECTORY_TOOL.program)) ||
        !add_to_disk(b, 0, 0, EXTRACTOR.disk_name, programs(EXTRACTOR.program)))
        return false;
    b.installed_at[pc::dos::dos_upper_text(EXTRACTOR.disk_name)] = 0;  // the working copy, deleted at the end
    b.installed_at[pc::dos::dos_upper_text(INST_TOOL_LOG)] = 0;        // the tools' log while they run
    b.installed_at[pc::dos::dos_upper_text(INST_RUN_RECORD)] = 0;      // what the run has made, while it runs
    for (const PkgCopy& c : b.desc.copies) {
        const std::string dest = pkg_plain(c.dest);
        std::string bytes;
        if (c.is_check) {
            bytes = programs(CHECK_PROGRAM);
        } else if (!read_file(b, c.line, dest, bytes)) {
            return false;
        }
        if (!needs_dir(b, c.line, pkg_parent(dest)) || !install(b, c.line, dest, bytes) ||
            !add_to_disk(b, 0, c.line, c.disk_name, std::move(bytes)))
            return false;
    }
    std::string checker = programs(CHECKER.program);
    if (!install(b, 0, CHECKER.disk_name, checker) || !add_to_disk(b, 0, 0, CHECKER.disk_name, checker) ||
        !add_to_disk(b, 0, 0, INSTALLER.disk_name, programs(INSTALLER.program)))
        return false;
    const PkgFormat& format = b.desc.format;
    if (b.disks[0].used > format.capacity)
        return fail(b, 0,
                    "disk 1's program files take " + std::to_string(b.disks[0].used) + " bytes, a " +
                        std::to_string(format.kb) + " KB disk holds " + std::to_string(format.capacity));
    return true;
}

// The list of installed files as a member of arc: in the target itself,
// the only one.
bool place_list(Build& b, const PkgArchive& arc, const PkgMember& m, ListPlace& list) {
    if (!arc.dest.empty() || m.path.find('\\') != std::string::npos)
        return fail(b, m.line,
                    "the check reads its list " + m.path +
                        " from the target itself (a name in an archive unpacked into \".\")");
    if (list.line != 0)
        return fail(b, m.line,
                    "a second list of installed files (the first on line " + std::to_string(list.line) + ")");
    list.line = m.line;
    list.name = pc::dos::dos_upper_text(m.path);
    return claim(b, m.line, m.path) && within_dos_limit(b, m.line, m.path);
}

// Every archive's members with their bytes from the folder, in order; the
// list's member stays empty until the list is known.
bool read_members(Build& b, std::vector<Zipped>& zipped, ListPlace& list) {
    zipped.assign(b.desc.archives.size(), Zipped{});
    for (size_t a = 0; a < b.desc.archives.size(); ++a) {
        const PkgArchive& arc = b.desc.archives[a];
        if (!needs_dir(b, arc.line, arc.dest)) return false;
        for (const PkgMember& m : arc.members) {
            std::string path = pkg_join(arc.dest, m.path);
            std::string stored = m.path;
            std::replace(stored.begin(), stored.end(), '\\', '/');
            if (m.is_list) {
                if (!place_list(b, arc, m, list)) return false;
                zipped[a].list = static_cast<int>(zipped[a].members.size());
                zipped[a].members.push_back({stored, {}});
                continue;
            }
            std::string bytes;
            if (!read_file(b, m.line, path, bytes) || !install(b, m.line, path, bytes)) return false;
            zipped[a].members.push_back({stored, std::move(bytes)});
        }
    }
    return true;
}

// A check reads its list: there must be one.
bool check_has_list(Build& b, const ListPlace& list) {
    for (const PkgCopy& c : b.desc.copies)
        if (c.is_check && list.line == 0)
            return fail(b, c.line, "the check needs its list: a \"list NAME\" line in an archive unpacked into \".\"");
    return true;
}

// The check's list: a heading, then size, CRC-32 and path of every
// installed file, CR LF line ends.
std::string installed_list(const std::string& title, const std::vector<ToolListEntry>& installed) {
    std::string list = "; " + title + ": the files of an installation, as size, CRC-32 and path.\r\n";
    for (const ToolListEntry& e : installed) list += tool_list_format(e) + "\r\n";
    return list;
}

// The deepest directory below the target, made or holding a file, which
// bounds how long a target the installer can take.
std::string deepest_dir(const PkgDescription& desc, const std::vector<ToolListEntry>& installed) {
    std::string deepest;
    auto deeper = [&](const std::string& dir) {
        if (dir.size() > deepest.size()) deepest = dir;
    };
    for (const auto& [line, dir] : desc.dirs) deeper(dir);
    for (const ToolListEntry& e : installed) deeper(pkg_parent(e.path));
    return deepest;
}

// The archives zipped, the list in its member, and placed on the disks in
// order: the next disk starts when an archive does not fit the current one.
bool lay_out_archives(Build& b, std::vector<Zipped>& zipped, const std::string& list, PkgLayout& layout) {
    const PkgFormat& format = b.desc.format;
    layout.disk_archives.resize(1);
    for (size_t a = 0; a < b.desc.archives.size(); ++a) {
        const PkgArchive& arc = b.desc.archives[a];
        Zipped& z = zipped[a];
        if (z.list >= 0) z.members[static_cast<size_t>(z.list)].bytes = list;
        std::string why;
        if (!mkd_zip(z.members, z.bytes, why)) return fail(b, arc.line, "archive " + arc.name + ": " + why);
        uint64_t size = clusters(z.bytes.size(), format.cluster);
        if (size > format.capacity)
            return fail(b, arc.line,
                        "archive " + arc.name + " takes " + std::to_string(size) + " bytes, larger than a " +
                            std::to_string(format.kb) + " KB disk (" + std::to_string(format.capacity) + ")");
        if (b.disks.back().used + size > format.capacity) {
            b.disks.emplace_back();
            layout.disk_archives.emplace_back();
        }
        if (!add_to_disk(b, b.disks.size() - 1, arc.line, arc.name, std::move(z.bytes))) return false;
        layout.disk_archives.back().push_back(a);
    }
    return true;
}

// Each later disk's probe: the file named for it, which must be on it, or
// else the disk's first archive.
bool find_probes(Build& b, PkgLayout& layout) {
    layout.probes.assign(b.disks.size(), "");
    for (const auto& [disk, named] : b.desc.probes) {
        const auto& [line, name] = named;
        if (static_cast<size_t>(disk) > b.disks.size())
            return fail(
                b, line,
                "disk " + std::to_string(disk) + " is not in the set (" + std::to_string(b.disks.size()) + " disks)");
        const MkdDiskImage& image = b.disks[static_cast<size_t>(disk) - 1];
        const std::string wanted = pc::dos::dos_upper_text(name);
        bool there = std::any_of(image.files.begin(), image.files.end(), [&](const MkdDiskImage::File& f) {
            return pc::dos::dos_upper_text(f.name) == wanted;
        });
        if (!there) return fail(b, line, name + " is not a file of disk " + std::to_string(disk));
        layout.probes[static_cast<size_t>(disk) - 1] = name;
    }
    for (size_t d = 1; d < b.disks.size(); ++d)
        if (layout.probes[d].empty()) layout.probes[d] = b.disks[d].files.front().name;
    return true;
}

// Each disk numbered and within its floppy's root directory slots, and its
// prompt within the dialog.
bool check_disks(Build& b) {
    const PkgFormat& format = b.desc.format;
    for (size_t d = 0; d < b.disks.size(); ++d) {
        MkdDiskImage& image = b.disks[d];
        image.number = static_cast<int>(d + 1);
        image.capacity = format.capacity;
        if (image.files.size() > format.root_entries)
            return fail(b, 0,
                        "disk " + std::to_string(d + 1) + " has " + std::to_string(image.files.size()) + " files, a " +
                            std::to_string(format.kb) + " KB disk's root holds " + std::to_string(format.root_entries));
        std::string prompt = pkg_disk_prompt(b.desc.title, d + 1, b.disks.size());
        if (pkg_prompt_width(prompt) > static_cast<size_t>(INST_DIALOG_WIDTH))
            return fail(b, 0,
                        "the prompt for disk " + std::to_string(d + 1) + " of " + std::to_string(b.disks.size()) +
                            " does not fit the dialog: shorten the title");
    }
    return true;
}

// The free space the target drive must have: the description's, or every
// installed file's size in whole KB and the margin.
bool space_needed(Build& b, uint32_t& space_kb) {
    if (b.desc.space_kb != 0) {
        space_kb = b.desc.space_kb;
        return true;
    }
    uint64_t folder_bytes = 0;
    for (const ToolListEntry& e : b.set.installed) folder_bytes += e.size;
    uint64_t kb = (folder_bytes + 1023) / 1024 + PKG_SPACE_MARGIN_KB;
    if (kb > SPACE_MAX_KB)
        return fail(
            b, 0, "the program needs " + std::to_string(kb) + " KB, more than " + std::to_string(SPACE_MAX_KB) + " KB");
    space_kb = static_cast<uint32_t>(kb);
    return true;
}

}  // namespace

bool pkg_make_set(const PkgDescription& desc, const fs::path& folder, const PkgPrograms& programs, MkdSet& set,
                  PkgLayout& layout, std::string& error) {
    Build b{desc, folder, error};
    std::vector<Zipped> zipped;
    ListPlace list;
    if (!make_dirs(b) || !lay_out_disk1(b, programs) || !read_members(b, zipped, list) || !check_has_list(b, list))
        return false;
    PkgLayout laid;
    laid.list_name = list.name;
    laid.list = installed_list(desc.title, b.set.installed);
    laid.deepest_dir = deepest_dir(desc, b.set.installed);
    if (!lay_out_archives(b, zipped, laid.list, laid) || !find_probes(b, laid) || !check_disks(b) ||
        !space_needed(b, laid.space_kb))
        return false;
    b.set.disks = std::move(b.disks);
    set = std::move(b.set);
    layout = std::move(laid);
    return true;
}
