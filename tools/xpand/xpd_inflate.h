#pragma once
// The part of the extractor that differs per machine: where an entry's
// bytes are inflated and their CRC-32 computed. The host uses its fastest
// inflater on whole entries and zlib's streaming inflate beyond that; real
// DOS streams everything through zlib's inflate in a few KB.
#include <cstdint>

// Gets each piece of an entry's data; false stops the transfer.
using XpdSink = bool (*)(void* context, const uint8_t* data, uint32_t size);

enum class XpdData { ok, damaged, sink_failed };

// Tells the inflater about one entry the archive's directory names (its
// packed and unpacked sizes), before xpd_inflater_open: buffers are sized
// from what the archive says, once.
void xpd_inflater_expect(uint32_t packed_size, uint32_t size);
// Allocates the buffers and the inflater state. False: not enough memory.
bool xpd_inflater_open();
void xpd_inflater_close();

// Reads packed bytes from handle (at its current position) and hands the
// data to sink: raw deflate when deflated, a copy when stored. At most size
// bytes come out of a deflated entry; more is damage. problem is set when
// the data is damaged.
XpdData xpd_inflate(int16_t handle, bool deflated, uint32_t packed, uint32_t size, XpdSink sink, void* context,
                    const char*& problem);

// CRC-32 (the ZIP polynomial) of size more bytes after crc (0 to start).
uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size);
