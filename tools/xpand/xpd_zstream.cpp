#include "tools/xpand/xpd_zstream.h"

#include <zlib.h>

#include "platform/dos.h"
#include "platform/heap.h"

namespace {

z_stream stream;
bool stream_ready = false;

// Real mode: one block holds at most a segment's bytes.
voidpf zalloc_heap(voidpf, uInt items, uInt size) {
    uint32_t bytes = static_cast<uint32_t>(items) * size;
    return bytes > 0xFFF0u ? Z_NULL : heap_alloc(bytes);
}

void zfree_heap(voidpf, voidpf block) { heap_free(block); }

uint16_t piece(uint32_t remaining, uint16_t limit) {
    return static_cast<uint16_t>(remaining < limit ? remaining : limit);
}

}  // namespace

bool xpd_zstream_open() {
    // Set up anew on every open: a stream still marked ready was left by a
    // run broken off before its close (the machine lost power), and its
    // blocks went with that program's heap.
    stream.zalloc = zalloc_heap;
    stream.zfree = zfree_heap;
    stream.opaque = Z_NULL;
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    stream_ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    return stream_ready;
}

void xpd_zstream_close() {
    if (stream_ready) inflateEnd(&stream);
    stream_ready = false;
}

XpdData xpd_zstream_inflate(int16_t handle, uint32_t packed, uint8_t* in, uint16_t in_size, uint8_t* out,
                            uint16_t out_size, XpdSink sink, void* context, const char*& problem) {
    if (!stream_ready || inflateReset(&stream) != Z_OK) {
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
        if (r != Z_OK && r != Z_STREAM_END && !(r == Z_BUF_ERROR && n == 0 && remaining != 0)) {
            problem = r == Z_BUF_ERROR ? "truncated compressed data" : "invalid compressed data";
            return XpdData::damaged;
        }
        if (n != 0 && !sink(context, out, n)) return XpdData::sink_failed;
        if (r == Z_STREAM_END) return XpdData::ok;
        if (n == 0 && stream.avail_in == 0 && remaining == 0) {
            problem = "truncated compressed data";
            return XpdData::damaged;
        }
    }
}

XpdData xpd_stored_copy(int16_t handle, uint32_t packed, uint8_t* buf, uint16_t buf_size, XpdSink sink, void* context,
                        const char*& problem) {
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
