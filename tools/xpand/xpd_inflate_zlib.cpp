// The inflater of real DOS: everything streams through zlib's inflate in
// buffers of 2 KB (the one data segment also holds its 32 KB window and its
// state, about 39 KB), and zlib's crc32.
#include <zlib.h>

#include "platform/heap.h"
#include "tools/xpand/xpd_inflate.h"
#include "tools/xpand/xpd_zstream.h"

namespace {

constexpr uint32_t STREAM_BUFFER = 2048;
constexpr size_t WINDOW_SIZE = 1u << MAX_WBITS;

uint16_t buffer_size(uint32_t wanted) { return static_cast<uint16_t>(wanted < STREAM_BUFFER ? wanted : STREAM_BUFFER); }

}  // namespace

void xpd_inflater_start(XpdInflater& inf) {
    // Nothing lives outside the program's heap here: every field is
    // simply forgotten.
    inf = XpdInflater{};
}

void xpd_inflater_expect(XpdInflater& inf, uint32_t packed_size, uint32_t size) {
    if (packed_size > inf.largest_packed) inf.largest_packed = packed_size;
    if (size > inf.largest_size) inf.largest_size = size;
}

bool xpd_inflater_open(XpdInflater& inf) {
    // A stored entry is copied through the output buffer.
    inf.in_size = buffer_size(inf.largest_packed);
    inf.out_size = buffer_size(inf.largest_size > inf.largest_packed ? inf.largest_size : inf.largest_packed);
    if (inf.in_size == 0) inf.in_size = 1;
    if (inf.out_size == 0) inf.out_size = 1;
    inf.in = static_cast<uint8_t*>(heap_alloc(inf.in_size));
    inf.out = static_cast<uint8_t*>(heap_alloc(inf.out_size));
    if (inf.in == nullptr || inf.out == nullptr || !xpd_zstream_open(inf.zstream)) return false;
    // zlib takes its 32 KB window at the first inflate: make sure now,
    // before anything is written, that the heap still has room for it.
    void* window = heap_alloc(WINDOW_SIZE);
    heap_free(window);
    return window != nullptr;
}

void xpd_inflater_close(XpdInflater& inf) {
    xpd_zstream_close(inf.zstream);
    heap_free(inf.in);
    heap_free(inf.out);
    inf.in = inf.out = nullptr;
}

XpdData xpd_inflate(XpdInflater& inf, int16_t handle, bool deflated, uint32_t packed, uint32_t, XpdSink sink,
                    void* context, const char*& problem) {
    if (!deflated) return xpd_stored_copy(handle, packed, inf.out, inf.out_size, sink, context, problem);
    return xpd_zstream_inflate(inf.zstream, handle, packed, inf.in, inf.in_size, inf.out, inf.out_size, sink, context,
                               problem);
}

uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size) {
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}
