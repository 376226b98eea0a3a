#pragma once
// The names DOS can hold, one path component at a time: 1 to 8 characters,
// optionally a dot and 1 to 3 more, all from the characters DOS allows in a
// name (letters, digits, bytes from 128 up and ! # $ % & ' ( ) - @ ^ _ `
// { } ~); not a device name (CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3,
// CLOCK$), with or without an extension. Blanks, wildcards and components
// made only of dots ("." and "..") are refused with the rest.
#include <cstddef>

bool tool_dos_name_ok(const char* name, size_t length);
