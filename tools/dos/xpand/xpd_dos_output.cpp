/*
 * Drives one output file at a time through the state in XpdDosOut: open picks a free temporary
 * name and creates it, write appends, and commit or discard ends it. A handle of -1 means nothing
 * is open, and an empty temp name means there is nothing to delete. Commit falls back on discard
 * when closing, unlinking or renaming fails.
 */
#include "xpand/xpd_dos_output.h"

#include <cstring>

#include "platform/dos.h"

// For "C:\A\B" the prefixes tried are "C:" (skipped), "C:\A" and "C:\A\B", so a parent exists
// before its child is made. An empty dir makes nothing.
void xpd_dos_make_dirs(const char* dir) {
    size_t n = std::strlen(dir);
    DosPath level;
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && dir[i] != '\\' && dir[i] != '/') continue;
        dos_path_set(level, "");
        for (size_t k = 0; k < i; ++k) dos_path_add_char(level, dir[k]);
        char last = level.text[level.length - 1];
        if (last == ':' || last == '\\' || last == '/') continue;  // a drive or a root
        if (file_access(level.text, 0) != 0) dos_mkdir(level.text);
    }
}

bool xpd_dos_out_open(XpdDosOut& out, const char* final_path) {
    out.handle = -1;
    dos_path_set(out.final_path, final_path);
    DosPath dir;
    dos_path_dir_of(dir, final_path);
    // A name no entry of this run can have: entry names come from the
    // archive, and this one is taken only while it does not exist.
    for (uint16_t n = 0; n < 1000; ++n) {
        char name[13] = "XPD00000.TMP";
        // Only the last three digits vary: n = 123 gives XPD00123.TMP.
        name[5] = static_cast<char>('0' + n / 100);
        name[6] = static_cast<char>('0' + n / 10 % 10);
        name[7] = static_cast<char>('0' + n % 10);
        dos_path_join(out.temp, dir.text, name);
        if (out.temp.overflow || out.final_path.overflow) return false;
        if (std::strcmp(out.temp.text, final_path) == 0 || file_access(out.temp.text, 0) == 0) continue;
        out.handle = file_open(out.temp.text, FILE_WRITE_CREATE, FILE_MODE_RW);
        if (out.handle < 0) {
            // Forgets the name, so that a later discard deletes no file that this open did not
            // create.
            out.temp.length = 0;
            out.temp.text[0] = '\0';
            return false;
        }
        return true;
    }
    return false;
}

bool xpd_dos_out_write(XpdDosOut& out, const uint8_t* data, uint16_t size) {
    return out.handle >= 0 && file_write(out.handle, data, size) == size;
}

bool xpd_dos_out_commit(XpdDosOut& out) {
    if (out.handle < 0) return false;
    int16_t closed = file_close(out.handle);
    // Cleared before any discard below, which would otherwise close the handle a second time.
    out.handle = -1;
    // DOS does not rename onto an existing name, so the old target has to go first.
    if (closed != 0 || (file_access(out.final_path.text, 0) == 0 && file_unlink(out.final_path.text) != 0) ||
        file_rename(out.temp.text, out.final_path.text) != 0) {
        xpd_dos_out_discard(out);
        return false;
    }
    out.temp.length = 0;
    out.temp.text[0] = '\0';
    return true;
}

void xpd_dos_out_discard(XpdDosOut& out) {
    if (out.handle >= 0) {
        file_close(out.handle);
        out.handle = -1;
    }
    if (out.temp.length != 0) {
        file_unlink(out.temp.text);
        out.temp.length = 0;
        out.temp.text[0] = '\0';
    }
}
