#pragma once
// DOS's limits, the same on both machines: on path text (what DOS refuses
// beyond them, and the buffers that hold them) and on a program's handles.
#include <cstddef>

// A directory's path after "X:\": the current directory that dos_getcwd
// gives fits DOS_CWD_SIZE bytes with its NUL.
inline constexpr size_t DOS_DIR_MAX = 63;
inline constexpr size_t DOS_CWD_SIZE = DOS_DIR_MAX + 1;
// A whole path, drive and file name included; DOS_PATH_SIZE holds one with
// its NUL.
inline constexpr size_t DOS_PATH_MAX = 79;
inline constexpr size_t DOS_PATH_SIZE = DOS_PATH_MAX + 1;
// One 8.3 name with its dot.
inline constexpr size_t DOS_NAME_MAX = 12;

// The handles of one program: the entries of its PSP's own table, the
// standard devices (0-4) among them.
inline constexpr size_t DOS_PROGRAM_HANDLES = 20;
