#pragma once
// The drive letters of the machine, the disk in each drive, the current
// drive and the current directory of every drive, and the one lookup that
// turns a DOS path into a host path inside its drive's folder.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos/dos_machine.h"

namespace pc::dos {

struct Drive {
    std::vector<std::filesystem::path> disks;  // canonical host folders
    std::size_t disk = 0;                      // the one in the drive
    std::optional<uint32_t> free_kb;
    std::vector<std::string> cwd;  // upper-case components; empty: the root

    const std::filesystem::path& root() const { return disks[disk]; }
};

// A DOS path resolved on the host.
struct Resolved {
    char letter = 'C';
    std::vector<std::string> parts;  // absolute DOS components, upper case
    std::filesystem::path host;      // what the path names: canonical, a link followed
    std::filesystem::path entry;     // the directory entry itself (a link not followed);
                                     // where a missing name would be made: parent / DOS name
    bool exists = false;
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

    std::optional<Resolved> resolve(std::string_view dos_path) const;

  private:
    std::array<std::optional<Drive>, 26> drives_;
    int current_ = -1;
};

// True when path lies inside root or is root (both canonical).
bool path_within(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace pc::dos
