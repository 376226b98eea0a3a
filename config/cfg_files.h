#pragma once
// The machine's start-up configuration "C:\CONFIG.SYS" must let DOS keep at
// least 20 files open. This module checks the FILES setting there and
// rewrites the file when it falls short. It prints nothing, asks nothing and
// keeps no state between calls.
#include <cstdint>

// 0 when the first line of "C:\CONFIG.SYS" that contains FILES (after
// upper-casing) sets a value of 20 or more; -1 when the file cannot be
// opened, holds no such line, the value is below 20, or the line has no
// value at all (FILES with no delimiter after it).
int16_t cfg_files_ok();

// Finishes a rewrite that was cut short between the removal of the old
// file and the rename of the new one (a power cut, a killed program): when
// "C:\CONFIG.SYS" is missing and "C:\CONFIG.NEW" is whole (it ends in the
// setting that the rewrite writes last), "C:\CONFIG.NEW" becomes
// "C:\CONFIG.SYS". Anything else is left as it is. Both programs call it at
// start, before the check. 0 when "C:\CONFIG.SYS" exists afterwards, -1
// when it does not.
int16_t cfg_finish_rewrite();

// Rewrites "C:\CONFIG.SYS": every line without FILES, upper-cased and in its
// order, then "FILES = 20" with no line end. A missing file is made with that
// setting alone. The new text is written to "C:\CONFIG.NEW" first; the old
// file is replaced only when the new one was written and closed without
// error, otherwise the old file stays as it was and "C:\CONFIG.NEW" is
// removed. Should the new file fail to take the old one's name once that is
// deleted, its text is written under the name instead. A "C:\CONFIG.NEW"
// found while "C:\CONFIG.SYS" is missing or empty may hold the only copy
// of the user's lines: it is never overwritten then, and the setting is
// written straight to "C:\CONFIG.SYS". clear_readonly: clear a read-only attribute
// of the old file so it can be replaced; without it a read-only file stays,
// with "C:\CONFIG.NEW" beside it. Always 0.
int16_t cfg_set_files(bool clear_readonly);
