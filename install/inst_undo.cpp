#include "install/inst_undo.h"

#include <cstring>

#include "hoardix/mem_guard.h"
#include "install/inst_text.h"
#include "platform/common/dos/dos_dirs.h"
#include "platform/common/names/dos_names.h"
#include "platform/dos.h"
#include "tools/xpand/xpd_names.h"
#include "tools/xpand/xpd_zip.h"

namespace {

// One note of the record: its kind, a blank, the path blank-padded to DOS's
// longest, CR LF; a text file a person can read, of fixed-size lines that
// the taking back reads newest first. DOS names hold no blanks, so the
// padding cannot be taken for a name.
constexpr uint16_t PATH_CHARS = DOS_PATH_MAX;
constexpr uint16_t NOTE_BYTES = 2 + PATH_CHARS + 2;
constexpr char KIND_DIR = 'D';
constexpr char KIND_FILE = 'F';

// An archive's path joined below the target: the target, the destination
// and a member name of up to XPD_NAME_MAX characters.
constexpr size_t JOINED_MAX = INST_PATH_MAX + INST_PATH_MAX + XPD_NAME_MAX + 3;

void copy_prefix(char* dst, const char* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    dst[n] = '\0';
}

bool exists(const char* path) { return file_access(path, 0) == 0; }

// Whether the first n characters of path name the directory dir or one
// above it, as DOS compares names.
bool names_dir_or_above(const char* dir, const char* path, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (dir[i] == '\0' || dos_upper(dir[i]) != dos_upper(path[i])) return false;
    }
    return dir[n] == '\0' || dir[n] == '\\';
}

int16_t write_note(InstUndo& undo, char kind, const char* path, size_t n) {
    char note[NOTE_BYTES];
    note[0] = kind;
    note[1] = ' ';
    for (size_t i = 0; i < PATH_CHARS; ++i) note[2 + i] = i < n ? path[i] : ' ';
    note[NOTE_BYTES - 2] = '\r';
    note[NOTE_BYTES - 1] = '\n';
    const uint16_t put = file_write(undo.record, note, NOTE_BYTES);
    if (put == NOTE_BYTES) return INST_NOTE_OK;
    return put == FILE_IO_ERROR ? INST_NOTE_WRITE_ERROR : INST_NOTE_FULL;
}

// Reads note i into kind and path; false when it cannot be read.
bool read_note(const InstUndo& undo, uint32_t i, char& kind, char* path) {
    char note[NOTE_BYTES];
    const int32_t at = static_cast<int32_t>(i * NOTE_BYTES);
    if (file_seek(undo.record, at, FILE_SEEK_SET) != at || file_read(undo.record, note, NOTE_BYTES) != NOTE_BYTES) {
        return false;
    }
    kind = note[0];
    size_t n = PATH_CHARS;
    while (n != 0 && note[2 + n - 1] == ' ') --n;
    copy_prefix(path, note + 2, n);
    return kind == KIND_DIR || kind == KIND_FILE;
}

// Removes a file or an empty directory the run made. The one read-only
// file a run makes is the extractor's record of its temporaries, which
// loses its mark first (as the extractor deletes it).
void remove_made(char kind, const char* path) {
    if (kind == KIND_DIR) {
        dos_rmdir(path);
    } else if (file_unlink(path) != 0 && file_access(path, 2) != 0 && file_chmod(path, FILE_MODE_RW) == 0) {
        file_unlink(path);
    }
}

void count_left(InstUndo& undo, const char* path) {
    if (undo.left++ == 0) inst_join(undo.first_left, sizeof undo.first_left, path);
}

// The notes newest first: a directory is noted before anything made in it
// (its first note, at least, when a run of members notes it again), so it
// is empty when its turn comes. Then the same order once more, for what
// still stands.
void take_back_notes(InstUndo& undo) {
    const int32_t size = file_seek(undo.record, 0, FILE_SEEK_END);
    if (size < 0) {
        count_left(undo, undo.record_path);  // what it lists is not known: it stays
        return;
    }
    const uint32_t notes = static_cast<uint32_t>(size) / NOTE_BYTES;
    char kind = 0;
    char path[INST_PATH_MAX];
    bool unread = false;
    for (uint32_t i = notes; i-- > 0;) {
        if (!read_note(undo, i, kind, path)) {
            unread = true;
        } else if (exists(path)) {
            remove_made(kind, path);
        }
    }
    for (uint32_t i = notes; i-- > 0;) {
        if (read_note(undo, i, kind, path) && exists(path)) count_left(undo, path);
    }
    file_close(undo.record);
    undo.record = -1;
    // A note that could not be read leaves the record as the account of
    // what may stay.
    if (unread) {
        count_left(undo, undo.record_path);
    } else if (file_unlink(undo.record_path) != 0) {
        count_left(undo, undo.record_path);
    }
}

// The target's directories that the run made, deepest first.
void take_back_target(InstUndo& undo) {
    const char* target = undo.target;
    size_t ends[INST_PATH_MAX / 2];  // each level has a name and a separator
    size_t levels = 0;
    bool root = false;
    for (size_t n = dos_next_level(target, 0, root); n != 0; n = dos_next_level(target, n, root)) {
        if (!root && n >= undo.made_from && levels < sizeof ends / sizeof ends[0]) ends[levels++] = n;
    }
    char path[INST_PATH_MAX];
    while (levels != 0) {
        copy_prefix(path, target, ends[--levels]);
        if (!exists(path)) continue;
        dos_rmdir(path);
        if (exists(path)) count_left(undo, path);
    }
}

// The state of one archive's listing, on the heap while it is read.
struct Listing {
    XpdZip zip;
    XpdEntry entry;
    char member[INST_PATH_MAX + XPD_NAME_MAX];
    char path[JOINED_MAX];
};

// Notes the extractor's record of its temporaries, which it makes in the
// deepest directory that exists on the way to dest (a whole path) and
// deletes when it is done: a failed delete leaves it.
int16_t note_extractor_record(InstUndo& undo, const char* dest, Listing& l) {
    size_t deepest = std::strlen(undo.target);
    bool root = false;
    for (size_t n = dos_next_level(dest, deepest, root); n != 0; n = dos_next_level(dest, n, root)) {
        if (n > PATH_CHARS) break;
        copy_prefix(l.path, dest, n);
        if (!exists(l.path)) break;
        deepest = n;
    }
    copy_prefix(l.path, dest, deepest);
    if (!inst_join(l.member, sizeof l.member, l.path, "\\", XPD_RECORD_NAME)) return INST_NOTE_OK;
    return inst_undo_note_path(undo, l.member, true);
}

// Notes the members of the open archive below base (the target, or the
// target and the destination, with a backslash at the end).
int16_t note_members(InstUndo& undo, Listing& l, const char* base, const char*& problem) {
    for (;;) {
        const XpdNext next = xpd_zip_next(l.zip, l.entry, problem);
        if (next == XpdNext::end) return INST_NOTE_OK;
        if (next == XpdNext::error) return INST_NOTE_BAD_ARCHIVE;
        // What the extractor refuses makes nothing of the archive.
        if (!l.entry.regular && !l.entry.directory) continue;
        bool directory = false;
        if (xpd_entry_path(l.entry.name, l.entry.name_len, l.member, sizeof l.member, directory) != XpdNameCheck::ok) {
            continue;
        }
        inst_join(l.path, sizeof l.path, base, l.member);
        const int16_t noted = inst_undo_note_path(undo, l.path, !directory);
        if (noted != INST_NOTE_OK) return noted;
    }
}

}  // namespace

void inst_undo_begin(InstUndo& undo, const char* target) {
    undo = InstUndo{};
    undo.target = target;
    undo.drive = dos_getdisk();
    const char letter = dos_upper(target[0]);
    if (dos_getcwd(static_cast<int16_t>(letter - 'A' + 1), undo.cwd) != 0) undo.cwd[0] = '\0';
    const size_t n = std::strlen(target);
    undo.made_from = n + 1;
    char path[INST_PATH_MAX];
    bool root = false;
    for (size_t i = dos_next_level(target, 0, root); i != 0; i = dos_next_level(target, i, root)) {
        if (root) continue;
        copy_prefix(path, target, i);
        // One that exists is not made again; the first one made starts the
        // run's own.
        if (dos_mkdir(path) == 0 && undo.made_from > n) undo.made_from = i;
    }
}

int16_t inst_undo_open(InstUndo& undo) {
    inst_join(undo.record_path, sizeof undo.record_path, undo.target, "\\", INST_RUN_RECORD);
    undo.record = file_creat(undo.record_path, FILE_ATTR_ARCHIVE);
    return undo.record == -1 ? -1 : 0;
}

int16_t inst_undo_note_path(InstUndo& undo, const char* path, bool file) {
    const size_t n = std::strlen(path);
    bool root = false;
    for (size_t i = dos_next_level(path, std::strlen(undo.target), root); i != 0; i = dos_next_level(path, i, root)) {
        if (file && i == n) break;  // the file itself, below
        // Deeper than DOS can make: neither it nor what lies below is made.
        if (i > PATH_CHARS) return INST_NOTE_OK;
        if (names_dir_or_above(undo.last_dir, path, i)) continue;
        copy_prefix(undo.last_dir, path, i);
        if (exists(undo.last_dir)) continue;
        const int16_t noted = write_note(undo, KIND_DIR, path, i);
        if (noted != INST_NOTE_OK) return noted;
    }
    if (!file || n > PATH_CHARS || exists(path)) return INST_NOTE_OK;
    return write_note(undo, KIND_FILE, path, n);
}

int16_t inst_undo_note_archive(InstUndo& undo, const char* archive_path, const char* dest, const char*& problem) {
    auto* listing = static_cast<Listing*>(mem_alloc_checked(sizeof(Listing)));
    if (listing == nullptr) {  // only when a caller's hook returned
        problem = "no memory to read it";
        return INST_NOTE_BAD_ARCHIVE;
    }
    int16_t result = INST_NOTE_OK;
    const int16_t handle = file_open(archive_path, FILE_READ_EXISTING);
    if (handle == -1) {
        problem = "cannot be read";
        result = INST_NOTE_NO_ARCHIVE;
    } else if (!xpd_zip_open(listing->zip, handle, problem)) {
        result = INST_NOTE_BAD_ARCHIVE;
    } else {
        char base[INST_PATH_MAX + INST_PATH_MAX + 2];
        inst_join(base, sizeof base, undo.target, "\\", dest);
        // The destination itself, which the extractor makes when it is
        // missing, and its record.
        if (dest[0] != '\0') result = inst_undo_note_path(undo, base, false);
        if (result == INST_NOTE_OK) result = note_extractor_record(undo, base, *listing);
        if (dest[0] != '\0') inst_join(base, sizeof base, undo.target, "\\", dest, "\\");
        if (result == INST_NOTE_OK) result = note_members(undo, *listing, base, problem);
    }
    if (handle != -1) file_close(handle);
    mem_free_checked(listing);
    return result;
}

void inst_undo_keep(InstUndo& undo) {
    if (undo.record == -1) return;
    file_close(undo.record);
    undo.record = -1;
    file_unlink(undo.record_path);
}

void inst_undo_remove_file(InstUndo& undo, const char* path) {
    if (!exists(path)) return;
    remove_made(KIND_FILE, path);
    if (exists(path)) count_left(undo, path);
}

void inst_undo_take_back(InstUndo& undo, bool keep_target) {
    if (undo.target == nullptr) return;  // the run had not begun
    // DOS removes no directory that is current: back where the run began.
    dos_setdisk(undo.drive);
    const char root[] = {undo.target[0], ':', '\\', '\0'};
    char cwd[INST_PATH_MAX];
    inst_join(cwd, sizeof cwd, root, undo.cwd);
    dos_chdir(cwd);
    if (undo.record != -1) take_back_notes(undo);
    if (!keep_target) take_back_target(undo);
}

void inst_undo_summary(const InstUndo& undo, InstText<160>& line) {
    line.clear();
    if (undo.left == 0) {
        line.add("What the installation had made is removed.");
        return;
    }
    line.add("Could not remove ").add(undo.first_left);
    if (undo.left > 1) line.add(" and ").add_uint(undo.left - 1u).add(" more");
    line.add(" of what the installation had made.");
}
