#pragma once
// The part of the extractor that differs per machine: where an entry's
// bytes are inflated and their CRC-32 computed. The host uses its fastest
// inflater on whole entries and zlib's streaming inflate beyond that; real
// DOS streams everything through zlib's inflate in a few KB.
#include <cstdint>

#include "tools/xpand/xpd_sink.h"
#include "tools/xpand/xpd_zstream.h"

struct libdeflate_decompressor;

// One run's inflater: what the archive's directory says it needs, then the
// buffers and the inflater state sized from that. Each machine's inflater
// uses the fields it needs; the others stay null.
struct XpdInflater {
    // The largest packed and unpacked sizes named (on the host: of the
    // entries small enough to inflate whole).
    uint32_t largest_packed;
    uint32_t largest_size;
    bool streams;  // host: an entry too big to inflate whole
    // zlib's streaming inflate and its buffers (a stored entry is copied
    // through out).
    XpdZstream zstream;
    uint8_t* in;
    uint8_t* out;
    uint16_t in_size;
    uint16_t out_size;
    // Host: whole entries read into one buffer and inflated into the other.
    uint8_t* whole_in;
    uint8_t* whole_out;
    libdeflate_decompressor* decompressor;
};

// Readies inflater for a new run, before xpd_inflater_expect. What a run
// broken off before its close (the machine lost power) left there is
// dropped: its heap blocks went with that program, and what the host's
// inflater holds outside the program's heap is freed.
void xpd_inflater_start(XpdInflater& inflater);
// Tells the inflater about one entry the archive's directory names (its
// packed and unpacked sizes), before xpd_inflater_open: buffers are sized
// from what the archive says, once.
void xpd_inflater_expect(XpdInflater& inflater, uint32_t packed_size, uint32_t size);
// Allocates the buffers and the inflater state. False: not enough memory.
bool xpd_inflater_open(XpdInflater& inflater);
void xpd_inflater_close(XpdInflater& inflater);

// Reads packed bytes from handle (at its current position) and hands the
// data to sink: raw deflate when deflated, a copy when stored. At most size
// bytes come out of a deflated entry; more is damage. problem is set when
// the data is damaged.
XpdData xpd_inflate(XpdInflater& inflater, int16_t handle, bool deflated, uint32_t packed, uint32_t size, XpdSink sink,
                    void* context, const char*& problem);

// CRC-32 (the ZIP polynomial) of size more bytes after crc (0 to start).
uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size);
