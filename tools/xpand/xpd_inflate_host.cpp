// The host's inflater: libdeflate on whole entries, read into one buffer
// and inflated into another, both sized from the largest entry the
// archive's directory names (up to WHOLE_LIMIT bytes each); larger entries
// stream through zlib's inflate. CRC-32 with libdeflate's.
#include <libdeflate.h>

#include "platform/dos.h"
#include "platform/heap.h"
#include "tools/xpand/xpd_inflate.h"
#include "tools/xpand/xpd_zstream.h"

namespace {

constexpr uint32_t WHOLE_LIMIT = 32u << 20;
constexpr uint16_t STREAM_BUFFER = 0x8000;
constexpr uint16_t READ_PIECE = 0xF000;  // the DOS services move at most 64 KB at a time

bool whole(uint32_t packed, uint32_t size) { return packed <= WHOLE_LIMIT && size <= WHOLE_LIMIT; }

bool read_all(int16_t handle, uint8_t* buf, uint32_t count) {
    while (count != 0) {
        uint16_t n = static_cast<uint16_t>(count < READ_PIECE ? count : READ_PIECE);
        if (file_read(handle, buf, n) != n) return false;
        buf += n;
        count -= n;
    }
    return true;
}

}  // namespace

void xpd_inflater_start(XpdInflater& inf) {
    // The decompressor is the one thing not on the program's heap.
    if (inf.decompressor != nullptr) libdeflate_free_decompressor(inf.decompressor);
    inf = XpdInflater{};
}

void xpd_inflater_expect(XpdInflater& inf, uint32_t packed_size, uint32_t size) {
    if (!whole(packed_size, size)) {
        inf.streams = true;
        return;
    }
    if (packed_size > inf.largest_packed) inf.largest_packed = packed_size;
    if (size > inf.largest_size) inf.largest_size = size;
}

bool xpd_inflater_open(XpdInflater& inf) {
    // One spare byte past the largest entry: output that runs over its
    // stated size is seen as damage, not cut off.
    inf.whole_in = static_cast<uint8_t*>(heap_alloc(inf.largest_packed + 1));
    inf.whole_out = static_cast<uint8_t*>(heap_alloc(inf.largest_size + 1));
    inf.decompressor = libdeflate_alloc_decompressor();
    if (inf.whole_in == nullptr || inf.whole_out == nullptr || inf.decompressor == nullptr) return false;
    if (!inf.streams) return true;
    inf.in_size = inf.out_size = STREAM_BUFFER;
    inf.in = static_cast<uint8_t*>(heap_alloc(STREAM_BUFFER));
    inf.out = static_cast<uint8_t*>(heap_alloc(STREAM_BUFFER));
    return inf.in != nullptr && inf.out != nullptr && xpd_zstream_open(inf.zstream);
}

void xpd_inflater_close(XpdInflater& inf) {
    xpd_zstream_close(inf.zstream);
    if (inf.decompressor != nullptr) libdeflate_free_decompressor(inf.decompressor);
    inf.decompressor = nullptr;
    uint8_t** buffers[] = {&inf.whole_in, &inf.whole_out, &inf.in, &inf.out};
    for (uint8_t** buf : buffers) {
        heap_free(*buf);
        *buf = nullptr;
    }
}

XpdData xpd_inflate(XpdInflater& inf, int16_t handle, bool deflated, uint32_t packed, uint32_t size, XpdSink sink,
                    void* context, const char*& problem) {
    if (!whole(packed, size)) {
        if (!deflated) return xpd_stored_copy(handle, packed, inf.out, inf.out_size, sink, context, problem);
        return xpd_zstream_inflate(inf.zstream, handle, packed, inf.in, inf.in_size, inf.out, inf.out_size, sink,
                                   context, problem);
    }
    if (!read_all(handle, inf.whole_in, packed)) {
        problem = "truncated data";
        return XpdData::damaged;
    }
    if (!deflated) return sink(context, inf.whole_in, packed) ? XpdData::ok : XpdData::sink_failed;
    size_t produced = 0;
    libdeflate_result r =
        libdeflate_deflate_decompress(inf.decompressor, inf.whole_in, packed, inf.whole_out, size + 1, &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
        problem = "more data than the directory says";
        return XpdData::damaged;
    }
    if (r != LIBDEFLATE_SUCCESS) {
        problem = "invalid compressed data";
        return XpdData::damaged;
    }
    return sink(context, inf.whole_out, static_cast<uint32_t>(produced)) ? XpdData::ok : XpdData::sink_failed;
}

uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size) { return libdeflate_crc32(crc, data, size); }
