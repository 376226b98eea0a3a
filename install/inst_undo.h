#pragma once
// What one installation has made, so that a run that fails or is cancelled
// can take it back and leave the disk as it found it.
//
// The directories of the target path that the run makes are remembered in
// memory (a position in the path). Everything below the target is noted in
// a record file in the target directory, INST_RUN_RECORD (inst_contract.h),
// before the step that makes it: each directory and file of the step that
// does not exist yet (a directory run, a copy, an archive's members as its
// central directory lists them). What existed before the run is never noted, so
// taking back removes nothing of it. The record is on the disk, not in
// memory: a package of any number of files takes the same memory on DOS.
#include <cstddef>
#include <cstdint>

#include "install/inst_contract.h"
#include "install/inst_text.h"
#include "platform/dos_limits.h"

// Size of the buffers that hold the target path and the paths built on it:
// a whole DOS path with its NUL.
inline constexpr int INST_PATH_MAX = static_cast<int>(DOS_PATH_SIZE);

struct InstUndo {
    const char* target = nullptr;  // whole path with its drive, no trailing backslash
    // target[0..made_from) existed before the run; each level after it was
    // made by the run. The target's length when the run made none.
    size_t made_from = 0;
    int16_t record = -1;  // the record file, open read-write; -1 when there is none
    char record_path[INST_PATH_MAX] = {};
    // The directory noted last: the members of one new directory note it once.
    char last_dir[INST_PATH_MAX] = {};
    // The current drive, and the target drive's current directory, before the run.
    int16_t drive = 0;
    char cwd[DOS_CWD_SIZE] = {};
    // After the taking back: how many of the run's paths could not be
    // removed, and the first of them found.
    uint16_t left = 0;
    char first_left[INST_PATH_MAX] = {};
};

// Results of the noting calls.
inline constexpr int16_t INST_NOTE_OK = 0;
inline constexpr int16_t INST_NOTE_FULL = -1;         // the record's disk is full
inline constexpr int16_t INST_NOTE_WRITE_ERROR = -2;  // a write of the record failed
inline constexpr int16_t INST_NOTE_NO_ARCHIVE = -3;   // the archive cannot be opened
inline constexpr int16_t INST_NOTE_BAD_ARCHIVE = -4;  // its central directory cannot be read

// Starts the run's account for target (at most INST_TARGET_MAX characters,
// no blanks): remembers the current drive and the target drive's current
// directory, then makes each missing directory of the target path in
// order, remembering which it made. Whether the target exists afterwards
// shows when its first file is made.
void inst_undo_begin(InstUndo& undo, const char* target);

// Makes the record file in the target: 0, or -1 when it cannot be made.
int16_t inst_undo_open(InstUndo& undo);

// Notes each directory of dir (a whole path below the target, the target
// itself, or a path with a trailing file name when file is set) that does
// not exist, from the target down, then with file the file itself.
int16_t inst_undo_note_path(InstUndo& undo, const char* path, bool file);

// Notes what unpacking the archive file archive_path (on the floppy, with
// its extension) into dest (relative to the target, "" for the target
// itself) will make: dest's missing directories, the extractor's record of
// its temporaries there (left when its delete fails), and each member's
// missing directories and file, from the archive's central directory, read
// as the extractor reads it. Members whose names the extractor refuses are left
// out (it then makes nothing of the archive). INST_NOTE_NO_ARCHIVE or
// INST_NOTE_BAD_ARCHIVE with problem saying why when the archive cannot be
// listed: the extractor is then not to run, since what it would make is
// not known.
int16_t inst_undo_note_archive(InstUndo& undo, const char* archive_path, const char* dest, const char*& problem);

// Removes a file of the run's own that the record does not list (the tools'
// log) with what the run made; one that stays counts as left.
void inst_undo_remove_file(InstUndo& undo, const char* path);

// The run installed everything: the record is closed and deleted, the rest stays.
void inst_undo_keep(InstUndo& undo);

// Takes the run back: the current drive and the target drive's directory
// as they were, every noted path that exists removed, newest first, the
// record deleted, and then the target's directories that the run made,
// unless keep_target (they hold the tools' log after a failure). Adds to
// left and first_left.
void inst_undo_take_back(InstUndo& undo, bool keep_target);

// The line that says what became of what the run had made: all of it
// removed, or what stays.
void inst_undo_summary(const InstUndo& undo, InstText<160>& line);
