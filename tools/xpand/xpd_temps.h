#pragma once
// The extractor's own files in the directory of its temporaries: the
// temporaries XPDnnnnn.TMP, each a file of the archive until it is renamed
// into place, and their record XPDTEMPS.TMP (XPD_RECORD_NAME), which names
// every temporary a run is going to make before it makes the first, and
// goes when the last of them has gone. A run cut short (a power cut, a
// kill) leaves a record, and the next run in that directory can tell which
// files are its own, on any DOS: the ones the record names, and the
// record itself, which no archive may hold. A record is its own when it is
// whole; one cut short while it was written (before any temporary was
// made) still has the read-only mark it is made with, where DOS keeps
// attributes. A file that bears the record's name without either is
// someone else's and stays.
#include <cstdint>

#include "tools/kit/tool_text.h"

// The file_open mode of the record: without the write permission, so
// read-only (the handle that makes the file still writes).
inline constexpr uint16_t XPD_RECORD_MODE = 0x100;
// A temporary number that stands for none.
inline constexpr uint16_t XPD_NO_TEMP = 0xFFFF;

// The directory for the temporaries on the way to dest in out: the deepest
// level that exists ("" is the current directory; a drive or a root always
// counts as existing). On the way, in every directory where an earlier run
// could have made its temporaries (out's candidates, shortest first: the
// current directory for a dest that starts there, then each level that
// exists), deletes a record a run cut short left there and the temporaries
// it names. record and temp are scratch paths.
void xpd_temp_dir(const char* dest, ToolPath& out, ToolPath& record, ToolPath& temp);
// The name of temporary number n (XPDnnnnn.TMP).
void xpd_temp_name(uint16_t n, char (&name)[13]);

// Writes the record at path: count temporary numbers (XPD_NO_TEMP for
// none) from the far memory at segment:0000. False when it cannot be made
// or written whole (nothing of it is left then).
bool xpd_write_record(const char* path, uint16_t segment, uint16_t count);
// Deletes the record at path: its mark taken off, then the file.
bool xpd_delete_record(const char* path);
