#pragma once
// xpand -r ARCHIVE [DESTINATION]: the extractor of disk 1.
//
// ARCHIVE names a ZIP archive without its extension: the file read is
// ARCHIVE + ".xpd". Every entry is extracted below DESTINATION (default: the
// current directory) with its stored sub-directories ("-r", the only switch;
// anything else gets the usage line); missing directories are made and
// existing files replaced.
//
// The whole archive is checked before anything is written: entry names
// (none absolute, with a drive or climbing with ".."), entry kinds (plain
// files and directories only), entries that share bytes of the archive,
// files in the way that cannot be replaced, and every entry's data and
// CRC-32. Each file is written under a temporary name and renamed into
// place when complete, so a full disk leaves no half-written file; what a
// run cut short leaves of its own the next run removes (xpd_temps.h).
//
// Exit status: 0 done, 1 the archive or the disk failed (one line on
// standard output), 2 usage.
#include <cstdint>

inline constexpr int16_t XPAND_OK = 0;
inline constexpr int16_t XPAND_FAILED = 1;
inline constexpr int16_t XPAND_USAGE = 2;

int16_t xpand_main();
