/*
 * Cuts and joins DOS paths as plain text, with no disk access or case folding; only '\' separates
 * levels, so '/' must be converted first.
 */
#include "packaging/package/pkg_paths.h"

#include <algorithm>
#include <cctype>
#include <sstream>

std::string pkg_backslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<std::string> pkg_split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '\\')) parts.push_back(part);
    // getline yields nothing after a final separator: "A\" would otherwise give just "A".
    if (!path.empty() && path.back() == '\\') parts.emplace_back();
    return parts;
}

std::string pkg_plain(const std::string& path) { return path.rfind(".\\", 0) == 0 ? path.substr(2) : path; }

std::string pkg_join(const std::string& dir, const std::string& path) { return dir.empty() ? path : dir + "\\" + path; }

// Repeated calls climb "A\B\C", "A\B", "A", then "", which ends the callers' loops.
std::string pkg_parent(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}
