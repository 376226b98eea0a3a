#pragma once
// A host file's bytes, a file written with its folders made, and what a
// folder holds.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::string tool_slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void tool_put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Every entry below dir, but skip and what it holds, as a path relative to
// dir ("/" separated) and what it is: a file's bytes, "link to TARGET" or
// "folder". Links are not followed.
inline std::map<std::string, std::string> tool_tree(const std::filesystem::path& dir,
                                                    const std::filesystem::path& skip = {}) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string rel = it->path().lexically_relative(dir).generic_string();
        if (it->is_symlink())
            entries[rel] = "link to " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[rel] = "folder";
        else
            entries[rel] = tool_slurp(it->path());
    }
    return entries;
}
