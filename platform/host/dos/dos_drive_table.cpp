/*
 * Keeps the drives of the machine and turns DOS paths into places beneath a drive's root handle.
 * resolve fills in the current drive and directory, then walk goes down folder by folder through
 * the disk's name cache and puts link_target's result in place of each link on the way. The
 * outcome is names, not an open file. It points at a Disk owned by the table, so it must not be
 * used after that drive is mapped anew or unmapped.
 */
#include "platform/host/dos/dos_drive_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/common/names/dos_names.h"
#include "platform/formats/dos_path_text.h"

namespace pc::dos {
namespace fs = std::filesystem;
namespace {

// Index into the drive array: 'A' gives 0, 'Z' gives 25, and anything that is no letter gives -1.
int index_of(char letter) {
    letter = dos_upper(letter);
    return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

// "a/b/c" gives "a/b"; a name directly in the root gives "", the root itself.
std::string parent_of(const std::string& rel) {
    const std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// Walks parts down from the disk's root, names looked up in its cache. The
// folder that holds the last entry is always checked against the host; with
// `check_all` false the folders on the way are taken from the cache when it
// knows their names (a change there shows as the next folder missing, and
// the caller walks again with check_all).
std::optional<Resolved> walk(const Disk& disk, const std::vector<std::string>& parts, bool check_all) {
    Resolved out;
    out.parts = parts;
    out.disk = &disk;
    const int root_fd = disk.root.get();
    std::string folder;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Two layers of optional: the outer one is empty when the folder could not be looked at,
        // the inner one when the folder has no such name.
        std::optional<std::optional<HostEntry>> found = disk.names->find(root_fd, folder, parts[i], check_all || last);
        if (!found) return std::nullopt;  // the folder itself is out of reach
        const std::optional<HostEntry>& entry = *found;
        // A missing last entry is still a result, with exists false, so that a caller can create
        // it. A link in last place is reported and not followed.
        if (last) {
            out.parent = folder;
            out.name = entry ? entry->name : parts[i];
            out.exists = entry.has_value();
            out.link = entry && entry->link;
            out.is_folder = entry && entry->folder;
            return out;
        }
        if (!entry) return std::nullopt;
        const std::string rel = join_rel(folder, entry->name);
        if (entry->link) {
            std::optional<std::string> target = link_target(root_fd, disk.folder, rel);
            if (!target) return std::nullopt;
            // The target is already relative to the root, so it replaces the whole path walked so
            // far instead of being appended to it.
            folder = *target;
            out.via_link = true;
        } else if (entry->folder) {
            folder = rel;
        } else {
            return std::nullopt;
        }
    }
    // Reached only with no parts at all, as the last part returns from inside the loop.
    out.exists = true;  // the root
    out.is_folder = true;
    return out;
}

}  // namespace

int Resolved::open_parent() const {
    if (via_link) {
        errno = ELOOP;
        return -1;
    }
    return open_beneath(root_fd(), parent, O_PATH | O_DIRECTORY, 0, Links::none);
}

std::optional<std::string> link_target(int root_fd, const fs::path& root_folder, const std::string& rel) {
    UniqueFd link(open_beneath(root_fd, rel, O_PATH, 0, Links::none));
    if (!link) return std::nullopt;
    char buf[4096];
    const ssize_t n = ::readlinkat(link.get(), "", buf, sizeof buf);
    // A completely filled buffer may hold a target that was cut short, so it counts as unreadable.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return std::nullopt;
    const std::string target(buf, static_cast<std::size_t>(n));
    // A link at "a/l" with target "b" stands for "a/b".
    if (target[0] != '/') return join_rel(parent_of(rel), target);
    // An absolute link into the drive's own folder: the same place, named
    // from the root (the kernel refuses absolute targets beneath a root).
    const fs::path absolute(target);
    if (!path_within(root_folder, absolute)) return std::nullopt;
    const std::string inside = absolute.lexically_relative(root_folder).generic_string();
    return inside == "." ? std::string() : inside;
}

std::optional<fs::path> path_of_fd(int fd) {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    return p;
}

// Compares whole components, not characters: "/srv/c" holds "/srv/c/x" but not "/srv/cd".
bool path_within(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the empty name after a trailing separator
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

void DriveTable::map(const DriveConfig& config) {
    const int index = index_of(config.letter);
    if (index < 0) throw std::invalid_argument(std::string("bad drive letter '") + config.letter + "'");
    if (config.disks.empty()) throw std::invalid_argument(std::string("drive ") + config.letter + ": has no disk");
    // The new drive is built aside, so a bad folder throws before the table changes and an earlier
    // mapping stays.
    Drive drive;
    for (const fs::path& folder : config.disks) {
        std::error_code ec;
        Disk disk;
        disk.folder = fs::canonical(folder, ec);
        if (!ec) disk.root = UniqueFd(::open(disk.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (ec || !disk.root) {
            throw std::invalid_argument(std::string("drive ") + config.letter + ": " + folder.string() +
                                        " is not a folder");
        }
        drive.disks.push_back(std::move(disk));
    }
    drive.free_kb = config.free_kb;
    // The old disks take their name caches with them, so their counts are saved first and the
    // total of listings() does not drop.
    if (drives_[index]) {
        for (const Disk& d : drives_[index]->disks) dropped_listings_ += d.names->listings();
    }
    drives_[index] = std::move(drive);
}

void DriveTable::unmap(char letter) {
    const int index = index_of(letter);
    if (index < 0) return;
    if (drives_[index]) {
        for (const Disk& d : drives_[index]->disks) dropped_listings_ += d.names->listings();
    }
    drives_[index].reset();
    // With no current drive, paths without a drive letter fail to resolve until set_current picks
    // another.
    if (current_ == index) current_ = -1;
}

Drive* DriveTable::find(char letter) {
    const int index = index_of(letter);
    return (index >= 0 && drives_[index]) ? &*drives_[index] : nullptr;
}

const Drive* DriveTable::find(char letter) const {
    const int index = index_of(letter);
    return (index >= 0 && drives_[index]) ? &*drives_[index] : nullptr;
}

bool DriveTable::swap_disk(char letter) {
    Drive* drive = find(letter);
    if (!drive) return false;
    // Goes round: three disks give 0, 1, 2, 0. The current directory belonged to the disk taken
    // out, so the drive starts at the root again.
    drive->disk = (drive->disk + 1) % drive->disks.size();
    drive->cwd.clear();
    return true;
}

bool DriveTable::set_current(int drive) {
    if (drive < 0 || drive >= 26 || !drives_[drive]) return false;
    current_ = drive;
    return true;
}

std::optional<Resolved> DriveTable::resolve(std::string_view dos_path) const {
    std::optional<ParsedPath> parsed = parse_dos_path(dos_path);
    if (!parsed) return std::nullopt;
    // A negative parsed drive means that the path names none.
    const int index = parsed->drive >= 0 ? parsed->drive : current_;
    if (index < 0 || !drives_[index]) return std::nullopt;
    const Drive& drive = *drives_[index];
    std::optional<std::vector<std::string>> parts = normalize_dos_path(drive.cwd, *parsed);
    if (!parts) return std::nullopt;
    // A failure of the quick walk may come from an outdated cache, so only the second walk, which
    // checks every folder, settles it.
    std::optional<Resolved> out = walk(drive.current(), *parts, false);
    if (!out) out = walk(drive.current(), *parts, true);
    if (out) out->letter = static_cast<char>('A' + index);
    return out;
}

uint64_t DriveTable::listings() const {
    uint64_t n = dropped_listings_;
    for (const auto& drive : drives_) {
        if (!drive) continue;
        for (const Disk& d : drive->disks) n += d.names->listings();
    }
    return n;
}

}  // namespace pc::dos
