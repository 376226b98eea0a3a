/*
 * Turns the entry names of an archive into relative DOS paths or refuses them with a reason.
 * xpd_entry_path passes each level between separators through check_level and writes its output
 * only once every level has passed. xpd_name_problem words the refusal, and xpd_name_hash folds
 * case and separators, so spellings DOS treats as one name get one hash.
 */
#include "tools/xpand/xpd_names.h"

#include <cstring>

#include "platform/common/names/dos_names.h"
#include "tools/kit/tool_text.h"

namespace {

// The NUL test ends the loop at the constant's terminator, and the last line demands full length:
// "XPDTEMPS" alone meets '.' at index 8 and is not the record.
bool is_record_name(const char* level, size_t len) {
    for (size_t i = 0; i < len; ++i)
        if (dos_upper(level[i]) != XPD_RECORD_NAME[i] || XPD_RECORD_NAME[i] == '\0') return false;
    return XPD_RECORD_NAME[len] == '\0';
}

// level[0..len): the one rule of platform/common/names for names DOS can hold.
XpdNameCheck check_level(const char* level, size_t len) {
    switch (dos_check_name(level, len)) {
    case DosNameCheck::ok:
        return is_record_name(level, len) ? XpdNameCheck::reserved : XpdNameCheck::ok;
    case DosNameCheck::device:
        return XpdNameCheck::device;
    case DosNameCheck::bad:
        break;
    }
    return XpdNameCheck::bad_level;
}

}  // namespace

XpdNameCheck xpd_entry_path(const char* name, size_t len, char* out, size_t out_size, bool& directory) {
    directory = len != 0 && dos_is_separator(name[len - 1]);
    if (directory) --len;
    // A lone "/" ends here as empty, not absolute, since its only character was just taken off.
    if (len == 0) return XpdNameCheck::empty;
    if (dos_is_separator(name[0])) return XpdNameCheck::absolute;
    if (len + 1 > out_size) return XpdNameCheck::too_long;
    size_t start = 0;
    // Running to i == len closes the last level, which has no separator after it: "A/B" yields "A"
    // at 1 and "B" at 3.
    for (size_t i = 0; i <= len; ++i) {
        if (i < len && !dos_is_separator(name[i])) continue;
        XpdNameCheck level = check_level(name + start, i - start);
        if (level != XpdNameCheck::ok) return level;
        start = i + 1;
    }
    for (size_t i = 0; i < len; ++i) out[i] = dos_is_separator(name[i]) ? '\\' : name[i];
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
    case XpdNameCheck::reserved:
        return "the extractor's own file name";
    case XpdNameCheck::too_long:
        return "too long";
    }
    return "";
}

uint64_t xpd_name_hash(const char* path, size_t len) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (size_t i = 0; i < len; ++i) {
        char c = dos_is_separator(path[i]) ? '\\' : dos_upper(path[i]);
        // The cast keeps bytes above 0x7F from being sign-extended into the upper bits.
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return h;
}
