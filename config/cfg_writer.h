#pragma once
// A file written byte by byte through one small buffer, exactly as given
// (handle writes, no translation). A failure sticks: once a write has
// failed, nothing more is written and the close reports it.
#include <cstdint>

#include "config/cfg_reader.h"

struct CfgWriter {
    int16_t handle = -1;
    int32_t pos = 0;      // file position of the next byte
    uint16_t used = 0;    // bytes waiting in buf
    bool failed = false;  // a write or a seek failed
    uint8_t buf[CFG_CHUNK];
};

// Makes path anew (an existing file is emptied) as an ordinary writable
// file. False when it cannot be made.
bool cfg_writer_create(CfgWriter& w, const char* path);
// Writes the bytes waiting in the buffer.
void cfg_writer_flush(CfgWriter& w);
// Inline: the rewrite puts every byte of the new file through it.
inline void cfg_writer_byte(CfgWriter& w, uint8_t c) {
    if (w.used == CFG_CHUNK) {
        cfg_writer_flush(w);
    }
    w.buf[w.used++] = c;
    ++w.pos;
}
void cfg_writer_text(CfgWriter& w, const char* s);
// Writes s again over bytes written before, from position pos on; the
// file's length stays. The last write before the close: it puts a file's
// finishing bytes in only once everything after them is on the disk.
void cfg_writer_over(CfgWriter& w, int32_t pos, const char* s);
// Writes what is waiting and closes the file. False when any write, seek
// or the close failed.
bool cfg_writer_close(CfgWriter& w);
