#pragma once
// Path text of a package description: DOS paths relative to the target,
// with backslashes, compared as DOS folds them.
#include <string>
#include <vector>

// path with every '/' as '\'.
std::string pkg_backslashes(std::string path);

// The names between the backslashes of path; a trailing backslash gives a
// last, empty name.
std::vector<std::string> pkg_split(const std::string& path);

// path without a leading ".\".
std::string pkg_plain(const std::string& path);

// dir\path, or path alone below the target itself ("" dir).
std::string pkg_join(const std::string& dir, const std::string& path);

// The directory that holds path, "" for the target itself.
std::string pkg_parent(const std::string& path);
