#pragma once
// ZIP archives written in memory with libarchive (deflate), with fixed
// time stamps and owners so that the same members give the same bytes.
#include <string>
#include <vector>

struct MkdZipMember {
    std::string path;  // stored path, "/" separators
    std::string bytes;
};

// The archive's bytes, or false with the library's error.
bool mkd_zip(const std::vector<MkdZipMember>& members, std::string& archive, std::string& error);
