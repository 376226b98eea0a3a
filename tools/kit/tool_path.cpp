/*
 * Works on text alone; a directory from tool_dir_of can go straight back into tool_join.
 */
#include "tools/kit/tool_path.h"

std::string tool_join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    if (last == '\\' || last == '/' || last == ':') return dir + name;
    return dir + "\\" + name;
}

std::string tool_dir_of(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) return "";
    // "C:A" gives "C:", the drive's current directory; adding a backslash would name the root.
    if (path[cut] == ':') return path.substr(0, cut + 1);
    // Keep the backslash of a root ("\" or "C:\").
    if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
    return path.substr(0, cut);
}
