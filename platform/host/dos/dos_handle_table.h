#pragma once
// The DOS handle table: numbers from 5 up for host files, each tagged with
// the program that opened it, at most kPerProgram per program. Handles 0-4
// are the standard devices; one of them refers to a file only after it was
// made a copy of a file handle (dos_dup2), until it is made a device again
// or closed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos_limits.h"

namespace pc::dos {

struct OpenFile {
    int fd = -1;  // host descriptor, owned
    // The DOS file position, shared by the handle's copies (dos_dup) as DOS
    // shares it; reads and writes go to it with pread/pwrite, so a DOS seek
    // and the transfer after it are one system call, not two.
    std::shared_ptr<uint64_t> position;
    int owner = 0;  // program id
    char drive = 'C';
    bool readable = false;
    bool writable = false;
    bool stream = false;  // belongs to a text stream: not for file_* calls
    int16_t device = -1;  // 0-4: a copy of that standard device (fd -1), not a file
};

class HandleTable {
  public:
    static constexpr int16_t kFirst = 5;  // 0-4: the standard devices
    // A program's table entries less the devices.
    static constexpr int kPerProgram = static_cast<int>(DOS_PROGRAM_HANDLES) - kFirst;
    static constexpr int16_t kLast = 254;

    // The new handle, or -1 when the owner's share or the table is full.
    // The table takes the descriptor only on success.
    int16_t add(const OpenFile& file);
    OpenFile* find(int16_t handle);
    // Removes the entry and gives it back (the caller closes its fd).
    std::optional<OpenFile> take(int16_t handle);
    // Makes handle (0-kLast) refer to file, and gives back what it referred
    // to before (the caller closes its fd). A standard handle given a copy
    // of its own device becomes the device again.
    std::optional<OpenFile> put(int16_t handle, const OpenFile& file);
    // Handles 0-4 and the files from kFirst up.
    std::vector<int16_t> handles_of(int owner) const;
    std::vector<int16_t> all() const;
    int count() const;

  private:
    std::optional<OpenFile>* slot(int16_t handle);
    std::array<std::optional<OpenFile>, kFirst> standard_;  // set: the standard handle refers to a file
    std::vector<std::optional<OpenFile>> slots_;            // slot i is handle kFirst + i
};

}  // namespace pc::dos
