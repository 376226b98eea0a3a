#pragma once
// Drives and directories over the DOS services of platform/dos.h, for the
// programs that make directories: the installer, the directory tool and
// the extractor. Paths are DOS paths ('\' or '/' between levels), absolute
// or relative to a drive's current directory.
#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

// Whether drive (0 = A:) is there: DOS answers its free-space query.
inline bool dos_drive_exists(int16_t drive) {
    DiskFree df{};
    dos_getdfree(static_cast<uint8_t>(drive + 1), &df);
    return df.df_sclus != DOS_NO_DRIVE;
}

// The levels of path, shortest first, by the length of path they take: a
// root ("\", "C:\") or a drive before a relative path ("C:" of "C:GAMES"),
// which root marks, then every prefix that ends before a separator, then
// path itself ("C:\GAMES\KALDRIX": "C:\", "C:\GAMES", "C:\GAMES\KALDRIX").
// from is the length of the level before (0 for the first); 0 when no
// level is left.
size_t dos_next_level(const char* path, size_t from, bool& root);

enum class DosMakeDirs { made, file_in_way, cannot_make };

// Makes every level of path that is missing, shortest first. An existing
// directory is fine; a file in the place of a level is file_in_way, a level
// DOS does not make (a full disk, a path too long for DOS, no such drive)
// cannot_make, with failed set to that level's length. Levels made before
// a failure stay.
DosMakeDirs dos_make_dirs(const char* path, size_t& failed);
