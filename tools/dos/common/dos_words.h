#pragma once
// Fixed-size text helpers for the real-mode tools, which have no string
// class: the words of the command tail, and bounded path buffers.
#include <cstddef>
#include <cstdint>

inline constexpr int16_t DOS_WORDS_MAX = 8;
inline constexpr size_t DOS_PATH_MAX = 160;

struct DosWords {
    int16_t count;
    char text[128];  // the tail's copy, words NUL-terminated
    const char* word[DOS_WORDS_MAX];
};

// Splits tail at blanks and tabs (DOS knows no quoting), up to its CR or
// NUL. False when it holds more than DOS_WORDS_MAX words.
bool dos_split_words(const char* tail, DosWords& out);

// A bounded text buffer: appends that do not fit set the overflow flag and
// keep what fit.
struct DosPath {
    char text[DOS_PATH_MAX];
    size_t length;
    bool overflow;
};

void dos_path_set(DosPath& p, const char* s);
void dos_path_add(DosPath& p, const char* s);
void dos_path_add_char(DosPath& p, char c);
// dir and name joined with one backslash; dir may be empty, a drive ("C:")
// or end in a backslash.
void dos_path_join(DosPath& out, const char* dir, const char* name);
// The directory part of path ("" when it has none), in dos_path_join's
// sense: a root keeps its backslash.
void dos_path_dir_of(DosPath& out, const char* path);

// One line "<tool>: <a><b><c>" on standard output.
void dos_say(const char* tool, const char* a, const char* b = "", const char* c = "", const char* d = "");
