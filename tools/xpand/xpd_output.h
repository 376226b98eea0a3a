#pragma once
// Putting extracted files in place through the DOS services. Every file of
// an archive is first written whole under a temporary name (xpd_temps.h)
// in one directory that already exists, so that a damaged archive leaves
// nothing behind: its temporaries are deleted and no directory has been
// made.
#include <cstdint>

#include "platform/common/dos/dos_dirs.h"
#include "tools/kit/tool_text.h"

// Calls level(prefix, root) for each level of dir as dos_next_level gives
// them, shortest first: a root ("\\", "C:\\") or a drive's current directory
// ("C:" before a name) with root set, then every prefix that ends before a
// separator, and dir itself. Stops, false, when level does, or when a
// prefix does not fit a path.
template <typename F>
bool xpd_each_level(const char* dir, F level) {
    ToolPath prefix;
    bool root = false;
    for (size_t n = dos_next_level(dir, 0, root); n != 0; n = dos_next_level(dir, n, root)) {
        tool_path_set_n(prefix, dir, n);
        if (prefix.overflow || !level(prefix, root)) return false;
    }
    return true;
}

// What stands at a path, as far as putting a file there goes.
enum class XpdFound {
    nothing,
    file,       // a file that can be replaced
    read_only,  // a file with the read-only attribute: DOS deletes and replaces it not
    directory,
};
XpdFound xpd_found_at(const char* path);

// Makes dir and every missing level above it. False, with the level that
// failed in failed, when one can neither be found nor made, or is a file.
bool xpd_make_dirs(const char* dir, ToolPath& failed);
// Renames temp to final_path, replacing an existing file there.
bool xpd_put_in_place(const char* temp, const char* final_path);
// Writes size bytes; false when not all were written (a full disk).
bool xpd_write_all(int16_t handle, const uint8_t* data, uint32_t size);
