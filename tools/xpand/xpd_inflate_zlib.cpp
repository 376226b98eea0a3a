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

uint32_t largest_packed = 0;
uint32_t largest_size = 0;
uint8_t* in_buf = nullptr;
uint8_t* out_buf = nullptr;
uint16_t in_size = 0;
uint16_t out_size = 0;

uint16_t buffer_size(uint32_t wanted) { return static_cast<uint16_t>(wanted < STREAM_BUFFER ? wanted : STREAM_BUFFER); }

}  // namespace

void xpd_inflater_expect(uint32_t packed_size, uint32_t size) {
    if (packed_size > largest_packed) largest_packed = packed_size;
    if (size > largest_size) largest_size = size;
}

bool xpd_inflater_open() {
    // A stored entry is copied through the output buffer.
    in_size = buffer_size(largest_packed);
    out_size = buffer_size(largest_size > largest_packed ? largest_size : largest_packed);
    if (in_size == 0) in_size = 1;
    if (out_size == 0) out_size = 1;
    in_buf = static_cast<uint8_t*>(heap_alloc(in_size));
    out_buf = static_cast<uint8_t*>(heap_alloc(out_size));
    if (in_buf == nullptr || out_buf == nullptr || !xpd_zstream_open()) return false;
    // zlib takes its 32 KB window at the first inflate: make sure now,
    // before anything is written, that the heap still has room for it.
    void* window = heap_alloc(WINDOW_SIZE);
    heap_free(window);
    return window != nullptr;
}

void xpd_inflater_close() {
    xpd_zstream_close();
    heap_free(in_buf);
    heap_free(out_buf);
    in_buf = out_buf = nullptr;
    largest_packed = largest_size = 0;
}

XpdData xpd_inflate(int16_t handle, bool deflated, uint32_t packed, uint32_t, XpdSink sink, void* context,
                    const char*& problem) {
    if (!deflated) return xpd_stored_copy(handle, packed, out_buf, out_size, sink, context, problem);
    return xpd_zstream_inflate(handle, packed, in_buf, in_size, out_buf, out_size, sink, context, problem);
}

uint32_t xpd_crc32(uint32_t crc, const uint8_t* data, uint32_t size) {
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}
