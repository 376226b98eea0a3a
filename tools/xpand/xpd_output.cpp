#include "tools/xpand/xpd_output.h"

#include "platform/common/dos/dos_dirs.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t WRITE_PIECE = 0x8000;

}  // namespace

void xpd_temp_dir(const char* dest, ToolPath& out) {
    tool_path_set(out, "");
    ToolPath level;
    bool root = false;
    for (size_t n = dos_next_level(dest, 0, root); n != 0; n = dos_next_level(dest, n, root)) {
        tool_path_set_n(level, dest, n);
        if (level.overflow || (!root && file_access(level.text, 0) != 0)) return;
        out = level;
    }
}

void xpd_temp_name(uint16_t n, char (&name)[13]) {
    const char pattern[13] = "XPD00000.TMP";
    for (int i = 0; i < 13; ++i) name[i] = pattern[i];
    for (int i = 7; i >= 3; --i, n = static_cast<uint16_t>(n / 10)) name[i] = static_cast<char>('0' + n % 10);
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
