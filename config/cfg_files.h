#pragma once
// The machine's start-up configuration "C:\CONFIG.SYS" must let DOS keep at
// least 20 files open. This module checks the FILES setting there as DOS
// reads the file and rewrites the file when it falls short, never losing
// a line of it. It prints nothing, asks nothing and keeps no state between
// calls. How DOS reads the file (its lines, the Ctrl-Z that ends it, menus
// of configurations) is in cfg_line.h and cfg_menu.h; config/README.md
// shows it with examples.
#include <cstdint>

// 0 when every configuration the file offers gets 20 or more from the
// last FILES directive DOS reads for it (a plain file: its last FILES
// directive); -1 when the file cannot be opened or read, a configuration
// gets less or none, or a menu cannot be judged (cfg_menu_reaches).
int16_t cfg_files_ok();

// Finishes a rewrite that was cut short between the removal of the old
// file and the rename of the new one (a power cut, a killed program): when
// "C:\CONFIG.SYS" is missing and "C:\CONFIG.NEW" is whole (its text ends in
// the setting, which the rewrite writes last), "C:\CONFIG.NEW" becomes
// "C:\CONFIG.SYS". Anything else is left as it is. Both programs call it at
// start, before the check. 0 when "C:\CONFIG.SYS" exists afterwards, -1
// when it does not.
int16_t cfg_finish_rewrite();

// Rewrites "C:\CONFIG.SYS": every line that is not a FILES directive,
// upper-cased, in its order and ended with CR LF, then "FILES = 20" where
// every configuration reads it last: at the end of the text, after a
// "[COMMON]" line when the file has a menu whose last block is not a
// [COMMON] block. "FILES = 20" has no line end when it ends the file;
// when the text ends at a Ctrl-Z, it is followed by CR LF, then the Ctrl-Z
// and every byte after it as they were. A missing file is made with the
// setting alone. The new text is written to "C:\CONFIG.NEW" first; the old
// file is replaced only when the new one was written and closed without
// error, otherwise the old file stays as it was and "C:\CONFIG.NEW" is
// removed. Should the new file fail to take the old one's name once that
// is deleted, its bytes are written under the name instead. A
// "C:\CONFIG.NEW" found while "C:\CONFIG.SYS" is missing or empty may hold
// the only copy of the user's lines: it is never overwritten then, and the
// setting is written straight to "C:\CONFIG.SYS". clear_readonly: clear a
// read-only attribute of the old file so it can be replaced; without it a
// read-only file stays, with "C:\CONFIG.NEW" beside it. Always 0.
int16_t cfg_set_files(bool clear_readonly);
