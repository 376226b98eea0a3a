#include "tools/xpand/xpd_output.h"

#include "platform/common/dos/dos_dirs.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t WRITE_PIECE = 0x8000;

}  // namespace

XpdFound xpd_found_at(const char* path) {
    if (file_access(path, 0) != 0) return XpdFound::nothing;
    // Write access is refused to a read-only file only, not to a directory.
    if (file_access(path, 2) != 0) return XpdFound::read_only;
    // DOS opens no directory as a file.
    int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h < 0) return XpdFound::directory;
    file_close(h);
    return XpdFound::file;
}

bool xpd_make_dirs(const char* dir, ToolPath& failed) {
    size_t level = 0;
    if (dos_make_dirs(dir, level) == DosMakeDirs::made) return true;
    tool_path_set_n(failed, dir, level);
    return false;
}

bool xpd_put_in_place(const char* temp, const char* final_path) {
    if (file_rename(temp, final_path) == 0) return true;
    // Rename does not replace: an existing file goes first.
    return file_access(final_path, 0) == 0 && file_unlink(final_path) == 0 && file_rename(temp, final_path) == 0;
}

bool xpd_write_all(int16_t handle, const uint8_t* data, uint32_t size) {
    while (size != 0) {
        uint16_t n = static_cast<uint16_t>(size < WRITE_PIECE ? size : WRITE_PIECE);
        if (file_write(handle, data, n) != n) return false;
        data += n;
        size -= n;
    }
    return true;
}
