#pragma once
// The drive letters of the machine, the disk in each drive, the current
// drive and the current directory of every drive, and the one lookup that
// turns a DOS path into a host entry beneath its drive's root directory.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/host_beneath.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/dos/dos_name_cache.h"

namespace pc::dos {

// One disk: its host folder, held open as the root that every path of the
// disk is resolved beneath, and DOS's names of its folders.
struct Disk {
    std::filesystem::path folder;  // canonical
    UniqueFd root;                 // O_PATH directory handle
    std::unique_ptr<NameCache> names = std::make_unique<NameCache>();
};

struct Drive {
    std::vector<Disk> disks;
    std::size_t disk = 0;  // the one in the drive
    std::optional<uint32_t> free_kb;
    std::vector<std::string> cwd;  // upper-case components; empty: the root

    const Disk& current() const { return disks[disk]; }
    const std::filesystem::path& root() const { return disks[disk].folder; }
};

// A DOS path looked up on the host. The entry is `name` in the folder
// `parent`, both relative to the drive's root handle ("/" separated; the
// root is "" with an empty name). A symbolic link met on the way to parent
// has been replaced by its target, which the kernel still resolves beneath
// the root.
struct Resolved {
    char letter = 'C';
    std::vector<std::string> parts;  // absolute DOS components, upper case
    const Disk* disk = nullptr;      // the disk in the drive (the table owns it)
    std::string parent;
    std::string name;  // the host spelling; the DOS name where a missing entry would be made
    bool exists = false;
    bool link = false;       // the entry is a symbolic link
    bool via_link = false;   // a symbolic link was followed on the way to parent
    bool is_folder = false;  // listed as a folder (a link: see link)

    std::string rel() const { return join_rel(parent, name); }
    int root_fd() const { return disk->root.get(); }
    // The folder holding the entry, reached through no link, for a call
    // that makes, removes or renames the entry: a new descriptor, or -1
    // (errno ELOOP when a link is on the way).
    int open_parent() const;
    NameCache& names() const { return *disk->names; }
};

class DriveTable {
  public:
    // Throws std::invalid_argument for a bad letter, no disk, or a disk that
    // is not a host directory.
    void map(const DriveConfig& config);
    void unmap(char letter);
    Drive* find(char letter);
    const Drive* find(char letter) const;
    bool swap_disk(char letter);

    int current() const { return current_; }  // 0 = A:, -1: none
    bool set_current(int drive);              // false when unmapped

    // nullopt for an invalid path, an unmapped drive, or a folder on the
    // way that is missing, no folder, or a link whose target is not
    // beneath the root.
    std::optional<Resolved> resolve(std::string_view dos_path) const;

    // Folder listings taken so far (all drives and disks).
    uint64_t listings() const;

  private:
    std::array<std::optional<Drive>, 26> drives_;
    int current_ = -1;
    uint64_t dropped_listings_ = 0;  // of disks no longer mapped
};

// The root-relative path a symbolic link at rel (relative to the root)
// stands for: its target, relative to the link's folder, or an absolute
// target that lies inside root_folder made relative to it. nullopt for an
// absolute target elsewhere or a link that cannot be read.
std::optional<std::string> link_target(int root_fd, const std::filesystem::path& root_folder, const std::string& rel);

// The host path that an open descriptor names now (its /proc/self/fd link).
std::optional<std::filesystem::path> path_of_fd(int fd);

// True when path lies inside root or is root (both canonical).
bool path_within(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace pc::dos
