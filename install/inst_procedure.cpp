#include "install/inst_procedure.h"

#include <cstddef>

#include "hoardix/hx_query.h"
#include "hoardix/mem_guard.h"
#include "install/inst_package.h"
#include "install/inst_progress.h"
#include "platform/common/dos/dos_dirs.h"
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
};

// One run of the procedure, on inst_procedure's stack and handed to each
// step.
struct Run {
    const char* target;
    InstFailure& failure;
    int16_t log = -1;                   // the tools' log while it is open
    char log_path[INST_PATH_MAX] = {};  // its whole path, for reading it back and deleting it
    bool extractor_copied = false;      // the working copy of the extractor may stand in the target
    const char* tool = nullptr;         // Ending::tool_failed: the tool and its result
    int16_t tool_result = 0;
    uint16_t free_kb = 0;  // Ending::no_room: what the target drive has
};

// The run that the allocation error hook tidies up after: a hook takes no
// arguments. Set only while inst_procedure runs.
Run* g_hooked_run = nullptr;

// dst = a + b, cut to fit INST_PATH_MAX with its NUL.
void join_path(char* dst, const char* a, const char* b) {
    size_t n = 0;
    while (*a != '\0' && n + 1 < static_cast<size_t>(INST_PATH_MAX)) dst[n++] = *a++;
    while (*b != '\0' && n + 1 < static_cast<size_t>(INST_PATH_MAX)) dst[n++] = *b++;
    dst[n] = '\0';
}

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

// An allocation failure ends the program through the default hook; the
// working copy of the extractor goes first.
void procedure_mem_error() {
    if (g_hooked_run != nullptr) remove_extractor_copy(*g_hooked_run);
    mem_default_error();
}

// Runs program with its standard output and error in log and puts both
// handles back afterwards.
int16_t spawn_logged(int16_t log, const char* program, const char* const* args) {
    if (log == -1) return dos_spawn(program, args);
    const int16_t saved_out = dos_dup(FILE_STDOUT);
    const int16_t saved_err = dos_dup(FILE_STDERR);
    int16_t result = INST_NOT_LOGGED;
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

// "<verb> <name> failed: " and, when the tools' output could not be logged,
// why. Otherwise the rest of the reason comes from the log once it is closed.
Ending fail_tool(Run& run, const char* verb, const char* name, const char* tool, int16_t result) {
    run.failure.add(verb).add(name).add(" failed: ");
    if (result == INST_NOT_LOGGED) {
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

// Makes the target directory and the missing ones above it, so that the
// tools' log has its place before the directory tool first runs (the tool
// then finds it made), and opens the log. false when the log cannot be made.
bool open_log(Run& run) {
    const char* target = run.target;
    // A directory that cannot be made, or a file in its way, shows in the
    // open of the log below, whose message says so.
    size_t failed = 0;
    dos_make_dirs(target, failed);
    char path[INST_PATH_MAX];
    join_path(path, target, "\\");
    join_path(run.log_path, path, INST_TOOL_LOG);
    run.log = file_open(run.log_path, FILE_WRITE_CREATE, FILE_MODE_RW);
    return run.log != -1;
}

// Closes the tools' log; the one place it is closed.
void close_log(Run& run) {
    if (run.log == -1) return;
    file_close(run.log);
    run.log = -1;
}

Ending make_tree(Run& run) {
    char path[INST_PATH_MAX];
    const InstManifest& m = inst_package();
    for (uint16_t i = 0; i < m.directory_count; ++i) {
        join_path(path, run.target, m.directories[i]);
        const int16_t result = inst_make_dir(path, run.log);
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

void archive_file(char* dst, const char* archive) { join_path(dst, archive, INST_ARCHIVE_EXTENSION); }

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

// The reason of a failed copy of f into the target.
Ending fail_copy(Run& run, const InstFile& f, int16_t result) {
    char dest[INST_PATH_MAX];
    char base[INST_PATH_MAX];
    join_path(base, run.target, "\\");
    const char* rel = f.dest;
    if (rel[0] == '.' && rel[1] == '\\') rel += 2;
    join_path(dest, base, rel);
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
    const uint16_t steps = inst_package().steps;
    for (size_t i = 0; i < file_rows(); ++i) {
        const InstFile f = file_row(i);
        inst_progress_step("Copying", f.source, static_cast<uint16_t>(i + 1), steps);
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
        inst_progress_step("Unpacking", archive, static_cast<uint16_t>(first + i + 1), steps);
        const int16_t result = inst_extract(archive, disk.archives[2 * i + 1], run.log);
        if (result != 0) return fail_tool(run, "Unpacking ", archive, INST_EXTRACTOR, result);
        archive_file(path, archive);
        inst_progress_add(size_of(path));
    }
    return Ending::done;
}

// Asks for a later disk until its probe file is there. Only the second of
// two probes in a row decides: the first wakes a drive that has just had
// its disk changed.
void wait_for_disk(const InstDisk& disk) {
    for (;;) {
        con_clrscr();
        con_textattr(INST_ATTR_TEXT);
        con_puts(disk.prompt);
        con_puts(INST_MSG_DISK2_LINE2);
        kbd_getch();
        file_access(disk.probe, 0);
        if (file_access(disk.probe, 0) == 0) return;
    }
}

// The steps in order, until one does not end in Ending::done.
Ending run_steps(Run& run) {
    if (!open_log(run)) {
        run.failure.add("Cannot write ").add(run.log_path).add(": the directory cannot be made or written");
        return Ending::failed;
    }
    Ending ending = make_tree(run);
    if (ending != Ending::done) return ending;

    const InstManifest& m = inst_package();
    run.free_kb = static_cast<uint16_t>(hx_query_free(HX_SWAP, dos_getdisk()));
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
            wait_for_disk(disk);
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

// Less than the manifest's min_free_kb on the target drive: the spec'd message on
// the middle row, and the figures on the last; the same figures are the
// reason the installer repeats on standard output once the window is gone.
void show_no_room(Run& run) {
    const char drive = static_cast<char>('A' + dos_getdisk());
    show_working(INST_MSG_NO_ROOM);
    InstFailure figures;  // a line of the failure's size, whose code is there already
    const uint16_t needed = inst_package().min_free_kb;
    figures.add("              ").add_uint(needed).add(" KB needed, ").add_uint(run.free_kb);
    figures.add(" KB free on ").add(drive).add(':');
    inst_show_row(3, figures.text, INST_ATTR_TEXT);
    run.failure.add("Not enough room on ").add(drive).add(": ");
    run.failure.add_uint(needed).add(" KB needed, ").add_uint(run.free_kb).add(" KB free");
}

}  // namespace

int16_t inst_make_dir(const char* path, int16_t log) {
    const char* args[] = {path, nullptr};
    return spawn_logged(log, INST_DIRECTORY_TOOL, args);
}

int16_t inst_extract(const char* archive, const char* dest, int16_t log) {
    const char* args[] = {"-r", archive, dest[0] != '\0' ? dest : nullptr, nullptr};
    return spawn_logged(log, INST_EXTRACTOR, args);
}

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

int16_t inst_procedure(const char* target, InstFailure& failure) {
    failure.clear();
    Run run{target, failure};
    g_hooked_run = &run;
    mem_set_error_hook(procedure_mem_error);
    const Ending ending = run_steps(run);
    // Every way out: the log closed (DOS then has its whole length for
    // reading it back), the working copy of the extractor gone, and the
    // log deleted when it has nothing to tell.
    close_log(run);
    if (ending == Ending::tool_failed) add_tool_reason(run);
    remove_extractor_copy(run);
    if (ending == Ending::done || ending == Ending::no_room) file_unlink(run.log_path);
    inst_progress_end();
    if (ending == Ending::no_room) {
        show_no_room(run);
        kbd_getch();
    } else if (ending != Ending::done) {
        inst_show_failure(failure.text);
        kbd_getch();
    }
    mem_set_error_hook(mem_default_error);
    g_hooked_run = nullptr;
    return ending == Ending::done ? 0 : -1;
}
