#pragma once
// Putting extracted files in place through the DOS services. Every file of
// an archive is first written whole under a temporary name XPDnnnnn.TMP in
// one directory that already exists (the destination, or the deepest
// directory on the way to it), so that a damaged archive leaves nothing
// behind: its temporaries are deleted and no directory has been made.
#include <cstdint>

#include "tools/kit/tool_text.h"

// The directory for the temporaries on the way to dest ("" is the current
// directory; a drive or a root always counts as existing).
void xpd_temp_dir(const char* dest, ToolPath& out);
// The name of temporary number n (XPDnnnnn.TMP).
void xpd_temp_name(uint16_t n, char (&name)[13]);
// Makes dir and every missing level above it. False, with the level that
// failed in failed, when one can neither be found nor made, or is a file.
bool xpd_make_dirs(const char* dir, ToolPath& failed);
// Renames temp to final_path, replacing an existing file there.
bool xpd_put_in_place(const char* temp, const char* final_path);
// Writes size bytes; false when not all were written (a full disk).
bool xpd_write_all(int16_t handle, const uint8_t* data, uint32_t size);
