#include "install/inst_manifest_file.h"

#include <cstring>

#include "install/inst_manifest.h"
#include "platform/dos.h"

const char* inst_read_record_end(const char* path, uint8_t kind, char* buffer, uint16_t capacity, const char*& body,
                                 uint16_t& length) {
    const int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h == -1) return "cannot be read.";
    // Each block into the second half; a whole one moves to the first, so
    // that the two halves end with the file's last bytes.
    uint32_t total = 0;
    uint16_t last = 0;  // bytes of a block cut short by the end in the second half
    uint16_t got;
    while ((got = file_read(h, buffer + capacity, capacity)) != 0 && got != FILE_IO_ERROR) {
        total += got;
        last = got;
        if (got == capacity) {
            std::memcpy(buffer, buffer + capacity, capacity);
            last = 0;
        }
    }
    file_close(h);
    if (got == FILE_IO_ERROR) return "cannot be read.";
    const uint16_t size = total < capacity ? static_cast<uint16_t>(total) : capacity;
    return inst_record_at_end(buffer + capacity + last - size, size, kind, body, length);
}
