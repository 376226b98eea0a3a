#include "tools/kit/tool_list_line.h"

namespace {

// Parses digits in base from p up to the next blank; false unless at least
// one digit and a value that fits 32 bits. p is left past the blank.
bool take_number(const char*& p, uint32_t base, uint32_t& value) {
    uint64_t v = 0;
    const char* s = p;
    for (; *s != ' '; ++s) {
        uint32_t d;
        if (*s >= '0' && *s <= '9') {
            d = static_cast<uint32_t>(*s - '0');
        } else if (base == 16 && *s >= 'a' && *s <= 'f') {
            d = static_cast<uint32_t>(*s - 'a' + 10);
        } else if (base == 16 && *s >= 'A' && *s <= 'F') {
            d = static_cast<uint32_t>(*s - 'A' + 10);
        } else {
            return false;  // also the end of the line before a blank
        }
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return false;
    }
    if (s == p) return false;
    value = static_cast<uint32_t>(v);
    p = s + 1;
    return true;
}

}  // namespace

ToolListLine tool_list_parse_line(char* line, ToolListFields& fields) {
    uint32_t n = 0;
    while (line[n] != '\0') ++n;
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n == 0 || line[0] == ';') return ToolListLine::comment;
    const char* p = line;
    ToolListFields f;
    if (!take_number(p, 10, f.size) || !take_number(p, 16, f.crc)) return ToolListLine::malformed;
    if (*p == '\0') return ToolListLine::malformed;
    for (const char* q = p; *q != '\0'; ++q)
        if (*q == ' ') return ToolListLine::malformed;
    f.path = p;
    fields = f;
    return ToolListLine::entry;
}
