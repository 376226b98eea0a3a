#pragma once
// The figures dos_getdfree reports for an amount of free and total space.
//
// Sectors are 512 bytes. The cluster is the smallest of 2, 4, ... 64 sectors
// (1 KB to 32 KB) with which the free space fits in 65535 clusters, so any
// free amount below 64 MB is exact to the KB (6655 KB: 6655 clusters of
// 1 KB) and larger ones stay exact to their cluster. Beyond 65535 clusters
// of 32 KB the counts saturate at 0xFFFF and never wrap, as on a real DOS:
// free KB = avail x 512 x sectors / 1024 is then just under 2 GB, and the
// product always fits in 31 bits.
#include <cstdint>

#include "platform/dos.h"

namespace pc::dos {

DiskFree free_space_figures(uint64_t free_bytes, uint64_t total_bytes);

// The figures of a drive that does not exist.
DiskFree no_drive_figures();

}  // namespace pc::dos
