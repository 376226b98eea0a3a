/*
 * Turns an archive's entry name into a relative DOS path, then walks its components and refuses
 * any that could lead outside the destination.
 */
#include "xpand/xpd_dos_names.h"

#include <cstring>

bool xpd_dos_entry_path(const char* entry_name, char* out, size_t out_size, bool& directory) {
    size_t n = std::strlen(entry_name);
    if (n + 1 > out_size) return false;
    for (size_t i = 0; i <= n; ++i) out[i] = entry_name[i] == '/' ? '\\' : entry_name[i];
    directory = n != 0 && out[n - 1] == '\\';
    // One slash is cut before the walk: "DATA/" becomes DATA, while "DATA//" still ends in an
    // empty component and is refused.
    if (directory) out[--n] = '\0';
    if (n == 0 || out[0] == '\\' || std::strchr(out, ':') != nullptr) return false;
    size_t start = 0;
    for (;;) {
        const char* end = std::strchr(out + start, '\\');
        size_t len = end != nullptr ? static_cast<size_t>(end - (out + start)) : n - start;
        if (len == 0) return false;
        if (len == 1 && out[start] == '.') return false;
        if (len == 2 && out[start] == '.' && out[start + 1] == '.') return false;
        if (end == nullptr) return true;
        start += len + 1;
    }
}
