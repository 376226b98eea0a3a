#include "xpand/xpd_names.h"

#include <cstring>

#include "xpand/xpd_path.h"

namespace {

// Besides letters and digits, DOS takes these in a name.
bool name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_folded(const char* level, size_t len, const char* device) {
    if (std::strlen(device) != len) return false;
    for (size_t i = 0; i < len; ++i)
        if (upper(level[i]) != device[i]) return false;
    return true;
}

// level[0..len): 8.3 and DOS characters; device names refused whatever
// their extension.
XpdNameCheck check_level(const char* level, size_t len) {
    size_t base = 0;
    while (base < len && level[base] != '.') ++base;
    if (base == 0 || base > 8) return XpdNameCheck::bad_level;
    for (size_t i = 0; i < base; ++i)
        if (!name_char(static_cast<unsigned char>(level[i]))) return XpdNameCheck::bad_level;
    if (base < len) {
        size_t ext = len - base - 1;
        if (ext == 0 || ext > 3) return XpdNameCheck::bad_level;
        for (size_t i = base + 1; i < len; ++i)
            if (!name_char(static_cast<unsigned char>(level[i]))) return XpdNameCheck::bad_level;
    }
    static const char* const devices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (const char* device : devices)
        if (same_folded(level, base, device)) return XpdNameCheck::device;
    return XpdNameCheck::ok;
}

}  // namespace

XpdNameCheck xpd_entry_path(const char* name, size_t len, char* out, size_t out_size, bool& directory) {
    directory = len != 0 && xpd_is_separator(name[len - 1]);
    if (directory) --len;
    if (len == 0) return XpdNameCheck::empty;
    if (xpd_is_separator(name[0])) return XpdNameCheck::absolute;
    if (len + 1 > out_size) return XpdNameCheck::too_long;
    size_t start = 0;
    for (size_t i = 0; i <= len; ++i) {
        if (i < len && !xpd_is_separator(name[i])) continue;
        XpdNameCheck level = check_level(name + start, i - start);
        if (level != XpdNameCheck::ok) return level;
        start = i + 1;
    }
    for (size_t i = 0; i < len; ++i) out[i] = xpd_is_separator(name[i]) ? '\\' : name[i];
    out[len] = '\0';
    return XpdNameCheck::ok;
}

const char* xpd_name_problem(XpdNameCheck check) {
    switch (check) {
    case XpdNameCheck::ok:
        return "";
    case XpdNameCheck::empty:
        return "no name";
    case XpdNameCheck::absolute:
        return "an absolute path";
    case XpdNameCheck::bad_level:
        return "not a DOS name";
    case XpdNameCheck::device:
        return "a DOS device";
    case XpdNameCheck::too_long:
        return "too long";
    }
    return "";
}

uint64_t xpd_name_hash(const char* path, size_t len) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (size_t i = 0; i < len; ++i) {
        char c = xpd_is_separator(path[i]) ? '\\' : upper(path[i]);
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return h;
}
