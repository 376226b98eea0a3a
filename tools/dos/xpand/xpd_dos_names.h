#pragma once
// Entry names of an archive and the DOS paths they become: the same rules
// as the host extractor's (xpand/xpd_names.h), on fixed buffers.
#include <cstddef>

// The relative DOS path of an archive entry in out (backslashes, no
// trailing one), or false for a name that must not be extracted: empty,
// absolute, with a drive letter, with a "." or ".." component (or an empty
// one), or longer than out holds. directory: the name ends in a slash.
bool xpd_dos_entry_path(const char* entry_name, char* out, size_t out_size, bool& directory);
