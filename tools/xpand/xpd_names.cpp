/*
 * Turns an entry name into a relative DOS path, writing to out only when the name is accepted.
 */
#include "xpand/xpd_names.h"

bool xpd_entry_path(const std::string& entry_name, XpdName& out) {
    std::string name = entry_name;
    for (char& c : name)
        if (c == '/') c = '\\';
    XpdName result;
    if (!name.empty() && name.back() == '\\') {
        result.directory = true;
        name.pop_back();
    }
    if (name.empty() || name[0] == '\\' || name.find(':') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('\\', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Whole parts are compared: SUB\..\..\EVIL.TXT fails at its second part, A..B passes, and
        // a doubled backslash gives an empty part.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    result.path = name;
    out = result;
    return true;
}
