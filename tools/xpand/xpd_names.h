#pragma once
// Entry names of an archive and the DOS paths they become. Every level of
// a name must be one DOS can hold as it stands, so that no level is cut,
// padded or resolved into something else: 1 to 8 characters, optionally a
// dot and 1 to 3 more, from the characters DOS allows in names; never a
// device name (CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3, CLOCK$, with or
// without an extension). Levels are separated by '/' or '\'; a name must
// not start with one (or carry a drive), and a trailing one marks a
// directory. No level bears the name of the extractor's record of its
// temporaries (xpd_temps.h), which is the extractor's own in any directory.
#include <cstddef>
#include <cstdint>

inline constexpr char XPD_RECORD_NAME[] = "XPDTEMPS.TMP";

enum class XpdNameCheck {
    ok,
    empty,      // nothing, or only a trailing separator
    absolute,   // starts with a separator
    bad_level,  // a level DOS cannot hold (empty, dots, blanks, too long, a character DOS refuses)
    device,     // a level that names a DOS device
    reserved,   // a level named XPD_RECORD_NAME
    too_long,   // the path does not fit out
};

// Checks the entry name (len bytes, not terminated) and writes its relative
// DOS path to out (backslashes, no trailing one). directory: the name ends
// in a separator.
XpdNameCheck xpd_entry_path(const char* name, size_t len, char* out, size_t out_size, bool& directory);
// A few words on a refusal, for the one-line message.
const char* xpd_name_problem(XpdNameCheck check);

// A 64-bit hash of the first len bytes of a DOS path as DOS compares names:
// letters folded to upper case, '/' and '\' the same.
uint64_t xpd_name_hash(const char* path, size_t len);
