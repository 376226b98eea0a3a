#pragma once
// ZIP archives for the benchmarks: written deterministically (fixed dates,
// libdeflate at level 6, stored when deflate does not help), and unpacked
// with libdeflate in one pass, whole entries into buffers of the sizes the
// central directory gives.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct ZipEntry {
    std::string name;  // '/'-separated; a name ending in '/' is a folder
    std::string data;
};

// Writes the entries, in their order, as a ZIP archive at path. Throws
// std::runtime_error when it cannot.
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// Unpacks the archive at path below dest (made when missing): every entry
// inflated once, its size and CRC-32 checked, then written. Throws
// std::runtime_error, naming the archive and why, on any fault: a name that
// leaves dest, a method other than stored or deflate, a size or CRC-32 that
// differs, a short file.
void unpack_zip(const std::filesystem::path& path, const std::filesystem::path& dest);

}  // namespace bench
