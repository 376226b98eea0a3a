#pragma once
// zlib's streaming inflate (raw deflate) over a handle, with caller-owned
// buffers: the inflater of real DOS and the host's one for entries too big
// to inflate whole. The inflater state and its 32 KB window come from the
// program's heap.
#include <zlib.h>

#include <cstdint>

#include "tools/xpand/xpd_sink.h"

struct XpdZstream {
    z_stream stream;
    bool ready;  // inflateInit2 succeeded and inflateEnd is still due
};

// Sets the stream up anew. A stream still marked ready was left by a run
// broken off before its close (the machine lost power): its blocks went
// with that program's heap, so it is not ended, only forgotten.
bool xpd_zstream_open(XpdZstream& z);
void xpd_zstream_close(XpdZstream& z);
XpdData xpd_zstream_inflate(XpdZstream& z, int16_t handle, uint32_t packed, uint8_t* in, uint16_t in_size, uint8_t* out,
                            uint16_t out_size, XpdSink sink, void* context, const char*& problem);
// The stored method: packed bytes copied through buf.
XpdData xpd_stored_copy(int16_t handle, uint32_t packed, uint8_t* buf, uint16_t buf_size, XpdSink sink, void* context,
                        const char*& problem);
