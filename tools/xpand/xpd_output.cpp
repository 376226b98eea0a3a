/*
 * Makes directory chains and writes each file under a temporary name until it is complete. An
 * XpdOutFile goes through open, write and commit, and can then be opened again. handle_ and temp_
 * record what is still pending, and discard, which the destructor also calls, cleans up from them.
 */
#include "xpand/xpd_output.h"

#include <cstdio>

#include "common/tool_path.h"
#include "platform/dos.h"

void xpd_make_dirs(const std::string& dir) {
    if (dir.empty()) return;
    // Runs one past the last character to include the full path: C:\NEW\DEEP gives C:, which is
    // skipped, then C:\NEW and C:\NEW\DEEP.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '\\' && dir[i] != '/') continue;
        std::string level = dir.substr(0, i);
        char last = level.back();
        if (last == ':' || last == '\\' || last == '/') continue;  // a drive or a root
        if (file_access(level.c_str(), 0) != 0) dos_mkdir(level.c_str());
    }
}

XpdOutFile::~XpdOutFile() { discard(); }

bool XpdOutFile::open(const std::string& final_path) {
    discard();
    std::string dir = tool_dir_of(final_path);
    // A name no entry of this run can have: entry names come from the
    // archive, and this one is taken only while it does not exist.
    for (unsigned n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "XPD%05u.TMP", n);
        std::string candidate = tool_join(dir, name);
        if (candidate == final_path || file_access(candidate.c_str(), 0) == 0) continue;
        int16_t h = file_open(candidate.c_str(), FILE_WRITE_CREATE, FILE_MODE_RW);
        if (h < 0) return false;
        handle_ = h;
        temp_ = candidate;
        final_ = final_path;
        return true;
    }
    return false;
}

bool XpdOutFile::write(const void* data, size_t size) {
    if (handle_ < 0) return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // One DOS write takes a 16-bit count, so larger data goes out in pieces.
        uint16_t piece = static_cast<uint16_t>(size > 32768 ? 32768 : size);
        uint16_t done = file_write(handle_, p, piece);
        if (done != piece) return false;
        p += piece;
        size -= piece;
    }
    return true;
}

bool XpdOutFile::commit() {
    if (handle_ < 0) return false;
    int16_t closed = file_close(handle_);
    // Cleared before the result is tested, so discard does not close the handle twice.
    handle_ = -1;
    if (closed != 0) {
        discard();
        return false;
    }
    // A DOS rename fails if the new name exists, so the old file goes first.
    if (file_access(final_.c_str(), 0) == 0 && file_unlink(final_.c_str()) != 0) {
        discard();
        return false;
    }
    if (file_rename(temp_.c_str(), final_.c_str()) != 0) {
        discard();
        return false;
    }
    // With no name kept, the destructor has nothing to delete.
    temp_.clear();
    return true;
}

void XpdOutFile::discard() {
    if (handle_ >= 0) {
        file_close(handle_);
        handle_ = -1;
    }
    if (!temp_.empty()) {
        file_unlink(temp_.c_str());
        temp_.clear();
    }
}
