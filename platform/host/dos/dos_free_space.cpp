/*
 * Turns byte counts into 16-bit cluster figures, growing the cluster until the free count fits or
 * 64 sectors are reached.
 */
#include "platform/host/dos/dos_free_space.h"

#include <algorithm>

namespace pc::dos {

DiskFree free_space_figures(uint64_t free_bytes, uint64_t total_bytes) {
    constexpr uint64_t kSector = 512;
    constexpr uint64_t kMaxClusters = 0xFFFF;
    uint64_t sectors = 2;
    while (sectors < 64 && free_bytes / (kSector * sectors) > kMaxClusters) sectors *= 2;
    const uint64_t cluster = kSector * sectors;
    const uint64_t avail = std::min(kMaxClusters, free_bytes / cluster);
    // The total is never below avail, so a drive cannot report more free clusters than it has.
    const uint64_t total = std::min(kMaxClusters, std::max(avail, total_bytes / cluster));
    return DiskFree{static_cast<uint16_t>(avail), static_cast<uint16_t>(total), static_cast<uint16_t>(kSector),
                    static_cast<uint16_t>(sectors)};
}

DiskFree no_drive_figures() { return DiskFree{0, 0, 0, DOS_NO_DRIVE}; }

}  // namespace pc::dos
