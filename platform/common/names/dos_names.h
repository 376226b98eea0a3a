#pragma once
// The names this system makes on a DOS disk, one path component at a time:
// 1 to 8 characters, optionally a dot and 1 to 3 more, all from the
// characters DOS allows in a name on every code page (letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~); not a device name, with or without an
// extension. Blanks, wildcards, bytes from 128 up and components made only
// of dots ("." and "..") are refused with the rest. The one rule for every
// program that makes or checks names: the directory tool, the extractor,
// the installer's target and the disk builders.
#include <cstddef>

// How DOS reads the characters of a name or path, for every program that
// compares or splits them: it folds a to z to upper case and leaves every
// other byte as it is, and it takes '\' and '/' alike between levels.
constexpr char dos_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool dos_is_separator(char c) { return c == '\\' || c == '/'; }

enum class DosNameCheck { ok, bad, device };

DosNameCheck dos_check_name(const char* name, size_t length);
inline bool dos_name_ok(const char* name, size_t length) { return dos_check_name(name, length) == DosNameCheck::ok; }

// Whether c may stand in such a name (the dot between base and extension
// aside).
bool dos_name_char(char c);

// Whether the base name (the characters before any dot, length of them) is
// one of the devices DOS answers in every directory: CON, NUL, AUX, PRN,
// COM1-COM4, LPT1-LPT3, CLOCK$, in any case.
bool dos_device_name(const char* base, size_t length);
