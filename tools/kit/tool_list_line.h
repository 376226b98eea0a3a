#pragma once
// One line of the installed-file list (KALDRIX.LST, see tool_list.h), read
// in place without a string class, so that the check of an installed game
// reads it the same way on both machines:
//
//     <size in decimal> <CRC-32 in hex> <path>
//
// Blank lines and lines starting with ';' are comments.
#include <cstdint>

enum class ToolListLine { entry, comment, malformed };

struct ToolListFields {
    uint32_t size = 0;
    uint32_t crc = 0;
    const char* path = nullptr;  // into the parsed line
};

// Parses line, cutting a trailing "\r\n" or "\n" off in place. An entry
// has two numbers that fit 32 bits, each followed by one blank, then a
// path without blanks.
ToolListLine tool_list_parse_line(char* line, ToolListFields& fields);
