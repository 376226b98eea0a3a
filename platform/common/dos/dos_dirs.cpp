/*
 * Walks a DOS path from its root down and makes the directories that are missing. dos_next_level
 * cuts the path into growing prefixes and returns each as a length, which the caller passes back
 * in to get the next one. dos_make_dirs skips the roots, copies each other prefix into a buffer of
 * its own and asks DOS about it, stopping at the first level it cannot use.
 */
#include "platform/common/dos/dos_dirs.h"

#include <cstring>

#include "platform/common/names/dos_names.h"
#include "platform/dos_limits.h"

size_t dos_next_level(const char* path, size_t from, bool& root) {
    if (from == 0) {
        size_t n = path[0] != '\0' && path[1] == ':' ? 2 : 0;
        if (dos_is_separator(path[n])) ++n;
        if (n != 0) {
            root = true;
            return n;
        }
    }
    root = false;
    size_t end = from;
    while (dos_is_separator(path[end])) ++end;  // doubled separators make no level
    if (path[end] == '\0') return 0;
    while (path[end] != '\0' && !dos_is_separator(path[end])) ++end;
    return end;
}

DosMakeDirs dos_make_dirs(const char* path, size_t& failed) {
    char level[DOS_PATH_SIZE];
    bool root = false;
    for (size_t n = dos_next_level(path, 0, root); n != 0; n = dos_next_level(path, n, root)) {
        if (root) continue;
        failed = n;
        // This test must come before the copy, since level has room for a DOS path only.
        if (n > DOS_PATH_MAX) return DosMakeDirs::cannot_make;
        std::memcpy(level, path, n);
        level[n] = '\0';
        if (file_access(level, 0) != 0) {
            if (dos_mkdir(level) != 0) return DosMakeDirs::cannot_make;
            continue;
        }
        // It exists: a directory, which DOS does not open as a file, is
        // fine.
        const int16_t handle = file_open(level, FILE_READ_EXISTING);
        if (handle >= 0) {
            file_close(handle);
            return DosMakeDirs::file_in_way;
        }
    }
    failed = 0;
    return DosMakeDirs::made;
}
