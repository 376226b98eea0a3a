#pragma once
// The install procedure: puts the program from its floppies in drive A:
// below the target directory, writing what it shows into the installer's
// dialog window, which is the console viewport while it runs.
#include <cstdint>

#include "install/inst_manifest.h"
#include "install/inst_text.h"
#include "install/inst_undo.h"

inline constexpr const char* INST_MSG_NO_ROOM = "\n              There isn't enought room to INSTALL.";
// The second line of every disk's prompt (the first is the disk's own).
inline constexpr const char* INST_MSG_DISK2_LINE2 = "\n\r                    Prese any KEY when ready!";
inline constexpr const char* INST_MSG_INSTALLING = "\n              Installing . . . Please waiting . . .";
// The last row of the failure screen, under the reason.
inline constexpr const char* INST_MSG_FAILED = "              Install failed. Press any key.";

inline constexpr uint8_t INST_ATTR_TEXT = 0x1F;     // bright white on blue
inline constexpr uint8_t INST_ATTR_WORKING = 0x9F;  // the same, blinking

// Why an installation failed, in one line ("Unpacking A:\\vexa_g failed:
// xpand: ...", or "Not enough room on C: 6656 KB needed, 5000 KB free").
using InstFailure = InstText<200>;

// What a run that installed nothing leaves to say on standard output once
// the window is gone, after its reason: what became of what it had made,
// and where the tools' log stays when it does. Both empty after a complete
// installation.
struct InstAftermath {
    InstText<160> removed;             // "What the installation had made is removed."
    InstText<INST_PATH_MAX + 24> log;  // "The tools' log is C:\\KALDRIX\\INSTALL.LOG."
};

// inst_procedure's result when the user left a disk prompt.
inline constexpr int16_t INST_CANCELLED = -2;

// Makes the directory tree below target (at most INST_TARGET_MAX
// characters, no blanks), checks the free space of the target drive,
// copies the extractor, the package's files and the checker, unpacks the
// archives of every disk (asking for each disk after the first) and deletes
// its working copy of the extractor.
// 0 when the installation ran to its end (failure left empty); -1 when the
// target drive had too little room, or when a copy or a tool failed: the
// user has been told and has pressed a key, and failure says why;
// INST_CANCELLED when the user left a disk prompt with Esc or Ctrl-Break.
// target has passed inst_check_target. The tools run with their standard
// output and error in INST_TOOL_LOG in the target directory, which is
// deleted unless a copy or a tool failed; the working copy of the extractor
// is deleted on every way out. A run that does not end in 0 takes back
// what it made (inst_undo.h), all of it but the tools' log and the
// directories that hold it after a failure, and aftermath says how that
// went; so do the error hooks when they end the program during the run.
int16_t inst_procedure(const char* target, InstFailure& failure, InstAftermath& aftermath);

// Results of inst_copy_file.
inline constexpr int16_t INST_COPY_OK = 0;
inline constexpr int16_t INST_COPY_NO_SOURCE = -1;  // the source cannot be opened
inline constexpr int16_t INST_COPY_READ_ERROR = -2;
inline constexpr int16_t INST_COPY_NO_DEST = -3;      // the destination cannot be made
inline constexpr int16_t INST_COPY_DISK_FULL = -4;    // a write fell short
inline constexpr int16_t INST_COPY_WRITE_ERROR = -5;  // a write or the close failed

// Copies source to dest (binary, through a 32768-byte buffer), counting the
// bytes into the progress bar. INST_COPY_OK or the failure above; a
// destination left incomplete is removed.
int16_t inst_copy_file(const char* source, const char* dest);
