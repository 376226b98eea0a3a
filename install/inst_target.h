#pragma once
// The check of a typed target directory before anything is made: where the
// game can go and what DOS can hold.
#include <cstdint>

// Longest target the installation can use: its deepest directory must stay
// within DOS's 63 characters of directory below the root, and any 8.3 file
// in it within DOS's 79-character path.
int16_t inst_target_max_length();

// Null when target (the field's text without the blanks before and after
// it) can take the game; otherwise one line (at most 61 characters) that
// says why not: not a whole path with drive and backslash, the root, a
// floppy drive (A:, B:), a drive that is not there, a name DOS cannot hold
// (8.3, DOS's name characters, no blanks, no device names), too long for
// DOS's path limit with the game's deepest path below it, or an existing
// file.
const char* inst_check_target(const char* target);
