#include "packaging/package/pkg_set.h"
#include "platform/formats/dos_path_text.h"

#include <algorithm>
#include <map>
#include <set>

#include "install/inst_contract.h"
#include "packaging/disks/mkd_confine.h"
#include "packaging/disks/mkd_count.h"
#include "packaging/disks/mkd_zip.h"
#include "packaging/package/pkg_folder.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_paths.h"
#include "packaging/package/pkg_texts.h"
#include "tools/xpand/xpd_names.h"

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

// The highest free-space figure DOS's query can report, in KB.
constexpr uint64_t SPACE_MAX_KB = MKD_INSTALLATION_MAX_KB;
// A FAT directory entry.
constexpr uint64_t DIR_ENTRY_BYTES = 32;

// A directory of the installation, and the line it comes from.
struct DirAt {
    int line;
    bool made;         // by a "dir" line; else on the way to the path of its line
    std::string path;  // as that line spells it
};

// What the first layout read from the folder and zipped, which a layout
// with more room for the manifest takes again: each file is read and each
// archive zipped once.
struct Kept {
    MkdFolder folder;                          // the package's folder, open
    std::map<std::string, std::string> files;  // by installed path, as the description spells it
    std::map<size_t, std::string> zipped;      // by archive index
};

// The set while it is built: what the installation leaves, every disk's
// files, and the names each is claimed under.
struct Build {
    const PkgDescription& desc;
    Kept& kept;              // the folder, read beneath it, and what is read and zipped
    const PkgFolder& files;  // the folder's files by their DOS names
    std::string& error;
    uint64_t manifest_room;  // bytes kept on disk 1 for the installer's manifest
    MkdSet set{};            // the installed files; the disks at the end
    std::vector<MkdDiskImage> disks = std::vector<MkdDiskImage>(1);
    std::map<std::string, int> installed_at{};  // installed paths, folded, to their line (0: the installer's own)
    std::map<std::string, DirAt> dirs_at{};     // every directory below the target, folded, to where it comes from
    std::map<std::string, int> disk_names{};    // every disk's file names, folded, to their line
    std::set<std::string> made = {""};          // directories made, folded; "" the target itself
    uint64_t extractor_bytes = 0;               // the extractor's working copy in the target
};

// An archive's members before it is zipped: the list of installed files is
// known only when every other member is.
struct Zipped {
    std::vector<MkdZipMember> members;
    int list = -1;  // the list's member, -1 for none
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

// What a directory is called in a reason.
std::string other_dir(const DirAt& dir) {
    return dir.made ? "the directory of line " + std::to_string(dir.line)
                    : "a directory on the way to the path of line " + std::to_string(dir.line);
}

// The folder's file at its installed place, whatever the case of its name
// (as the folder's scan found it), read whole into bytes when it is at most limit bytes (what is read is
// sized first). room says what limit is.
bool read_file(Build& b, int line, const std::string& installed, uint64_t limit, const std::string& room,
               std::string& bytes) {
    // An earlier layout read it against the same limit: the files before
    // it are the same.
    if (auto kept = b.kept.files.find(installed); kept != b.kept.files.end()) {
        bytes = kept->second;
        return true;
    }
    // The scan's name for it; a path it did not find (below a link, or
    // none) is opened as written, which says why it cannot be read.
    const fs::path found = pkg_folder_file(b.files, installed);
    const std::string rel = found.empty() ? installed : found.string();
    uint64_t size = 0;
    std::string why;
    if (!b.kept.folder.size_of(rel, size, why)) return fail(b, line, why);
    if (size > limit) return fail(b, line, installed + " is " + std::to_string(size) + " bytes, more than " + room);
    if (!b.kept.folder.read(size, bytes, why)) return fail(b, line, why);
    b.kept.files.emplace(installed, bytes);
    return true;
}

// No level of path bears the extractor's own name, which it refuses.
bool not_reserved(Build& b, int line, const std::string& path) {
    for (const std::string& level : pkg_split(path))
        if (pc::dos::dos_upper_text(level) == XPD_RECORD_NAME)
            return fail(b, line, level + " is the extractor's own name (its record of its temporaries)");
    return true;
}

// A directory named in a reason given on its own line.
std::string dir_text(bool made, const std::string& dir) {
    return made ? "directory " + dir : dir + " (a directory on the way to this line's path)";
}

// A directory of the installation that the installer's own file name takes.
bool own_name_clash(Build& b, const DirAt& dir) {
    return fail(b, dir.line, dir_text(dir.made, dir.path) + " and the installer's own file fold to one name in DOS");
}

// dir and every directory above it as directories of the installation: no
// installed file has the name of one.
bool add_dirs(Build& b, int line, const std::string& dir, bool made) {
    for (std::string d = dir; !d.empty(); d = pkg_parent(d)) {
        const bool made_here = made && d == dir;
        if (auto f = b.installed_at.find(pc::dos::dos_upper_text(d)); f != b.installed_at.end())
            return fail(b, line, dir_text(made_here, d) + " and " + other(f->second) + " fold to one name in DOS");
        b.dirs_at.insert({pc::dos::dos_upper_text(d), DirAt{line, made_here, d}});
    }
    return true;
}

// path as an installed path of its own: no other file or directory folds
// to it in DOS, and the directories on its way are no files.
bool claim(Build& b, int line, const std::string& path) {
    if (!not_reserved(b, line, path)) return false;
    if (auto d = b.dirs_at.find(pc::dos::dos_upper_text(path)); d != b.dirs_at.end())
        return line == 0 ? own_name_clash(b, d->second)
                         : fail(b, line, path + " and " + other_dir(d->second) + " fold to one name in DOS");
    auto [at, fresh] = b.installed_at.insert({pc::dos::dos_upper_text(path), line});
    if (!fresh) return fail(b, line, path + " and " + other(at->second) + " fold to one name in DOS");
    return add_dirs(b, line, pkg_parent(path), false);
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

// path claimed for a file the installation leaves, within DOS's limit:
// checked before the file is read.
bool claim_path(Build& b, int line, const std::string& path) {
    return claim(b, line, path) && within_dos_limit(b, line, path);
}

// The directories of the "dir" lines, each with the ones above it (the
// directory tool makes missing parents): none made twice, each within
// DOS's limit.
bool make_dirs(Build& b) {
    for (const auto& [line, dir] : b.desc.dirs) {
        if (!b.made.insert(pc::dos::dos_upper_text(dir)).second)
            return fail(b, line, "directory " + dir + " is made twice");
        if (!within_dos_limit(b, line, dir) || !not_reserved(b, line, dir) || !add_dirs(b, line, dir, true))
            return false;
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
    disk.used += mkd_clusters(bytes.size(), b.desc.format.cluster);
    disk.files.push_back({name, std::move(bytes)});
    return true;
}

// Disk 1's program files: the directory tool and the extractor, the copies
// in order, the checker and the installer; all within one disk. The
// extractor's working copy, the tools' log and the installer's record of
// the run take their names in the target as well.
bool lay_out_disk1(Build& b, const PkgPrograms& programs) {
    const std::string extractor = programs(EXTRACTOR.program);
    b.extractor_bytes = extractor.size();
    if (!add_to_disk(b, 0, 0, DIRECTORY_TOOL.disk_name, programs(DIRECTORY_TOOL.program)) ||
        !add_to_disk(b, 0, 0, EXTRACTOR.disk_name, extractor))
        return false;
    // The extractor's working copy, deleted at the end, the tools' log while
    // they run and the record of what the run has made: names of the
    // installer's own in the target.
    for (const char* own : {EXTRACTOR.disk_name, INST_TOOL_LOG, INST_RUN_RECORD}) {
        if (auto d = b.dirs_at.find(pc::dos::dos_upper_text(own)); d != b.dirs_at.end())
            return own_name_clash(b, d->second);
        b.installed_at[pc::dos::dos_upper_text(own)] = 0;
    }
    const PkgFormat& disk = b.desc.format;
    const std::string disk_room =
        "a " + std::to_string(disk.kb) + " KB disk holds (" + std::to_string(disk.capacity) + ")";
    for (const PkgCopy& c : b.desc.copies) {
        const std::string dest = pkg_plain(c.dest);
        if (!needs_dir(b, c.line, pkg_parent(dest)) || !claim_path(b, c.line, dest)) return false;
        std::string bytes;
        if (c.is_check) {
            bytes = programs(MKD_CHECK_PROGRAM) + pkg_check_record(b.desc);
        } else if (!read_file(b, c.line, dest, disk.capacity, disk_room, bytes)) {
            return false;
        }
        mkd_record_installed(b.set, dest, bytes);
        if (!add_to_disk(b, 0, c.line, c.disk_name, std::move(bytes))) return false;
    }
    std::string checker = programs(CHECKER.program);
    if (!claim_path(b, 0, CHECKER.disk_name)) return false;
    mkd_record_installed(b.set, CHECKER.disk_name, checker);
    if (!add_to_disk(b, 0, 0, CHECKER.disk_name, checker) ||
        !add_to_disk(b, 0, 0, INSTALLER.disk_name, programs(INSTALLER.program)) ||
        !add_to_disk(b, 0, 0, INST_MANIFEST, std::string(b.manifest_room, '\0')))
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
    return claim_path(b, m.line, m.path);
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
            const uint64_t left = SPACE_MAX_KB * 1024 - std::min<uint64_t>(b.set.installed_bytes, SPACE_MAX_KB * 1024);
            if (!claim_path(b, m.line, path) || !read_file(b, m.line, path, left,
                                                           "an installation holds beside the files before it (" +
                                                               std::to_string(SPACE_MAX_KB) + " KB in all)",
                                                           bytes))
                return false;
            mkd_record_installed(b.set, path, bytes);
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
        auto kept = b.kept.zipped.find(a);
        if (kept == b.kept.zipped.end()) {
            Zipped& z = zipped[a];
            if (z.list >= 0) z.members[static_cast<size_t>(z.list)].bytes = list;
            std::string bytes, why;
            if (!mkd_zip(z.members, bytes, why)) return fail(b, arc.line, "archive " + arc.name + ": " + why);
            kept = b.kept.zipped.emplace(a, std::move(bytes)).first;
        }
        const std::string& bytes = kept->second;
        uint64_t size = mkd_clusters(bytes.size(), format.cluster);
        if (size > format.capacity)
            return fail(b, arc.line,
                        "archive " + arc.name + " takes " + std::to_string(size) + " bytes, larger than a " +
                            std::to_string(format.kb) + " KB disk (" + std::to_string(format.capacity) +
                            "), which holds " + std::to_string(format.capacity / 1024) +
                            " KB of files: split its files over more archives, or choose a larger format");
        if (b.disks.back().used + size > format.capacity) {
            b.disks.emplace_back();
            layout.disk_archives.emplace_back();
        }
        if (!add_to_disk(b, b.disks.size() - 1, arc.line, arc.name, bytes)) return false;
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
            return fail(b, line,
                        "disk " + std::to_string(disk) + " is not in the set (" +
                            mkd_count(b.disks.size(), "disk", "disks") + ")");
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

// The room every file of the installation takes on a hard disk of
// PKG_CLUSTER_BYTES clusters: each installed file, the list, the
// extractor's working copy, the tools' log and the extractor's record of
// its temporaries in whole clusters; each directory, the target's own
// included, in whole clusters of its 32-byte entries (".", "..", the
// extractor's record and what it holds).
uint64_t room_on_disk(const Build& b, uint64_t list_bytes) {
    std::map<std::string, uint64_t> entries = {{"", 3 + 2}};  // the target: also the working copy and the log
    for (const auto& [dir, at] : b.dirs_at) {
        entries[dir] += 3;
        ++entries[pkg_parent(dir)];
    }
    uint64_t room = mkd_clusters(list_bytes, PKG_CLUSTER_BYTES) + mkd_clusters(b.extractor_bytes, PKG_CLUSTER_BYTES) +
                    2 * PKG_CLUSTER_BYTES;
    for (const ToolListEntry& e : b.set.installed) {
        room += mkd_clusters(e.size, PKG_CLUSTER_BYTES);
        ++entries[pc::dos::dos_upper_text(pkg_parent(e.path))];
    }
    if (list_bytes != 0) ++entries[""];
    for (const auto& [dir, count] : entries) room += mkd_clusters(count * DIR_ENTRY_BYTES, PKG_CLUSTER_BYTES);
    return room;
}

// The free space the target drive must have: the description's, which
// may not be below what the installed files hold, or the room they take
// on a hard disk (room_on_disk).
bool space_needed(Build& b, uint64_t list_bytes, uint32_t& space_kb) {
    uint64_t bare = list_bytes;
    for (const ToolListEntry& e : b.set.installed) bare += e.size;
    const uint64_t bare_kb = (bare + 1023) / 1024;
    if (b.desc.space_kb != 0) {
        if (b.desc.space_kb < bare_kb)
            return fail(b, b.desc.space_line,
                        "space " + std::to_string(b.desc.space_kb) + " is less than the " + std::to_string(bare_kb) +
                            " KB the installed files hold");
        space_kb = b.desc.space_kb;
        return true;
    }
    uint64_t kb = (room_on_disk(b, list_bytes) + 1023) / 1024;
    if (kb > SPACE_MAX_KB)
        return fail(b, 0,
                    "the program needs " + std::to_string(kb) + " KB on a hard disk of " +
                        std::to_string(PKG_CLUSTER_BYTES / 1024) +
                        " KB clusters, more than the installer can ask for (" + std::to_string(SPACE_MAX_KB) +
                        " KB); a \"space\" line gives the figure for smaller clusters");
    space_kb = static_cast<uint32_t>(kb);
    return true;
}

// The set with room for the installer's manifest on disk 1 (its bytes
// left as zeros), of the files and archives kept from an earlier layout.
bool build_set(const PkgDescription& desc, const PkgFolder& files, const PkgPrograms& programs, Kept& kept,
               uint64_t manifest_room, MkdSet& set, PkgLayout& layout, std::string& error) {
    Build b{desc, kept, files, error, manifest_room};
    std::vector<Zipped> zipped;
    ListPlace list;
    if (!make_dirs(b) || !lay_out_disk1(b, programs) || !read_members(b, zipped, list) || !check_has_list(b, list))
        return false;
    PkgLayout laid;
    laid.list_name = list.name;
    laid.list = mkd_installed_list(desc.title, b.set.installed);
    laid.deepest_dir = deepest_dir(desc, b.set.installed);
    if (!lay_out_archives(b, zipped, laid.list, laid) || !find_probes(b, laid) || !check_disks(b) ||
        !space_needed(b, laid.list_name.empty() ? 0 : laid.list.size(), laid.space_kb))
        return false;
    b.set.disks = std::move(b.disks);
    set = std::move(b.set);
    layout = std::move(laid);
    return true;
}

}  // namespace

bool pkg_make_set(const PkgDescription& desc, const PkgFolder& files, const PkgPrograms& programs, MkdSet& set,
                  PkgLayout& layout, std::string& error) {
    // The installer's manifest lies on disk 1 and names the layout, which
    // its own size helps decide: the set is laid out with room for it until
    // the manifest of that layout fits the room. The room only grows, and
    // the manifest is bounded, so this ends. Each layout after the first
    // takes the files and archives the first read and zipped.
    Kept kept;
    if (!kept.folder.open(files.root, error)) return false;
    const uint32_t cluster = desc.format.cluster;
    uint64_t room = cluster;
    for (;;) {
        MkdSet built;
        PkgLayout laid;
        std::string record;
        if (!build_set(desc, files, programs, kept, room, built, laid, error) ||
            !pkg_installer_record(desc, laid, record, error))
            return false;
        if (record.size() <= room) {
            MkdDiskImage& disk1 = built.disks.front();
            for (MkdDiskImage::File& f : disk1.files)
                if (f.name == INST_MANIFEST) f.bytes = record;
            disk1.used = disk1.used - mkd_clusters(room, cluster) + mkd_clusters(record.size(), cluster);
            set = std::move(built);
            layout = std::move(laid);
            return true;
        }
        room = mkd_clusters(record.size(), cluster);
    }
}

bool pkg_make_set(const PkgDescription& desc, const fs::path& folder, const PkgPrograms& programs, MkdSet& set,
                  PkgLayout& layout, std::string& error) {
    PkgFolder files;
    return pkg_scan_folder(folder, files, error) && pkg_make_set(desc, files, programs, set, layout, error);
}
