/*
 * Formats and parses list lines with std::string, leaving the grammar to tool_list_parse_line.
 */
#include "tools/kit/tool_list.h"

#include <cstdio>

std::string tool_list_format(const ToolListEntry& entry) {
    char head[32];
    std::snprintf(head, sizeof head, "%lu %08lX ", static_cast<unsigned long>(entry.size),
                  static_cast<unsigned long>(entry.crc));
    return head + entry.path;
}

ToolListLine tool_list_parse(const std::string& raw, ToolListEntry& entry) {
    // The parser cuts the line end in place and returns a path into this copy.
    std::string line = raw;
    ToolListFields fields;
    ToolListLine kind = tool_list_parse_line(line.data(), fields);
    if (kind == ToolListLine::entry) entry = ToolListEntry{fields.path, fields.size, fields.crc};
    return kind;
}
