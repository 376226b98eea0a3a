#pragma once
// A ZIP archive held in memory, read entry by entry with libarchive. The
// archive is read through its central directory, so a truncated file is
// refused before any entry is read; every entry's CRC-32 is checked as its
// data ends, and a mismatch is an error.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct archive;

struct XpdEntry {
    std::string name;
    bool directory = false;
    bool regular = false;  // a plain file (not a link or a device)
    bool encrypted = false;
};

class XpdReader {
  public:
    explicit XpdReader(const std::vector<unsigned char>& bytes);
    ~XpdReader();
    XpdReader(const XpdReader&) = delete;
    XpdReader& operator=(const XpdReader&) = delete;

    enum class Next { entry, end, error };
    Next next(XpdEntry& entry);
    // Hands the current entry's data to sink piece by piece, to its end;
    // false on a read or CRC error, or when sink returns false.
    bool read_data(const std::function<bool(const void* data, size_t size)>& sink);
    // The library's account of the last error, one line.
    std::string error() const;

  private:
    archive* a_;
    bool open_ = false;
    std::string error_;
};
