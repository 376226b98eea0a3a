#pragma once
// What the installer and the packager that makes its floppies agree on: the
// names of the installer's own files on disk 1 and in the target, the limits
// a package must keep to be installable, the installer's wording that a
// package's title and start command are set into, and the format of the
// package's manifest, which carries a package's own values to the installer
// and the check. Freestanding (constexpr values and string literals only):
// the real-mode installer and the host packager include it alike.
#include <cstddef>
#include <cstdint>

#include "platform/dos_limits.h"

// "A:\" before a file name on disk 1: the length of that prefix.
inline constexpr size_t INST_FLOPPY_ROOT_LENGTH = 3;
// The root of drive A:, as the file table and the archive tables name it,
// and as the disk probes do.
inline constexpr const char* INST_FLOPPY_ROOT = "A:\\";
inline constexpr const char* INST_PROBE_ROOT = "a:\\";

// The installer's programs on disk 1. The directory tool runs from there;
// the extractor is copied first into the target, where it runs by its name
// and is deleted at the end (DOS takes either spelling); the checker is
// copied last; the installer itself is the disk's INSTALL.EXE.
inline constexpr char INST_DIRECTORY_TOOL[] = "a:\\hopto.com";
inline constexpr const char* INST_DIRECTORY_TOOL_NAME = INST_DIRECTORY_TOOL + INST_FLOPPY_ROOT_LENGTH;
inline constexpr char INST_EXTRACTOR_SOURCE[] = "A:\\XPAND.com";
inline constexpr const char* INST_EXTRACTOR = INST_EXTRACTOR_SOURCE + INST_FLOPPY_ROOT_LENGTH;
inline constexpr const char* INST_EXTRACTOR_COPY = "xpand.com";
inline constexpr char INST_CHECKER_SOURCE[] = "A:\\tunesys.exe";
inline constexpr const char* INST_CHECKER = INST_CHECKER_SOURCE + INST_FLOPPY_ROOT_LENGTH;
inline constexpr const char* INST_INSTALLER = "install.exe";

// The tools' standard output and error go to this file in the target
// directory while they run; it stays after a failure, for its full story.
inline constexpr const char* INST_TOOL_LOG = "INSTALL.LOG";
// The record of what the installation makes, in the target directory while
// it runs, from which a failed or cancelled run is taken back; deleted at
// its end, whichever way it ends.
inline constexpr const char* INST_RUN_RECORD = "INSTALL.REC";

// ---- the package's manifest: what the packager writes for a package, read
// once at start by the installer and by the installed-program check.
//
// A record is its body, then a tail of INST_RECORD_TAIL bytes: the body's
// length (uint16), INST_RECORD_VERSION (uint8), the kind (uint8), the
// CRC-32 of the body (uint32: the ZIP and zlib CRC) and INST_RECORD_MARK,
// numbers little-endian. A record ends the file that carries it, so that it
// is found from the end: the installer's record is disk 1's INST_MANIFEST,
// that file alone; the check's ends the check's program file (DOS loads
// only the image its MZ header counts).
//
// Bodies: a head of numbers (uint16, little-endian) and counts (uint8),
// then texts, each ending in a NUL (paths and lines of the lengths the
// package description allows; the programs' buffers are bounded all the
// same). The installer's body: the free KB the target drive must have; the
// counts of directory rows (the last, empty, the target itself), of the
// files to copy (the extractor first and the checker last) and of disks;
// each disk's count of archives; then the texts: the dialog's title, the
// package's title, the default target, the completion line, the deepest
// directory below the target, the usage that "/?" prints (its lines joined
// by line feeds, the one longer text); the directory suffixes; each file's
// source on disk 1 and destination; each disk's archives (the extractor's
// archive argument and the destination), after the first disk followed by
// its probe and the first line of its prompt. The check's body: the texts
// of the package's title, the name the check answers to and its list's
// name.
inline constexpr char INST_MANIFEST_SOURCE[] = "A:\\install.dat";
inline constexpr const char* INST_MANIFEST = INST_MANIFEST_SOURCE + INST_FLOPPY_ROOT_LENGTH;
inline constexpr const char* INST_RECORD_MARK = "KXMF";
inline constexpr uint8_t INST_RECORD_VERSION = 1;
inline constexpr uint8_t INST_RECORD_INSTALLER = 'I';
inline constexpr uint8_t INST_RECORD_CHECK = 'C';
// The tail's fields, as offsets from its start.
inline constexpr uint16_t INST_RECORD_LENGTH_AT = 0;   // the body's length, uint16
inline constexpr uint16_t INST_RECORD_VERSION_AT = 2;  // uint8
inline constexpr uint16_t INST_RECORD_KIND_AT = 3;     // uint8
inline constexpr uint16_t INST_RECORD_CRC_AT = 4;      // uint32
inline constexpr uint16_t INST_RECORD_MARK_AT = 8;     // the mark's bytes, no NUL
inline constexpr uint16_t INST_RECORD_MARK_LENGTH = 4;
inline constexpr uint16_t INST_RECORD_TAIL = INST_RECORD_MARK_AT + INST_RECORD_MARK_LENGTH;
// The installer's body: its head of INST_MANIFEST_HEAD bytes (the free KB,
// the counts of directory rows, files and disks) before the disks' counts
// of archives, then its texts, the first INST_MANIFEST_HEAD_TEXTS of them
// (titles, target, completion line, deepest directory, usage) before the
// directory rows.
inline constexpr uint16_t INST_MANIFEST_HEAD = 5;
inline constexpr uint16_t INST_MANIFEST_HEAD_TEXTS = 6;
// The texts of an installer's body of dirs directory rows, files files to
// copy and disks disks (at least one) with archives archives in all.
constexpr size_t inst_manifest_texts(size_t dirs, size_t files, size_t disks, size_t archives) {
    return INST_MANIFEST_HEAD_TEXTS + dirs + 2 * files + 2 * (disks - 1) + 2 * archives;
}
// What the installer reads into: the body's bytes, its texts and its disks.
inline constexpr uint16_t INST_MANIFEST_MAX = 4096;
inline constexpr uint16_t INST_MAX_TEXTS = 320;
inline constexpr uint16_t INST_MAX_DISKS = 16;
// What the check reads into: its body's bytes.
inline constexpr uint16_t INST_CHECK_MANIFEST_MAX = 256;

// An archive's file on its disk is its name with this extension; the
// installer names the archive to the extractor without it.
inline constexpr const char* INST_ARCHIVE_EXTENSION = ".xpd";

// The target field's width, and so the longest target path, the default
// one included.
inline constexpr int16_t INST_TARGET_MAX = 55;
// The longest title: the dialog's title bar and the installed-program
// check's heading hold it.
inline constexpr size_t INST_TITLE_MAX = 12;
// The columns of the dialog's inner area, which a disk prompt must fit.
inline constexpr int16_t INST_DIALOG_WIDTH = 63;
// The target with the deepest directory below it, and every installed
// path, must stay within DOS's limit of a directory after "X:\".
inline constexpr size_t INST_DOS_DIR_MAX = DOS_DIR_MAX;

// The dialog's title: BEFORE + title + AFTER.
inline constexpr const char* INST_TITLE_BEFORE = " ";
inline constexpr const char* INST_TITLE_AFTER = " INSTALL ";
// The completion line: BEFORE + start command + AFTER.
inline constexpr const char* INST_PLAY_BEFORE = "Please enter ";
inline constexpr const char* INST_PLAY_AFTER = " to play.";
// The first line of the prompt for disk N of COUNT: BEFORE + the title's
// words with a capital first letter + DISK + N + "/" + COUNT + AFTER. It
// begins with "\n\r\a" (a row down, back to the left edge, the bell), which
// take no column.
inline constexpr const char* INST_PROMPT_BEFORE = "\n\r\a              Please inster ";
inline constexpr size_t INST_PROMPT_CONTROLS = 3;
inline constexpr const char* INST_PROMPT_DISK = " disk ";
inline constexpr const char* INST_PROMPT_AFTER = "  into A:  ";
