/*
 * Feeds packed bytes from a file handle to a sink in buffer-sized pieces, either inflated through
 * zlib or copied as stored. Open must succeed before inflating, and close ends the stream; the
 * stored copy needs neither. Both paths report a short read or a refusing sink through their
 * result, and set the problem text only for damage.
 */
#include "tools/xpand/xpd_zstream.h"

#include <zlib.h>

#include "platform/dos.h"
#include "platform/heap.h"

namespace {

// Real mode: one block holds at most a segment's bytes.
voidpf zalloc_heap(voidpf, uInt items, uInt size) {
    // Widened before multiplying, since a 16-bit uInt would wrap: 0x8000 items of 2 bytes would
    // come out as 0, not 0x10000, and pass the limit.
    uint32_t bytes = static_cast<uint32_t>(items) * size;
    return bytes > 0xFFF0u ? Z_NULL : heap_alloc(bytes);
}

void zfree_heap(voidpf, voidpf block) { heap_free(block); }

uint16_t piece(uint32_t remaining, uint16_t limit) {
    return static_cast<uint16_t>(remaining < limit ? remaining : limit);
}

}  // namespace

bool xpd_zstream_open(XpdZstream& z) {
    z.stream.zalloc = zalloc_heap;
    z.stream.zfree = zfree_heap;
    z.stream.opaque = Z_NULL;
    z.stream.next_in = Z_NULL;
    z.stream.avail_in = 0;
    // Negative window bits select raw deflate, so no zlib header or checksum is expected.
    z.ready = inflateInit2(&z.stream, -MAX_WBITS) == Z_OK;
    return z.ready;
}

void xpd_zstream_close(XpdZstream& z) {
    if (z.ready) inflateEnd(&z.stream);
    z.ready = false;
}

XpdData xpd_zstream_inflate(XpdZstream& z, int16_t handle, uint32_t packed, uint8_t* in, uint16_t in_size, uint8_t* out,
                            uint16_t out_size, XpdSink sink, void* context, const char*& problem) {
    z_stream& stream = z.stream;
    // The reset keeps the allocated state, so one open can serve several entries.
    if (!z.ready || inflateReset(&stream) != Z_OK) {
        problem = "no memory for the inflater";
        return XpdData::damaged;
    }
    uint32_t remaining = packed;
    stream.avail_in = 0;
    for (;;) {
        if (stream.avail_in == 0 && remaining != 0) {
            uint16_t n = piece(remaining, in_size);
            if (file_read(handle, in, n) != n) {
                problem = "truncated data";
                return XpdData::damaged;
            }
            remaining -= n;
            stream.next_in = in;
            stream.avail_in = n;
        }
        stream.next_out = out;
        stream.avail_out = out_size;
        int r = inflate(&stream, Z_NO_FLUSH);
        uint16_t n = static_cast<uint16_t>(out_size - stream.avail_out);
        if (r == Z_MEM_ERROR) {
            problem = "no memory for the inflater";
            return XpdData::damaged;
        }
        // Z_BUF_ERROR means no progress, which is tolerable only while packed bytes are left to
        // read.
        if (r != Z_OK && r != Z_STREAM_END && !(r == Z_BUF_ERROR && n == 0 && remaining != 0)) {
            problem = r == Z_BUF_ERROR ? "truncated compressed data" : "invalid compressed data";
            return XpdData::damaged;
        }
        // Delivered before the end test, because the final call can also produce output.
        if (n != 0 && !sink(context, out, n)) return XpdData::sink_failed;
        if (r == Z_STREAM_END) return XpdData::ok;
        // Spent input alone is not the end: a full output buffer may leave more pending, so only
        // an empty pass counts as truncation.
        if (n == 0 && stream.avail_in == 0 && remaining == 0) {
            problem = "truncated compressed data";
            return XpdData::damaged;
        }
    }
}

XpdData xpd_stored_copy(int16_t handle, uint32_t packed, uint8_t* buf, uint16_t buf_size, XpdSink sink, void* context,
                        const char*& problem) {
    // With 1000 packed bytes and a 512-byte buffer, the pieces are 512 and 488; zero bytes succeed
    // without calling the sink.
    for (uint32_t remaining = packed; remaining != 0;) {
        uint16_t n = piece(remaining, buf_size);
        if (file_read(handle, buf, n) != n) {
            problem = "truncated data";
            return XpdData::damaged;
        }
        remaining -= n;
        if (!sink(context, buf, n)) return XpdData::sink_failed;
    }
    return XpdData::ok;
}
