#pragma once
// The list of installed files that the disk set carries (KALDRIX.LST), one
// text line per file:
//
//     <size in decimal> <CRC-32 in 8 hex digits> <path>
//
// The path is relative to the game directory, with backslashes. Blank lines
// and lines starting with ';' are comments.
#include <cstdint>
#include <string>

#include "tools/kit/tool_list_line.h"

inline constexpr const char* TOOL_LIST_NAME = "KALDRIX.LST";

struct ToolListEntry {
    std::string path;
    uint32_t size = 0;
    uint32_t crc = 0;
};

// The line for entry, without a line end.
std::string tool_list_format(const ToolListEntry& entry);

// Parses one line (a trailing "\r\n" or "\n" is ignored), as
// tool_list_parse_line does.
ToolListLine tool_list_parse(const std::string& line, ToolListEntry& entry);
