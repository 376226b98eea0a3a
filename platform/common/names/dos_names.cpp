/*
 * Checks a single component of a DOS path by its characters alone, without asking the disk.
 * dos_check_name splits it at the first dot, bounds both lengths, tests the characters and
 * compares the base with the device list last, so a malformed name is bad even when its base is a
 * device.
 */
#include "platform/common/names/dos_names.h"

#include <cstring>

bool dos_name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating NUL, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool dos_device_name(const char* base, size_t length) {
    static const char* const DEVICES[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (const char* d : DEVICES) {
        if (std::strlen(d) != length) continue;
        size_t i = 0;
        while (i < length && dos_upper(base[i]) == d[i]) ++i;
        if (i == length) return true;
    }
    return false;
}

DosNameCheck dos_check_name(const char* name, size_t length) {
    size_t base = 0;
    while (base < length && name[base] != '.') ++base;
    if (base < 1 || base > 8) return DosNameCheck::bad;
    if (base < length) {
        const size_t extension = length - base - 1;
        if (extension < 1 || extension > 3) return DosNameCheck::bad;
    }
    // Only the first dot is skipped: "A.B.C" passes the length tests with the extension "B.C" and
    // fails here on its second dot.
    for (size_t i = 0; i < length; ++i)
        if (i != base && !dos_name_char(name[i])) return DosNameCheck::bad;
    return dos_device_name(name, base) ? DosNameCheck::device : DosNameCheck::ok;
}
