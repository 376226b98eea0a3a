#pragma once
// A host file's bytes, and a file written with its folders made.
#include <filesystem>
#include <fstream>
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
