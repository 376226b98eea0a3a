#pragma once
// Writing extracted files through the DOS services so that no half-written
// file is ever left: the bytes go to a temporary file in the target's
// directory, which replaces the target only once it is complete.
#include <cstddef>
#include <cstdint>
#include <string>

// Makes dir and every missing directory above it; existing ones are fine.
// A failure shows later, when a file below it cannot be created.
void xpd_make_dirs(const std::string& dir);

class XpdOutFile {
  public:
    XpdOutFile() = default;
    ~XpdOutFile();  // discards an uncommitted file
    XpdOutFile(const XpdOutFile&) = delete;
    XpdOutFile& operator=(const XpdOutFile&) = delete;

    // Opens a temporary file beside final_path. False when none can be made.
    bool open(const std::string& final_path);
    // False when not every byte was written (a full disk or a write error).
    bool write(const void* data, size_t size);
    // Closes the temporary file and puts it in the place of the target,
    // replacing an existing file. False (and nothing left behind) when it
    // cannot.
    bool commit();
    // Closes and deletes the temporary file.
    void discard();

  private:
    int16_t handle_ = -1;
    std::string temp_;
    std::string final_;
};
