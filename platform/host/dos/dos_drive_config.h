#pragma once
// One drive of the emulated DOS as a machine is built with it: its letter,
// its disks (host folders) and, when asked, the free space it reports.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pc {

struct DriveConfig {
    char letter = 'C';                         // 'A' to 'Z'
    std::vector<std::filesystem::path> disks;  // one folder per disk, the first in the drive
    std::optional<uint32_t> free_kb;           // reported free KB instead of the host's
};

}  // namespace pc
