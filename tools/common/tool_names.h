#pragma once
// The names DOS can hold, one path component at a time: 1 to 8 characters,
// optionally a dot and 1 to 3 more, all from the characters DOS allows in a
// name on every code page (letters, digits and ! # $ % & ' ( ) - @ ^ _ `
// { } ~); not a device name (CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3,
// CLOCK$), with or without an extension. Blanks, wildcards, bytes from 128
// up and components made only of dots ("." and "..") are refused with the
// rest. The one rule for every tool that makes names: the directory tool
// and the extractor.
#include <cstddef>

enum class ToolNameCheck { ok, bad, device };

ToolNameCheck tool_check_dos_name(const char* name, size_t length);
inline bool tool_dos_name_ok(const char* name, size_t length) {
    return tool_check_dos_name(name, length) == ToolNameCheck::ok;
}
