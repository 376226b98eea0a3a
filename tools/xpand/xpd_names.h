#pragma once
// Entry names of an archive, and the DOS paths they become.
#include <string>

struct XpdName {
    std::string path;        // relative DOS path, backslashes, no trailing one
    bool directory = false;  // the entry names a directory (trailing slash)
};

// The relative DOS path of an archive entry, or false for a name that must
// not be extracted: empty, absolute, with a drive letter, or with a "." or
// ".." component (or an empty one).
bool xpd_entry_path(const std::string& entry_name, XpdName& out);
