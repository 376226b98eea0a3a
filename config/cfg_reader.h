#pragma once
// A file read byte by byte through one small buffer, exactly as DOS hands
// it over (handle reads, no translation), with a way back to a position
// read before: the FILES rule looks at the start of a line before it knows
// whether the line is to be copied. Memory is the buffer alone, whatever
// the file's size.
#include <cstdint>

inline constexpr uint16_t CFG_CHUNK = 512;  // bytes of one read
inline constexpr int16_t CFG_END = -1;      // no byte left: the end of the file, or a failed read

struct CfgReader {
    int16_t handle = -1;
    int32_t base = 0;     // file position of buf[0]
    uint16_t at = 0;      // the next byte in buf
    uint16_t len = 0;     // bytes in buf
    int32_t hold = -1;    // a refill keeps the bytes from this position on, as far as they fit; -1: none
    bool ended = false;   // a read met the end of the file
    bool failed = false;  // a read or a seek failed: the bytes stop there
    uint8_t buf[CFG_CHUNK];
};

// Opens path for reading. False when it cannot be opened.
bool cfg_reader_open(CfgReader& r, const char* path);
void cfg_reader_close(CfgReader& r);

// Reads more bytes after the ones in the buffer; false at the end of the
// file or on a failed read. peek and next call it when the buffer is used up.
bool cfg_reader_refill(CfgReader& r);

// The next byte (0-255) without taking it, or CFG_END. Inline: the rule
// takes every byte of the file through it.
inline int16_t cfg_reader_peek(CfgReader& r) {
    if (r.at == r.len && !cfg_reader_refill(r)) {
        return CFG_END;
    }
    return r.buf[r.at];
}

// The next byte, taken, or CFG_END.
inline int16_t cfg_reader_next(CfgReader& r) {
    const int16_t c = cfg_reader_peek(r);
    if (c != CFG_END) {
        ++r.at;
    }
    return c;
}

// The position of the next byte. The buffer holds on to the bytes from
// there while it refills, as far as they fit, so that going back to it
// costs no new read in the usual case.
int32_t cfg_reader_mark(CfgReader& r);
// Ends the hold of cfg_reader_mark: the position will not be needed again.
void cfg_reader_unmark(CfgReader& r);
// Goes back to a position given by cfg_reader_mark (0 is the start of the
// file): in the buffer when it still holds it, by a seek otherwise. False,
// with failed set, when the seek failed.
bool cfg_reader_back(CfgReader& r, int32_t pos);
