/*
 * Runs the installation as one sequence that stops at the first failure: directory tree, free
 * space, program files, disk 1 archives, disk 2 prompt, disk 2 archives. The order matters,
 * because the tree step ends by making the target current, and the space check, the relative
 * destinations and the extractor's bare name rely on that. What was installed before a failure
 * stays in place.
 */
#include "install/inst_procedure.h"

#include <cstddef>

#include "hoardix/hx_query.h"
#include "hoardix/mem_guard.h"
#include "install/inst_manifest.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t COPY_BUFFER_BYTES = 32768;

template <typename T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
    return N;
}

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

// Tells the user that the installation failed and waits for a key.
int16_t fail_install() {
    show_working(INST_MSG_FAILED);
    kbd_getch();
    return -1;
}

bool make_tree(const char* target) {
    char path[INST_PATH_MAX];
    // A target of 55 characters and the longest suffix, \rimu\ossa with 10, make 65, which fits
    // the 80 bytes with the NUL. A target above 69 characters would be cut silently.
    for (const char* suffix : INST_DIRECTORIES) {
        join_path(path, target, suffix);
        if (inst_make_dir(path) != 0) return false;
    }
    return true;
}

bool unpack(const InstArchive* archives, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (inst_extract(archives[i].archive, archives[i].dest) != 0) return false;
    }
    return true;
}

// Asks for disk 2 until the probe file is there. Only the second of two
// probes in a row decides: the first wakes a drive that has just had its
// disk changed.
void wait_for_disk2() {
    for (;;) {
        con_clrscr();
        con_textattr(INST_ATTR_TEXT);
        con_puts(INST_MSG_DISK2_LINE1);
        con_puts(INST_MSG_DISK2_LINE2);
        kbd_getch();
        file_access(INST_DISK2_PROBE, 0);
        if (file_access(INST_DISK2_PROBE, 0) == 0) return;
    }
}

}  // namespace

int16_t inst_make_dir(const char* path) {
    const char* args[] = {path, nullptr};
    return dos_spawn(INST_DIRECTORY_TOOL, args);
}

int16_t inst_extract(const char* archive, const char* dest) {
    // An empty dest ends the list at its third slot, so the tool receives just -r and the archive.
    const char* args[] = {"-r", archive, dest[0] != '\0' ? dest : nullptr, nullptr};
    return dos_spawn(INST_EXTRACTOR, args);
}

int16_t inst_copy_file(const char* source, const char* dest) {
    auto* buffer = static_cast<char*>(mem_alloc_checked(COPY_BUFFER_BYTES));
    if (buffer == nullptr) return -1;  // only when a caller's hook returned
    int16_t result = -1;
    int16_t in = file_open(source, FILE_READ_EXISTING);
    if (in != -1) {
        int16_t out = file_open(dest, FILE_WRITE_CREATE, FILE_MODE_RW);
        if (out != -1) {
            bool ok = true;
            for (;;) {
                uint16_t got = file_read(in, buffer, COPY_BUFFER_BYTES);
                if (got == 0) break;
                // The error value is tested first, so it never reaches file_write as a byte count.
                // A short write counts as a failure too, since that is how DOS reports a full
                // disk.
                if (got == FILE_IO_ERROR || file_write(out, buffer, got) != got) {
                    ok = false;
                    break;
                }
            }
            // The destination is closed before any file_unlink, and a failed close makes the copy
            // incomplete.
            if (file_close(out) != 0) ok = false;
            if (ok) {
                result = 0;
            } else {
                file_unlink(dest);
            }
        }
        file_close(in);
    }
    mem_free_checked(buffer);
    return result;
}

int16_t inst_procedure(const char* target) {
    if (!make_tree(target)) return fail_install();

    // Compared unsigned, 40000 KB free stays 40000 instead of turning into -25536.
    uint16_t free_kb = static_cast<uint16_t>(hx_query_free(HX_SWAP, dos_getdisk()));
    if (free_kb < INST_MIN_FREE_KB) {
        show_working(INST_MSG_NO_ROOM);
        kbd_getch();
        return -1;
    }

    for (const InstFile& f : INST_FILES) {
        if (inst_copy_file(f.source, f.dest) != 0) return fail_install();
    }
    if (!unpack(INST_DISK1_ARCHIVES, count_of(INST_DISK1_ARCHIVES))) return fail_install();

    wait_for_disk2();

    // show_working clears before it sets the blinking attribute, so this one is in force during
    // the clear.
    con_textattr(INST_ATTR_TEXT);
    show_working(INST_MSG_INSTALLING);

    if (!unpack(INST_DISK2_ARCHIVES, count_of(INST_DISK2_ARCHIVES))) return fail_install();

    file_unlink(INST_EXTRACTOR_COPY);
    return 0;
}
