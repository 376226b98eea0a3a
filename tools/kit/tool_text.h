#pragma once
// Fixed-size text helpers for the programs of the disks, which are built
// for both machines and so have no string class: the words of the command
// tail, bounded path buffers and the one-line messages.
#include <cstddef>
#include <cstdint>

inline constexpr int16_t TOOL_WORDS_MAX = 8;
inline constexpr size_t TOOL_PATH_MAX = 160;

struct ToolWords {
    int16_t count;
    char text[128];  // the tail's copy, words NUL-terminated
    const char* word[TOOL_WORDS_MAX];
};

// Splits tail at blanks and tabs (DOS knows no quoting), up to its CR or
// NUL. False when it holds more than TOOL_WORDS_MAX words or more text
// than the copy holds (more than a DOS command tail can).
bool tool_split_words(const char* tail, ToolWords& out);

// A bounded text buffer: appends that do not fit set the overflow flag and
// keep what fit.
struct ToolPath {
    char text[TOOL_PATH_MAX];
    size_t length;
    bool overflow;
};

void tool_path_set(ToolPath& p, const char* s);
// The first n characters of s (s holds at least n).
void tool_path_set_n(ToolPath& p, const char* s, size_t n);
void tool_path_add(ToolPath& p, const char* s);
void tool_path_add_char(ToolPath& p, char c);
// The decimal digits of value.
void tool_path_add_number(ToolPath& p, uint32_t value);
// dir and name joined with one backslash; dir may be empty, a drive ("C:")
// or end in a backslash.
void tool_path_join(ToolPath& out, const char* dir, const char* name);
// The directory part of path ("" when it has none), in tool_path_join's
// sense: a root keeps its backslash.
void tool_path_dir_of(ToolPath& out, const char* path);

// One line "<tool>: <a><b><c><d>" on standard output.
void tool_say(const char* tool, const char* a, const char* b = "", const char* c = "", const char* d = "");
