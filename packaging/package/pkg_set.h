#pragma once
// A package description and the folder of its files made into the disk
// set, and the layout the installer is built for (pkg_manifest.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packaging/disks/mkd_build.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_folder.h"

// The cluster the free space needed is counted in when no "space" is
// given: the largest that DOS formats a hard disk with (FAT16 drives of 1
// to 2 GB), so that the figure holds on any hard disk of its day. Each file
// takes whole clusters: 5000 files of 64 bytes need 160000 KB, not 313.
inline constexpr uint32_t PKG_CLUSTER_BYTES = 32768;

// The disk layout the installer is built for.
struct PkgLayout {
    std::vector<std::vector<size_t>> disk_archives;  // archive indexes per disk
    std::vector<std::string> probes;                 // per disk, "" for disk 1
    uint32_t space_kb = 0;
    std::string list;         // the check's list of installed files, as it is carried
    std::string list_name;    // its file name in the target, upper case; "" when there is no check
    std::string deepest_dir;  // the longest directory path left below the target, "" for none
};

// The installer's own programs and the check, by host program name
// (hopto, xpand, tunesys, install, kaldrix).
using PkgPrograms = MkdProgramFile;

// Reads every file of desc from folder (beneath it, whatever the case of
// its names: a link that leads out of it is refused with its name; each
// file's size is checked before it is read), checks the whole set (names
// that fold to one, a directory and a file of one name, the installer's and
// the extractor's own names, paths too long under the default target,
// directories that are not made, an archive larger than a disk, disks that
// do not hold their files, the room needed) and builds the disks: disk 1
// holds the installer's own programs (inst_contract.h), the copied files
// (the check carrying its record of the manifest, pkg_manifest.h) and the
// installer's manifest, then the archives follow in order, a new disk
// starting when the next one does not fit. False with "line N:
// why" or "FILE: why"; set and layout are written only on success.
bool pkg_make_set(const PkgDescription& desc, const std::filesystem::path& folder, const PkgPrograms& programs,
                  MkdSet& set, PkgLayout& layout, std::string& error);
// The same of the folder's scan (pkg_scan_folder), which a caller that
// also wants the files no line names (pkg_unlisted) makes once.
bool pkg_make_set(const PkgDescription& desc, const PkgFolder& folder, const PkgPrograms& programs, MkdSet& set,
                  PkgLayout& layout, std::string& error);
