#include "install/inst_procedure.h"

#include <cstddef>

#include "hoardix/hx_query.h"
#include "hoardix/mem_guard.h"
#include "install/inst_manifest.h"
#include "install/inst_progress.h"
#include "install/inst_text.h"
#include "platform/common/dos/dos_dirs.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t COPY_BUFFER_BYTES = 32768;
constexpr const char* ARCHIVE_EXTENSION = ".xpd";
// inst_spawn_logged: the tools' output could not be sent to the log, so the
// tool was not run (its messages must not reach the screen).
constexpr int16_t NOT_REDIRECTED = -2;

template <typename T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
    return N;
}

// One step a copied file and a step an archive of any disk.
constexpr uint16_t total_steps() {
    size_t steps = count_of(INST_FILES);
    for (const InstDisk& disk : INST_DISKS) steps += disk.count;
    return static_cast<uint16_t>(steps);
}
constexpr uint16_t STEPS = total_steps();

using Line = InstText<200>;

// The failure of the last inst_procedure; empty while none.
Line g_failure;
// Handle of the tools' log while the procedure runs, else -1.
int16_t g_log = -1;
// The log's whole path, for reading it back and deleting it.
char g_log_path[INST_PATH_MAX];
// Set while the working copy of the extractor may stand in the target.
bool g_extractor_copied = false;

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

void remove_extractor_copy() {
    if (!g_extractor_copied) return;
    file_unlink(INST_EXTRACTOR_COPY);
    g_extractor_copied = false;
}

// An allocation failure ends the program through the default hook; the
// working copy of the extractor goes first.
void procedure_mem_error() {
    remove_extractor_copy();
    mem_default_error();
}

// The last non-empty line of the tools' log into line (empty when there is
// none or the log cannot be read), control characters as '?'. The log is closed first, so that DOS has
// its whole length on the disk.
void last_log_line(Line& line) {
    line.clear();
    if (g_log != -1) {
        file_close(g_log);
        g_log = -1;
    }
    TextStream* log = text_open(g_log_path, "rt");
    if (log == nullptr) return;
    char piece[128];
    Line current;
    while (text_gets(piece, static_cast<int16_t>(sizeof piece), log) != nullptr) {
        bool line_end = false;
        for (const char* c = piece; *c != '\0'; ++c) {
            if (*c == '\n') {
                line_end = true;
            } else if (*c != '\r') {
                // A control character (an archive's odd entry name quoted
                // by the extractor) would move the cursor or ring: shown as '?'.
                current.add(static_cast<unsigned char>(*c) < 0x20 ? '?' : *c);
            }
        }
        if (line_end || text_eof(log)) {
            if (current.len != 0) line = current;
            current.clear();
        }
    }
    if (current.len != 0) line = current;
    text_close(log);
}

// Ends the installation with reason: the extractor's copy goes, the reason
// is shown until a key, and kept for the caller's standard output.
int16_t fail_install(const Line& reason) {
    g_failure = reason;
    remove_extractor_copy();
    if (g_log != -1) {
        file_close(g_log);
        g_log = -1;
    }
    inst_progress_end();
    inst_show_failure(g_failure.text);
    kbd_getch();
    return -1;
}

// "<what> failed: " and why a tool that ended with result failed: its last
// line in the log, else what its result says.
int16_t fail_tool(const char* what, const char* tool, int16_t result) {
    Line reason;
    reason.add(what).add(" failed: ");
    if (result == NOT_REDIRECTED) {
        reason.add("the tools' output cannot be sent to ").add(g_log_path);
        return fail_install(reason);
    }
    Line said;
    if (result != -1) last_log_line(said);
    if (said.len != 0) {
        reason.add(said.text);
    } else if (result == -1) {
        reason.add(tool).add(" cannot be started");
    } else {
        reason.add(tool).add(" ended with status ").add_uint(static_cast<uint16_t>(result));
    }
    return fail_install(reason);
}

// Runs program with its standard output and error in the log and puts both
// handles back afterwards.
int16_t spawn_logged(const char* program, const char* const* args) {
    if (g_log == -1) return dos_spawn(program, args);
    const int16_t saved_out = dos_dup(FILE_STDOUT);
    const int16_t saved_err = dos_dup(FILE_STDERR);
    int16_t result = NOT_REDIRECTED;
    if (saved_out != -1 && saved_err != -1 && dos_dup2(g_log, FILE_STDOUT) == 0 && dos_dup2(g_log, FILE_STDERR) == 0) {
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

// Makes the target directory and the missing ones above it, so that the
// tools' log has its place before the directory tool first runs (the tool
// then finds it made), and opens the log. false when the log cannot be made.
bool open_log(const char* target) {
    // A directory that cannot be made, or a file in its way, shows in the
    // open of the log below, whose message says so.
    size_t failed = 0;
    dos_make_dirs(target, failed);
    char path[INST_PATH_MAX];
    join_path(path, target, "\\");
    join_path(g_log_path, path, INST_TOOL_LOG);
    g_log = file_open(g_log_path, FILE_WRITE_CREATE, FILE_MODE_RW);
    return g_log != -1;
}

bool make_tree(const char* target) {
    char path[INST_PATH_MAX];
    for (const char* suffix : INST_DIRECTORIES) {
        join_path(path, target, suffix);
        const int16_t result = inst_make_dir(path);
        if (result != 0) {
            Line what;
            what.add("Making ").add(path);
            fail_tool(what.text, INST_DIRECTORY_TOOL, result);
            return false;
        }
    }
    return true;
}

// The size of a file on the floppy, 0 when DOS cannot tell.
uint32_t size_of(const char* path) {
    const int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h == -1) return 0;
    const int32_t size = file_seek(h, 0, FILE_SEEK_END);
    file_close(h);
    return size < 0 ? 0 : static_cast<uint32_t>(size);
}

void archive_file(char* dst, const char* archive) { join_path(dst, archive, ARCHIVE_EXTENSION); }

uint32_t archives_size(const InstArchive* archives, size_t count) {
    uint32_t total = 0;
    char path[INST_PATH_MAX];
    for (size_t i = 0; i < count; ++i) {
        archive_file(path, archives[i].archive);
        total += size_of(path);
    }
    return total;
}

// Unpacks the archives in order, steps first + 1 onwards. false (the user
// told) when one fails.
bool unpack(const InstArchive* archives, size_t count, uint16_t first) {
    char path[INST_PATH_MAX];
    for (size_t i = 0; i < count; ++i) {
        inst_progress_step("Unpacking", archives[i].archive, static_cast<uint16_t>(first + i + 1), STEPS);
        const int16_t result = inst_extract(archives[i].archive, archives[i].dest);
        if (result != 0) {
            Line what;
            what.add("Unpacking ").add(archives[i].archive);
            fail_tool(what.text, INST_EXTRACTOR, result);
            return false;
        }
        archive_file(path, archives[i].archive);
        inst_progress_add(size_of(path));
    }
    return true;
}

// The reason of a failed copy of f into the target.
int16_t fail_copy(const InstFile& f, const char* target, int16_t result) {
    char dest[INST_PATH_MAX];
    char base[INST_PATH_MAX];
    join_path(base, target, "\\");
    const char* rel = f.dest;
    if (rel[0] == '.' && rel[1] == '\\') rel += 2;
    join_path(dest, base, rel);
    Line reason;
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
    return fail_install(reason);
}

// Less than INST_MIN_FREE_KB on the target drive: the spec'd message on
// the middle row, and the figures on the last.
int16_t no_room(uint16_t free_kb) {
    show_working(INST_MSG_NO_ROOM);
    Line figures;
    figures.add("              ").add_uint(INST_MIN_FREE_KB).add(" KB needed, ").add_uint(free_kb);
    figures.add(" KB free on ").add(static_cast<char>('A' + dos_getdisk())).add(':');
    inst_show_row(3, figures.text, INST_ATTR_TEXT);
    // The same figures, as the reason the installer repeats on standard
    // output once the window is gone.
    g_failure.clear();
    g_failure.add("Not enough room on ").add(static_cast<char>('A' + dos_getdisk())).add(": ");
    g_failure.add_uint(INST_MIN_FREE_KB).add(" KB needed, ").add_uint(free_kb).add(" KB free");
    kbd_getch();
    return -1;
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

int16_t run_procedure(const char* target) {
    if (!open_log(target)) {
        Line reason;
        reason.add("Cannot write ").add(g_log_path).add(": the directory cannot be made or written");
        return fail_install(reason);
    }
    if (!make_tree(target)) return -1;

    const uint16_t free_kb = static_cast<uint16_t>(hx_query_free(HX_SWAP, dos_getdisk()));
    if (free_kb < INST_MIN_FREE_KB) {
        file_close(g_log);
        g_log = -1;
        file_unlink(g_log_path);
        return no_room(free_kb);
    }

    uint32_t disk1 = archives_size(INST_DISKS[0].archives, INST_DISKS[0].count);
    for (const InstFile& f : INST_FILES) disk1 += size_of(f.source);
    inst_progress_disk(disk1);
    uint16_t step = 0;
    for (const InstFile& f : INST_FILES) {
        inst_progress_step("Copying", f.source, ++step, STEPS);
        if (&f == &INST_FILES[0]) g_extractor_copied = true;
        const int16_t result = inst_copy_file(f.source, f.dest);
        if (result != INST_COPY_OK) return fail_copy(f, target, result);
    }
    for (const InstDisk& disk : INST_DISKS) {
        if (&disk != &INST_DISKS[0]) {
            wait_for_disk(disk);
            con_textattr(INST_ATTR_TEXT);
            show_working(INST_MSG_INSTALLING);
            inst_progress_disk(archives_size(disk.archives, disk.count));
        }
        if (!unpack(disk.archives, disk.count, step)) return -1;
        step = static_cast<uint16_t>(step + disk.count);
    }

    file_unlink(INST_EXTRACTOR_COPY);
    g_extractor_copied = false;
    // Nothing to tell: the log goes.
    file_close(g_log);
    g_log = -1;
    file_unlink(g_log_path);
    inst_progress_end();
    return 0;
}

}  // namespace

const char* inst_failure() { return g_failure.text; }

int16_t inst_make_dir(const char* path) {
    const char* args[] = {path, nullptr};
    return spawn_logged(INST_DIRECTORY_TOOL, args);
}

int16_t inst_extract(const char* archive, const char* dest) {
    const char* args[] = {"-r", archive, dest[0] != '\0' ? dest : nullptr, nullptr};
    return spawn_logged(INST_EXTRACTOR, args);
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

int16_t inst_procedure(const char* target) {
    g_failure.clear();
    g_extractor_copied = false;
    mem_set_error_hook(procedure_mem_error);
    const int16_t result = run_procedure(target);
    mem_set_error_hook(mem_default_error);
    if (g_log != -1) {
        file_close(g_log);
        g_log = -1;
    }
    inst_progress_end();
    return result;
}
