#include "tools/xpand/xpd_output.h"

#include "platform/common/names/dos_names.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t WRITE_PIECE = 0x8000;

// Calls level(prefix, root) for each level of dir, shortest first: a root
// ("\\", "C:\\") or a drive's current directory ("C:" before a name) with
// root set, then every prefix that ends before a separator, and dir itself.
template <typename F>
bool each_level(const char* dir, F level) {
    ToolPath prefix;
    tool_path_set(prefix, "");
    for (const char* p = dir; *p != '\0'; ++p) {
        tool_path_add_char(prefix, *p);
        if (prefix.overflow) return false;
        bool separator = dos_is_separator(*p);
        bool next_ends = p[1] == '\0' || dos_is_separator(p[1]);
        bool drive = prefix.length == 2 && prefix.text[1] == ':';
        bool root = separator && (prefix.length == 1 || (prefix.length == 3 && prefix.text[1] == ':'));
        if (root || (drive && !dos_is_separator(p[1]))) {
            if (!level(prefix, true)) return false;
        } else if (!separator && !drive && next_ends) {
            if (!level(prefix, false)) return false;
        }
    }
    return true;
}

}  // namespace

void xpd_temp_dir(const char* dest, ToolPath& out) {
    tool_path_set(out, "");
    each_level(dest, [&](const ToolPath& level, bool root) {
        if (!root && file_access(level.text, 0) != 0) return false;
        out = level;
        return true;
    });
}

void xpd_temp_name(uint16_t n, char (&name)[13]) {
    const char pattern[13] = "XPD00000.TMP";
    for (int i = 0; i < 13; ++i) name[i] = pattern[i];
    for (int i = 7; i >= 3; --i, n = static_cast<uint16_t>(n / 10)) name[i] = static_cast<char>('0' + n % 10);
}

bool xpd_make_dirs(const char* dir, ToolPath& failed) {
    tool_path_set(failed, dir);
    return each_level(dir, [&](const ToolPath& level, bool root) {
        if (root) return true;
        if (file_access(level.text, 0) != 0) {
            if (dos_mkdir(level.text) == 0) return true;
        } else {
            // It exists: fine if it is a directory, which DOS does not open
            // as a file.
            int16_t h = file_open(level.text, FILE_READ_EXISTING);
            if (h < 0) return true;
            file_close(h);
        }
        failed = level;
        return false;
    });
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
