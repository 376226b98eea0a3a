#include "install/inst_procedure.h"

#include <cstddef>

#include "hoardix/hx_query.h"
#include "hoardix/mem_guard.h"
#include "install/inst_package.h"
#include "install/inst_progress.h"
#include "install/inst_prompt.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t COPY_BUFFER_BYTES = 32768;

// How the steps of a run ended.
enum class Ending {
    done,
    no_room,      // free_kb below the manifest's min_free_kb
    failed,       // failure holds the whole reason
    tool_failed,  // failure holds "<what> failed: "; the tool's result says the rest
    cancelled,    // the user left a disk prompt
};

// One run of the procedure, on inst_procedure's stack and handed to each
// step.
struct Run {
    const char* target;
    InstFailure& failure;
    int16_t log = -1;                   // the tools' log while it is open
    char log_path[INST_PATH_MAX] = {};  // its whole path, for reading it back and deleting it
    bool log_made = false;              // the log was made: it stays after a failure
    InstUndo undo = {};                 // what the run has made, to take back
    bool extractor_copied = false;      // the working copy of the extractor may stand in the target
    const char* tool = nullptr;         // Ending::tool_failed: the tool and its result
    int16_t tool_result = 0;
    uint16_t free_kb = 0;   // Ending::no_room: what the target drive has
    char free_drive = 'C';  // and its letter
};

// The run that the error hooks take back before they end the program: a
// hook takes no arguments. Set only while inst_procedure runs.
Run* g_hooked_run = nullptr;

// Clears the window and shows msg in the working attribute, cursor hidden.
void show_working(const char* msg) {
    con_clrscr();
    con_textattr(INST_ATTR_WORKING);
    con_cursor(CON_CURSOR_HIDDEN);
    con_puts(msg);
}

void remove_extractor_copy(Run& run) {
    if (!run.extractor_copied) return;
    file_unlink(INST_EXTRACTOR_COPY);
    run.extractor_copied = false;
}

// Closes the tools' log; the one place it is closed.
void close_log(Run& run) {
    if (run.log == -1) return;
    file_close(run.log);
    run.log = -1;
}

// An error hook that ends the program during the run takes the whole run
// back first, the tools' log with it: its message says nothing of the log.
void take_back_before_the_end() {
    Run* run = g_hooked_run;
    g_hooked_run = nullptr;
    if (run == nullptr) return;
    close_log(*run);
    remove_extractor_copy(*run);
    if (run->log_made) inst_undo_remove_file(run->undo, run->log_path);
    inst_undo_take_back(run->undo, false);
}

void procedure_mem_error() {
    take_back_before_the_end();
    mem_default_error();
}

void procedure_hx_error() {
    take_back_before_the_end();
    hx_default_error();
}

// A tool's result when its standard output and error could not be sent
// to the log (the tool has not run).
constexpr int16_t NOT_LOGGED = -2;

// Runs program with its standard output and error in log (open: the run
// opens it before any tool runs) and puts both handles back afterwards.
// The result of dos_spawn (the tool's exit status, -1 when it cannot be
// started), else NOT_LOGGED.
int16_t spawn_logged(int16_t log, const char* program, const char* const* args) {
    const int16_t saved_out = dos_dup(FILE_STDOUT);
    const int16_t saved_err = dos_dup(FILE_STDERR);
    int16_t result = NOT_LOGGED;
    if (saved_out != -1 && saved_err != -1 && dos_dup2(log, FILE_STDOUT) == 0 && dos_dup2(log, FILE_STDERR) == 0) {
        result = dos_spawn(program, args);
    }
    if (saved_out != -1) {
        dos_dup2(saved_out, FILE_STDOUT);
        file_close(saved_out);
    }
    if (saved_err != -1) {
        dos_dup2(saved_err, FILE_STDERR);
        file_close(saved_err);
    }
    return result;
}

// Runs the directory tool on path, as spawn_logged.
int16_t make_dir(const char* path, int16_t log) {
    const char* args[] = {path, nullptr};
    return spawn_logged(log, INST_DIRECTORY_TOOL, args);
}

// Runs the extractor on archive (named without its .xpd extension) into
// dest, as spawn_logged; an empty dest passes no destination argument.
int16_t extract(const char* archive, const char* dest, int16_t log) {
    const char* args[] = {"-r", archive, dest[0] != '\0' ? dest : nullptr, nullptr};
    return spawn_logged(log, INST_EXTRACTOR, args);
}

// "<verb> <name> failed: " and, when the tools' output could not be logged,
// why. Otherwise the rest of the reason comes from the log once it is closed.
Ending fail_tool(Run& run, const char* verb, const char* name, const char* tool, int16_t result) {
    run.failure.add(verb).add(name).add(" failed: ");
    if (result == NOT_LOGGED) {
        run.failure.add("the tools' output cannot be sent to ").add(run.log_path);
        return Ending::failed;
    }
    run.tool = tool;
    run.tool_result = result;
    return Ending::tool_failed;
}

// Adds the last non-empty line of the closed log to the failure (nothing
// when there is none or the log cannot be read), control characters as
// '?'.
void add_last_log_line(Run& run) {
    TextStream* log = text_open(run.log_path, "rt");
    if (log == nullptr) return;
    InstFailure& failure = run.failure;
    const size_t start = failure.len;
    bool in_line = false;  // a character of the line being read has been added
    char piece[128];
    while (text_gets(piece, static_cast<int16_t>(sizeof piece), log) != nullptr) {
        for (const char* c = piece; *c != '\0'; ++c) {
            if (*c == '\n') {
                in_line = false;
            } else if (*c != '\r') {
                // A line with a character replaces the one before.
                if (!in_line) failure.cut_to(start);
                in_line = true;
                // A control character (an archive's odd entry name quoted
                // by the extractor) would move the cursor or ring: shown as '?'.
                failure.add(static_cast<unsigned char>(*c) < 0x20 ? '?' : *c);
            }
        }
    }
    text_close(log);
}

// The rest of a failed tool's reason: its last line in the log, else what
// its result says.
void add_tool_reason(Run& run) {
    const size_t start = run.failure.len;
    if (run.tool_result != -1) add_last_log_line(run);
    if (run.failure.len != start) return;
    if (run.tool_result == -1) {
        run.failure.add(run.tool).add(" cannot be started");
    } else {
        run.failure.add(run.tool).add(" ended with status ").add_uint(static_cast<uint16_t>(run.tool_result));
    }
}

// Opens the tools' log in the target, which inst_undo_begin has made with
// the missing directories above it, so that the log has its place before
// the directory tool first runs (the tool then finds it made). false when
// the log cannot be made.
bool open_log(Run& run) {
    inst_join(run.log_path, INST_PATH_MAX, run.target, "\\", INST_TOOL_LOG);
    run.log = file_open(run.log_path, FILE_WRITE_CREATE, FILE_MODE_RW);
    run.log_made = run.log != -1;
    return run.log_made;
}

// A note of what the run makes could not be written to its record.
Ending fail_note(Run& run, int16_t noted) {
    run.failure.add("Cannot write ").add(run.undo.record_path).add(": ");
    run.failure.add(noted == INST_NOTE_FULL ? "the disk is full" : "write error");
    return Ending::failed;
}

Ending make_tree(Run& run) {
    char path[INST_PATH_MAX];
    const InstManifest& m = inst_package();
    for (uint16_t i = 0; i < m.directory_count; ++i) {
        inst_join(path, INST_PATH_MAX, run.target, m.directories[i]);
        const int16_t noted = inst_undo_note_path(run.undo, path, false);
        if (noted != INST_NOTE_OK) return fail_note(run, noted);
        const int16_t result = make_dir(path, run.log);
        if (result != 0) return fail_tool(run, "Making ", path, INST_DIRECTORY_TOOL, result);
    }
    return Ending::done;
}

// The size of a file on the floppy, 0 when DOS cannot tell.
uint32_t size_of(const char* path) {
    const int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h == -1) return 0;
    const int32_t size = file_seek(h, 0, FILE_SEEK_END);
    file_close(h);
    return size < 0 ? 0 : static_cast<uint32_t>(size);
}

void archive_file(char* dst, const char* archive) { inst_join(dst, INST_PATH_MAX, archive, INST_ARCHIVE_EXTENSION); }

// The sizes of a disk's archives (rows of archive and destination).
uint32_t archives_size(const InstDisk& disk) {
    uint32_t total = 0;
    char path[INST_PATH_MAX];
    for (size_t i = 0; i < disk.count; ++i) {
        archive_file(path, disk.archives[2 * i]);
        total += size_of(path);
    }
    return total;
}

// The row of the file table: the extractor, the package's files, the checker.
InstFile file_row(size_t i) {
    const char* const* texts = inst_package().files.texts;
    return {texts[2 * i], texts[2 * i + 1]};
}
size_t file_rows() { return inst_package().files.count; }

// The whole path of f's copy in the target.
void copy_path(const Run& run, const InstFile& f, char* dest) {
    const char* rel = f.dest;
    if (rel[0] == '.' && rel[1] == '\\') rel += 2;
    inst_join(dest, INST_PATH_MAX, run.target, "\\", rel);
}

// The reason of a failed copy of f into the target.
Ending fail_copy(Run& run, const InstFile& f, int16_t result) {
    char dest[INST_PATH_MAX];
    copy_path(run, f, dest);
    InstFailure& reason = run.failure;
    reason.add("Copying ").add(f.source).add(" failed: ");
    switch (result) {
    case INST_COPY_NO_SOURCE:
        reason.add(f.source).add(" cannot be read");
        break;
    case INST_COPY_READ_ERROR:
        reason.add("read error on ").add(f.source);
        break;
    case INST_COPY_NO_DEST:
        reason.add(dest).add(" cannot be made");
        break;
    case INST_COPY_DISK_FULL:
        reason.add("the disk is full (").add(dest).add(")");
        break;
    default:
        reason.add("write error on ").add(dest);
        break;
    }
    return Ending::failed;
}

// Copies the file table, steps 1 onwards.
Ending copy_files(Run& run) {
    char dest[INST_PATH_MAX];
    const uint16_t steps = inst_package().steps;
    for (size_t i = 0; i < file_rows(); ++i) {
        const InstFile f = file_row(i);
        inst_progress_step("Copying", f.source, static_cast<uint16_t>(i + 1), steps);
        copy_path(run, f, dest);
        const int16_t noted = inst_undo_note_path(run.undo, dest, true);
        if (noted != INST_NOTE_OK) return fail_note(run, noted);
        if (i == 0) run.extractor_copied = true;
        const int16_t result = inst_copy_file(f.source, f.dest);
        if (result != INST_COPY_OK) return fail_copy(run, f, result);
    }
    return Ending::done;
}

// Unpacks the archives of disk in order, steps first + 1 onwards.
Ending unpack(Run& run, const InstDisk& disk, uint16_t first) {
    char path[INST_PATH_MAX];
    const uint16_t steps = inst_package().steps;
    for (size_t i = 0; i < disk.count; ++i) {
        const char* archive = disk.archives[2 * i];
        const char* dest = disk.archives[2 * i + 1];
        inst_progress_step("Unpacking", archive, static_cast<uint16_t>(first + i + 1), steps);
        archive_file(path, archive);
        // What the extractor is to make is noted first; an archive that
        // cannot be read for it is not unpacked.
        const char* problem = "";
        const int16_t noted = inst_undo_note_archive(run.undo, path, dest, problem);
        if (noted == INST_NOTE_NO_ARCHIVE || noted == INST_NOTE_BAD_ARCHIVE) {
            run.failure.add("Unpacking ").add(archive).add(" failed: ").add(path);
            run.failure.add(noted == INST_NOTE_NO_ARCHIVE ? " " : ": damaged archive: ").add(problem);
            return Ending::failed;
        }
        if (noted != INST_NOTE_OK) return fail_note(run, noted);
        const int16_t result = extract(archive, dest, run.log);
        if (result != 0) return fail_tool(run, "Unpacking ", archive, INST_EXTRACTOR, result);
        inst_progress_add(size_of(path));
    }
    return Ending::done;
}

// Asks for a later disk until its probe file is there; false when the
// user leaves the prompt (Esc, Ctrl-Break) instead. Only the second of two
// probes in a row decides: the first wakes a drive that has just had its
// disk changed.
bool wait_for_disk(const InstDisk& disk) {
    for (;;) {
        con_clrscr();
        con_textattr(INST_ATTR_TEXT);
        con_puts(disk.prompt);
        con_puts(INST_MSG_DISK2_LINE2);
        if (inst_prompt_key() == INST_PROMPT_LEFT) return false;
        file_access(disk.probe, 0);
        if (file_access(disk.probe, 0) == 0) return true;
    }
}

// The steps in order, until one does not end in Ending::done.
Ending run_steps(Run& run) {
    inst_undo_begin(run.undo, run.target);
    if (!open_log(run)) {
        run.failure.add("Cannot write ").add(run.log_path).add(": the directory cannot be made or written");
        return Ending::failed;
    }
    if (inst_undo_open(run.undo) != 0) {
        run.failure.add("Cannot write ").add(run.undo.record_path).add(": the file cannot be made");
        return Ending::failed;
    }
    Ending ending = make_tree(run);
    if (ending != Ending::done) return ending;

    const InstManifest& m = inst_package();
    const int16_t drive = dos_getdisk();
    run.free_drive = static_cast<char>('A' + drive);
    run.free_kb = static_cast<uint16_t>(hx_query_free(HX_SWAP, drive));
    if (run.free_kb < m.min_free_kb) return Ending::no_room;

    uint32_t disk1 = archives_size(m.disks[0]);
    for (size_t i = 0; i < file_rows(); ++i) disk1 += size_of(file_row(i).source);
    inst_progress_disk(disk1);
    ending = copy_files(run);
    if (ending != Ending::done) return ending;
    uint16_t step = static_cast<uint16_t>(file_rows());
    for (size_t d = 0; d < m.disk_count; ++d) {
        const InstDisk& disk = m.disks[d];
        if (d != 0) {
            if (!wait_for_disk(disk)) return Ending::cancelled;
            con_textattr(INST_ATTR_TEXT);
            show_working(INST_MSG_INSTALLING);
            inst_progress_disk(archives_size(disk));
        }
        ending = unpack(run, disk, step);
        if (ending != Ending::done) return ending;
        step = static_cast<uint16_t>(step + disk.count);
    }
    return Ending::done;
}

// Less than the manifest's min_free_kb on the target drive: the dialog's own message on
// the middle row, and the figures on the last; the same figures are the
// reason the installer repeats on standard output once the window is gone.
void show_no_room(Run& run) {
    const char drive = run.free_drive;
    show_working(INST_MSG_NO_ROOM);
    InstFailure figures;  // a line of the failure's size, whose code is there already
    const uint16_t needed = inst_package().min_free_kb;
    figures.add("              ").add_uint(needed).add(" KB needed, ").add_uint(run.free_kb);
    figures.add(" KB free on ").add(drive).add(':');
    inst_show_row(3, figures.text, INST_ATTR_TEXT);
    run.failure.add("Not enough room on ").add(drive).add(": ");
    run.failure.add_uint(needed).add(" KB needed, ").add_uint(run.free_kb).add(" KB free");
}

// Takes back what a run that did not install made, and says how that went.
// The tools' log, and with it the directories that hold it, stays after a
// failure, for its full story.
void take_back(Run& run, Ending ending, InstAftermath& aftermath) {
    const bool keep_log = run.log_made && (ending == Ending::failed || ending == Ending::tool_failed);
    if (run.log_made && !keep_log) inst_undo_remove_file(run.undo, run.log_path);
    inst_undo_take_back(run.undo, keep_log);
    inst_undo_summary(run.undo, aftermath.removed);
    if (keep_log && file_access(run.log_path, 0) == 0)
        aftermath.log.add("The tools' log is ").add(run.log_path).add('.');
}

}  // namespace

int16_t inst_copy_file(const char* source, const char* dest) {
    auto* buffer = static_cast<char*>(mem_alloc_checked(COPY_BUFFER_BYTES));
    if (buffer == nullptr) return INST_COPY_NO_SOURCE;  // only when a caller's hook returned
    int16_t result = INST_COPY_NO_SOURCE;
    const int16_t in = file_open(source, FILE_READ_EXISTING);
    if (in != -1) {
        const int16_t out = file_open(dest, FILE_WRITE_CREATE, FILE_MODE_RW);
        result = out == -1 ? INST_COPY_NO_DEST : INST_COPY_OK;
        while (result == INST_COPY_OK) {
            const uint16_t got = file_read(in, buffer, COPY_BUFFER_BYTES);
            if (got == 0) break;
            if (got == FILE_IO_ERROR) {
                result = INST_COPY_READ_ERROR;
                break;
            }
            const uint16_t put = file_write(out, buffer, got);
            if (put != got) result = put == FILE_IO_ERROR ? INST_COPY_WRITE_ERROR : INST_COPY_DISK_FULL;
            inst_progress_add(got);
        }
        if (out != -1) {
            if (file_close(out) != 0 && result == INST_COPY_OK) result = INST_COPY_WRITE_ERROR;
            if (result != INST_COPY_OK) file_unlink(dest);
        }
        file_close(in);
    }
    mem_free_checked(buffer);
    return result;
}

int16_t inst_procedure(const char* target, InstFailure& failure, InstAftermath& aftermath) {
    failure.clear();
    aftermath.removed.clear();
    aftermath.log.clear();
    Run run{target, failure};
    g_hooked_run = &run;
    mem_set_error_hook(procedure_mem_error);
    const HxErrorHook hx_hook = hx_error_hook;
    hx_set_error_hook(procedure_hx_error);
    const Ending ending = run_steps(run);
    // Every way out: the log closed (DOS then has its whole length for
    // reading it back), the working copy of the extractor gone; then what
    // the run made stays when it installed and is taken back when not.
    close_log(run);
    if (ending == Ending::tool_failed) add_tool_reason(run);
    remove_extractor_copy(run);
    if (ending == Ending::done) {
        inst_undo_keep(run.undo);
        file_unlink(run.log_path);
    } else {
        take_back(run, ending, aftermath);
    }
    inst_progress_end();
    if (ending == Ending::no_room) {
        show_no_room(run);
        kbd_getch();
    } else if (ending == Ending::failed || ending == Ending::tool_failed) {
        inst_show_failure(failure.text);
        kbd_getch();
    }
    hx_set_error_hook(hx_hook);
    mem_set_error_hook(mem_default_error);
    g_hooked_run = nullptr;
    if (ending == Ending::done) return 0;
    return ending == Ending::cancelled ? INST_CANCELLED : -1;
}
