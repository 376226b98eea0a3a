#include "config/cfg_reader.h"

#include <cstring>

#include "platform/dos.h"

// What was read before the next byte is dropped, except the bytes from the
// held position on; when they fill the whole buffer, the hold is given up.
bool cfg_reader_refill(CfgReader& r) {
    if (r.ended || r.failed) {
        return false;
    }
    uint16_t drop = r.at;
    if (r.hold >= r.base && r.hold - r.base < static_cast<int32_t>(drop)) {
        drop = static_cast<uint16_t>(r.hold - r.base);
    }
    if (drop == 0 && r.len == CFG_CHUNK) {
        drop = r.at;
        r.hold = -1;
    }
    std::memmove(r.buf, r.buf + drop, r.len - drop);
    r.base += drop;
    r.len = static_cast<uint16_t>(r.len - drop);
    r.at = static_cast<uint16_t>(r.at - drop);
    const uint16_t got = file_read(r.handle, r.buf + r.len, static_cast<uint16_t>(CFG_CHUNK - r.len));
    if (got == FILE_IO_ERROR) {
        r.failed = true;
        return false;
    }
    if (got == 0) {
        r.ended = true;
        return false;
    }
    r.len = static_cast<uint16_t>(r.len + got);
    return true;
}

bool cfg_reader_open(CfgReader& r, const char* path) {
    // Field by field: a whole new record would be built on the stack first.
    r.base = 0;
    r.at = 0;
    r.len = 0;
    r.hold = -1;
    r.ended = false;
    r.failed = false;
    r.handle = file_open(path, FILE_READ_EXISTING);
    return r.handle >= 0;
}

void cfg_reader_close(CfgReader& r) {
    if (r.handle >= 0) {
        file_close(r.handle);
    }
    r.handle = -1;
}

int32_t cfg_reader_mark(CfgReader& r) {
    r.hold = r.base + r.at;
    return r.hold;
}

void cfg_reader_unmark(CfgReader& r) { r.hold = -1; }

bool cfg_reader_back(CfgReader& r, int32_t pos) {
    r.hold = -1;
    if (r.failed) {
        return false;
    }
    if (pos >= r.base && pos - r.base <= static_cast<int32_t>(r.len)) {
        r.at = static_cast<uint16_t>(pos - r.base);
        return true;
    }
    if (file_seek(r.handle, pos, FILE_SEEK_SET) != pos) {
        r.failed = true;
        return false;
    }
    r.base = pos;
    r.at = 0;
    r.len = 0;
    r.ended = false;
    return true;
}
