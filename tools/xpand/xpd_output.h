#pragma once
// Putting extracted files in place through the DOS services. Every file of
// an archive is first written whole under a temporary name (xpd_temps.h)
// in one directory that already exists, so that a damaged archive leaves
// nothing behind: its temporaries are deleted and no directory has been
// made.
#include <cstdint>

#include "tools/kit/tool_text.h"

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
