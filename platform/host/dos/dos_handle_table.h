#pragma once
// The DOS handle table: numbers from 5 up for host files, each tagged with
// the program that opened it, at most kPerProgram per program.
#include <cstdint>
#include <optional>
#include <vector>

namespace pc::dos {

struct OpenFile {
    int fd = -1;    // host descriptor, owned
    int owner = 0;  // program id
    char drive = 'C';
    bool readable = false;
    bool writable = false;
    bool stream = false;  // belongs to a text stream: not for file_* calls
};

class HandleTable {
  public:
    static constexpr int16_t kFirst = 5;    // 0-4: the standard devices
    static constexpr int kPerProgram = 15;  // 20 table entries less the devices
    static constexpr int16_t kLast = 254;

    // The new handle, or -1 when the owner's share or the table is full.
    // The table takes the descriptor only on success.
    int16_t add(const OpenFile& file);
    OpenFile* find(int16_t handle);
    // Removes the entry and gives it back (the caller closes its fd).
    std::optional<OpenFile> take(int16_t handle);
    std::vector<int16_t> handles_of(int owner) const;
    std::vector<int16_t> all() const;
    int count() const;

  private:
    std::vector<std::optional<OpenFile>> slots_;  // slot i is handle kFirst + i
};

}  // namespace pc::dos
