/*
 * Streams one archive entry from the open DOS handle to the caller's sink in pieces of at most
 * 2048 bytes, copying stored data and inflating deflated data, with a running length and CRC-32.
 * The inflater and both buffers are shared by all calls, so entries are handled strictly one after
 * another. xpd_data_init must have succeeded before a deflated entry can be read. The final checks
 * come after the last piece has been handed over, so a caller told of damage must throw away what
 * its sink stored.
 */
#include "xpand/xpd_data.h"

#include <zlib.h>

#include "platform/dos.h"
#include "platform/heap.h"

namespace {

constexpr uint16_t IN_SIZE = 2048;
constexpr uint16_t OUT_SIZE = 2048;
uint8_t in_buf[IN_SIZE];
uint8_t out_buf[OUT_SIZE];

z_stream stream;
bool stream_ready = false;

// The product is formed in 32 bits because uInt may have only 16: 32768 items of 2 bytes would
// wrap to 0 there, but here give 65536 and are refused. Z_NULL makes zlib report Z_MEM_ERROR.
voidpf zalloc_heap(voidpf, uInt items, uInt size) {
    uint32_t bytes = static_cast<uint32_t>(items) * size;
    return bytes > 0xFFF0u ? Z_NULL : heap_alloc(bytes);
}

void zfree_heap(voidpf, voidpf block) { heap_free(block); }

// Where the entry's data begins: after its local header, name and extra
// field; the data must end before the central directory.
bool data_start(const XpdZip& zip, const XpdZipEntry& entry, uint32_t& start) {
    uint8_t h[30];
    if (!xpd_read_at(zip.handle, entry.local_offset, h, sizeof h)) return false;
    uint32_t sig = static_cast<uint32_t>(h[0] | (h[1] << 8)) | (static_cast<uint32_t>(h[2] | (h[3] << 8)) << 16);
    if (sig != 0x04034B50) return false;
    // Both lengths are taken from the local header, as its extra field may differ in length from
    // the one in the central directory.
    uint16_t name_len = static_cast<uint16_t>(h[26] | (h[27] << 8));
    uint16_t extra_len = static_cast<uint16_t>(h[28] | (h[29] << 8));
    start = entry.local_offset + 30u + name_len + extra_len;
    // The order matters: the unsigned subtraction would wrap if start lay beyond the directory.
    // With a header at 100, an 8-byte name and no extra field, start is 138; a directory at 1000
    // then leaves room for 862 packed bytes.
    return start <= zip.cd_offset && entry.packed_size <= zip.cd_offset - start;
}

// With a limit of 2048, 5000 remaining bytes go as 2048, 2048 and 904.
uint16_t piece(uint32_t remaining, uint16_t limit) {
    return static_cast<uint16_t>(remaining < limit ? remaining : limit);
}

}  // namespace

bool xpd_data_init() {
    stream.zalloc = zalloc_heap;
    stream.zfree = zfree_heap;
    stream.opaque = Z_NULL;
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    // Negative window bits select raw deflate, without zlib's header and checksum, which is how
    // ZIP stores it; hence the CRC-32 kept by hand below.
    stream_ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    return stream_ready;
}

XpdData xpd_entry_data(const XpdZip& zip, const XpdZipEntry& entry, XpdSink sink, void* context, const char*& problem) {
    uint32_t start = 0;
    if (!data_start(zip, entry, start)) {
        problem = "bad local header or data outside the archive";
        return XpdData::damaged;
    }
    // The reads below are sequential from here, so a sink must not move this handle.
    if (file_seek(zip.handle, static_cast<int32_t>(start), FILE_SEEK_SET) != static_cast<int32_t>(start)) {
        problem = "read error";
        return XpdData::damaged;
    }
    uint32_t remaining = entry.packed_size;
    uint32_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);

    if (entry.method == 0) {
        if (entry.packed_size != entry.size) {
            problem = "stored entry with two sizes";
            return XpdData::damaged;
        }
        while (remaining != 0) {
            uint16_t n = piece(remaining, OUT_SIZE);
            if (file_read(zip.handle, out_buf, n) != n) {
                problem = "truncated data";
                return XpdData::damaged;
            }
            remaining -= n;
            produced += n;
            crc = crc32(crc, out_buf, n);
            if (!sink(context, out_buf, n)) return XpdData::sink_failed;
        }
    } else if (entry.method == 8) {
        // Resetting keeps the allocated memory but forgets the previous entry, even one abandoned
        // halfway.
        if (!stream_ready || inflateReset(&stream) != Z_OK) {
            problem = "no memory for the inflater";
            return XpdData::damaged;
        }
        stream.avail_in = 0;
        for (;;) {
            // Refilled only once inflate has used up in_buf, since reading earlier would overwrite
            // input still waiting.
            if (stream.avail_in == 0 && remaining != 0) {
                uint16_t n = piece(remaining, IN_SIZE);
                if (file_read(zip.handle, in_buf, n) != n) {
                    problem = "truncated data";
                    return XpdData::damaged;
                }
                remaining -= n;
                stream.next_in = in_buf;
                stream.avail_in = n;
            }
            stream.next_out = out_buf;
            stream.avail_out = OUT_SIZE;
            int r = inflate(&stream, Z_NO_FLUSH);
            uint16_t n = static_cast<uint16_t>(OUT_SIZE - stream.avail_out);
            if (r == Z_MEM_ERROR) {
                problem = "no memory for the inflater";
                return XpdData::damaged;
            }
            // Z_BUF_ERROR means only that inflate made no progress; it is tolerated while packed
            // bytes are left to feed it.
            if (r != Z_OK && r != Z_STREAM_END && !(r == Z_BUF_ERROR && n == 0 && remaining != 0)) {
                problem = r == Z_BUF_ERROR ? "truncated compressed data" : "invalid compressed data";
                return XpdData::damaged;
            }
            produced += n;
            // Tested before the sink is called, so it never receives more bytes than the directory
            // promises.
            if (produced > entry.size) {
                problem = "more data than the directory says";
                return XpdData::damaged;
            }
            crc = crc32(crc, out_buf, n);
            if (n != 0 && !sink(context, out_buf, n)) return XpdData::sink_failed;
            if (r == Z_STREAM_END) break;
            // Input is used up without an end marker; without this exit the loop would have
            // nothing more to feed inflate.
            if (n == 0 && stream.avail_in == 0 && remaining == 0) {
                problem = "truncated compressed data";
                return XpdData::damaged;
            }
        }
    } else {
        problem = "unsupported compression method";
        return XpdData::damaged;
    }
    // Catches a deflate stream that ends too early; one that is too long was stopped in the loop.
    if (produced != entry.size) {
        problem = "size differs from the directory";
        return XpdData::damaged;
    }
    if (static_cast<uint32_t>(crc) != entry.crc) {
        problem = "CRC-32 mismatch";
        return XpdData::damaged;
    }
    return XpdData::ok;
}
