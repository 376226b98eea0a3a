/*
 * Converts list entries to text lines and back. tool_list_parse reads the two numbers through
 * take_number, which moves a shared position past each blank, and takes the remainder as the path.
 */
#include "common/tool_list.h"

#include <cstdio>
#include <cstdlib>

std::string tool_list_format(const ToolListEntry& entry) {
    char head[32];
    // At most 10 + 1 + 8 + 1 characters and the NUL, which fits head.
    std::snprintf(head, sizeof head, "%lu %08lX ", static_cast<unsigned long>(entry.size),
                  static_cast<unsigned long>(entry.crc));
    return head + entry.path;
}

namespace {

// Parses digits in base from s[pos], up to the next blank; false unless at
// least one digit and a value that fits 32 bits.
bool take_number(const std::string& s, size_t& pos, int base, uint32_t& value) {
    size_t end = s.find(' ', pos);
    if (end == std::string::npos || end == pos) return false;
    std::string digits = s.substr(pos, end - pos);
    char* stop = nullptr;
    unsigned long long v = std::strtoull(digits.c_str(), &stop, base);
    // strtoull accepts a sign, so the first character is tested separately; *stop catches
    // leftovers such as the x in "12x".
    if (*stop != '\0' || digits[0] == '-' || digits[0] == '+' || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    pos = end + 1;
    return true;
}

}  // namespace

ToolListLine tool_list_parse(const std::string& raw, ToolListEntry& entry) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == ';') return ToolListLine::comment;
    size_t pos = 0;
    // Filled in a local, so the caller's entry changes only on success.
    ToolListEntry e;
    if (!take_number(line, pos, 10, e.size)) return ToolListLine::malformed;
    if (!take_number(line, pos, 16, e.crc)) return ToolListLine::malformed;
    e.path = line.substr(pos);
    if (e.path.empty() || e.path.find(' ') != std::string::npos) return ToolListLine::malformed;
    entry = e;
    return ToolListLine::entry;
}
