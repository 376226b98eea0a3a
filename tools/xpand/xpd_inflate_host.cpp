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

uint32_t whole_packed = 0;  // largest packed size of an entry inflated whole
uint32_t whole_size = 0;
bool streams = false;  // an entry too big to inflate whole

uint8_t* whole_in = nullptr;
uint8_t* whole_out = nullptr;
uint8_t* stream_in = nullptr;
uint8_t* stream_out = nullptr;
libdeflate_decompressor* decompressor = nullptr;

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

void xpd_inflater_expect(uint32_t packed_size, uint32_t size) {
    if (!whole(packed_size, size)) {
        streams = true;
        return;
    }
    if (packed_size > whole_packed) whole_packed = packed_size;
    if (size > whole_size) whole_size = size;
}

bool xpd_inflater_open() {
    // A run broken off before its close (the machine lost power) left its
    // state: its decompressor is freed here, its heap buffers went with
    // that program.
    if (decompressor != nullptr) libdeflate_free_decompressor(decompressor);
    decompressor = nullptr;
    // One spare byte past the largest entry: output that runs over its
    // stated size is seen as damage, not cut off.
    whole_in = static_cast<uint8_t*>(heap_alloc(whole_packed + 1));
    whole_out = static_cast<uint8_t*>(heap_alloc(whole_size + 1));
    decompressor = libdeflate_alloc_decompressor();
    if (whole_in == nullptr || whole_out == nullptr || decompressor == nullptr) return false;
    if (!streams) return true;
    stream_in = static_cast<uint8_t*>(heap_alloc(STREAM_BUFFER));
    stream_out = static_cast<uint8_t*>(heap_alloc(STREAM_BUFFER));
    return stream_in != nullptr && stream_out != nullptr && xpd_zstream_open();
}

void xpd_inflater_close() {
    xpd_zstream_close();
    if (decompressor != nullptr) libdeflate_free_decompressor(decompressor);
    decompressor = nullptr;
    uint8_t** buffers[] = {&whole_in, &whole_out, &stream_in, &stream_out};
    for (uint8_t** buf : buffers) {
        heap_free(*buf);
        *buf = nullptr;
    }
    whole_packed = whole_size = 0;
    streams = false;
}

XpdData xpd_inflate(int16_t handle, bool deflated, uint32_t packed, uint32_t size, XpdSink sink, void* context,
                    const char*& problem) {
    if (!whole(packed, size)) {
        if (!deflated) return xpd_stored_copy(handle, packed, stream_out, STREAM_BUFFER, sink, context, problem);
        return xpd_zstream_inflate(handle, packed, stream_in, STREAM_BUFFER, stream_out, STREAM_BUFFER, sink, context,
                                   problem);
    }
    if (!read_all(handle, whole_in, packed)) {
        problem = "truncated data";
        return XpdData::damaged;
    }
    if (!deflated) return sink(context, whole_in, packed) ? XpdData::ok : XpdData::sink_failed;
    size_t produced = 0;
    libdeflate_result r = libdeflate_deflate_decompress(decompressor, whole_in, packed, whole_out, size + 1, &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
        problem = "more data than the directory says";
        return XpdData::damaged;
    }
    if (r != LIBDEFLATE_SUCCESS) {
        problem = "invalid compressed data";
        return XpdData::damaged;
    }
    return sink(context, whole_out, static_cast<uint32_t>(produced)) ? XpdData::ok : XpdData::sink_failed;
}

uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size) { return libdeflate_crc32(crc, data, size); }
