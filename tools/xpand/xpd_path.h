#pragma once
// Bounded DOS path buffers for the extractor, which keeps no string class:
// appends that do not fit set the overflow flag and keep what fit.
#include <cstddef>

inline constexpr size_t XPD_PATH_MAX = 160;

struct XpdPath {
    char text[XPD_PATH_MAX];
    size_t length;
    bool overflow;
};

void xpd_path_set(XpdPath& p, const char* s);
void xpd_path_add(XpdPath& p, const char* s);
void xpd_path_add_char(XpdPath& p, char c);
// dir and name joined with one backslash; dir may be empty (the current
// directory), a drive ("C:") or end in a backslash.
void xpd_path_join(XpdPath& out, const char* dir, const char* name);
// True for the characters that separate path levels.
inline bool xpd_is_separator(char c) { return c == '\\' || c == '/'; }
