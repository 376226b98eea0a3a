#pragma once
// The package folder as DOS would see it: a description's names find the
// folder's files whatever their case, as DOS folds names, and two entries of
// one folder that fold to one DOS name are refused, since the disks could
// hold only one of them. The files that no line of the description names
// are found here too.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "packaging/package/pkg_description.h"

struct PkgFolder {
    std::filesystem::path root;
    // Every file below root: its path folded as DOS folds it (upper case,
    // backslashes) to its path below root as the host names it.
    std::map<std::string, std::filesystem::path> files;
};

// Scans folder and everything below it. False with a one-line reason: the
// folder cannot be read, or two entries of one folder fold to one name.
bool pkg_scan_folder(const std::filesystem::path& folder, PkgFolder& scanned, std::string& error);

// The folder's file at path (relative, backslashes, any case) as the host
// names it below the folder's root, or an empty path when the folder has
// none.
std::filesystem::path pkg_folder_file(const PkgFolder& folder, const std::string& path);

// The folder's files that no line of desc names, as their host paths below
// the folder, in order.
std::vector<std::filesystem::path> pkg_unlisted(const PkgDescription& desc, const PkgFolder& folder);
