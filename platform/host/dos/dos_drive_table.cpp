/*
 * Turns DOS paths into host paths inside a drive's folder, and keeps the mapped drives, the disk
 * in each and the current drive. A lookup parses the path, picks the named or current drive, joins
 * the path to that drive's cwd and walks the host tree from the disk's canonical folder, one
 * component at a time. Names match without regard to case, and a link is followed only while its
 * target stays under that folder. Swapping a disk or unmapping a drive changes where later lookups
 * start.
 */
#include "platform/host/dos/dos_drive_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "platform/host/dos/dos_names.h"

namespace pc::dos {
namespace fs = std::filesystem;
namespace {

int index_of(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

std::string ascii_upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// lstat does not follow links, so a dangling link still counts as an entry.
bool lexists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

bool is_link(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool is_dir(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of dir whose name is `name` without regard to case: the exact
// upper-case spelling first, else the first match in name order.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name) {
    // name must already be upper case: below, only the host's spelling is folded before the
    // comparison.
    fs::path exact = dir / name;
    if (lexists(exact)) return exact;
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string host_name = it->path().filename().string();
        // Directory order is arbitrary, so the smallest spelling wins: for GAME.DAT, a folder
        // holding game.DAT and GAME.dat gives GAME.dat.
        if (ascii_upper(host_name) == name && (!best || host_name < *best)) best = host_name;
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

// Walks parts down from root. nullopt when a directory on the way is missing
// or a link leads outside root.
std::optional<Resolved> walk(const fs::path& root, const std::vector<std::string>& parts) {
    Resolved out;
    out.parts = parts;
    fs::path cur = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::optional<fs::path> entry = find_entry(cur, parts[i]);
        if (!entry) {
            // Only the last component may be missing. The result then has exists false and names
            // the place where the entry would be made.
            if (!last) return std::nullopt;
            out.host = out.entry = cur / parts[i];
            return out;
        }
        // Set before the link is followed, so unlink and rename act on the link itself and not on
        // its target.
        if (last) out.entry = *entry;
        if (is_link(*entry)) {
            std::error_code ec;
            // canonical fails on a dangling link, so such a name does not resolve at all, rather
            // than looking like one free to be created.
            fs::path target = fs::canonical(*entry, ec);
            if (ec || !path_within(root, target)) return std::nullopt;
            entry = target;
        }
        if (!last && !is_dir(*entry)) return std::nullopt;
        cur = *entry;
    }
    out.host = cur;
    if (parts.empty()) out.entry = cur;
    out.exists = true;
    return out;
}

}  // namespace

bool path_within(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    // Compares whole components: /games2 is not inside /games, though it begins with the same
    // text.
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
    // Built aside and stored at the end, so a throw leaves the letter's old mapping in place.
    // Mapping a letter again starts it at its first disk and in the root.
    Drive drive;
    for (const fs::path& disk : config.disks) {
        std::error_code ec;
        fs::path canonical = fs::canonical(disk, ec);
        if (ec || !is_dir(canonical)) {
            throw std::invalid_argument(std::string("drive ") + config.letter + ": " + disk.string() +
                                        " is not a folder");
        }
        drive.disks.push_back(canonical);
    }
    drive.free_kb = config.free_kb;
    drives_[index] = std::move(drive);
}

void DriveTable::unmap(char letter) {
    const int index = index_of(letter);
    if (index < 0) return;
    drives_[index].reset();
    // Paths without a letter then fail to resolve until another drive is made current.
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
    // Wraps from the last disk to the first. A single disk stays in place, but the current
    // directory still goes back to the root, as the old one need not exist on the new disk.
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
    const int index = parsed->drive >= 0 ? parsed->drive : current_;
    if (index < 0 || !drives_[index]) return std::nullopt;
    const Drive& drive = *drives_[index];
    std::optional<std::vector<std::string>> parts = normalize_dos_path(drive.cwd, *parsed);
    if (!parts) return std::nullopt;
    std::optional<Resolved> out = walk(drive.root(), *parts);
    if (out) out->letter = static_cast<char>('A' + index);
    return out;
}

}  // namespace pc::dos
