/*
 * Collects bytes in the writer's buffer and hands them to DOS in blocks, with failed carrying any
 * error through to the close.
 */
#include "config/cfg_writer.h"

#include <cstring>

#include "platform/dos.h"

void cfg_writer_flush(CfgWriter& w) {
    // A short count, as on a full disk, is a failure too.
    if (!w.failed && w.used > 0 && file_write(w.handle, w.buf, w.used) != w.used) {
        w.failed = true;
    }
    // Emptied even after a failure, so cfg_writer_byte has room again.
    w.used = 0;
}

bool cfg_writer_create(CfgWriter& w, const char* path) {
    w.pos = 0;
    w.used = 0;
    w.failed = false;
    w.handle = file_open(path, FILE_WRITE_CREATE, FILE_MODE_RW);
    return w.handle >= 0;
}

void cfg_writer_text(CfgWriter& w, const char* s) {
    for (; *s != '\0'; ++s) {
        cfg_writer_byte(w, static_cast<uint8_t>(*s));
    }
}

void cfg_writer_over(CfgWriter& w, int32_t pos, const char* s) {
    // Waiting bytes belong at the current file position, so they go out before the seek moves it.
    cfg_writer_flush(w);
    const uint16_t length = static_cast<uint16_t>(std::strlen(s));
    if (w.failed || file_seek(w.handle, pos, FILE_SEEK_SET) != pos || file_write(w.handle, s, length) != length) {
        w.failed = true;
    }
}

bool cfg_writer_close(CfgWriter& w) {
    cfg_writer_flush(w);
    const bool closed = file_close(w.handle) == 0;
    w.handle = -1;
    return closed && !w.failed;
}
