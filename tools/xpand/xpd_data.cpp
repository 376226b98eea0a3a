/*
 * Puts a counting and checksumming sink between the inflater and the caller's sink. Size and
 * CRC-32 are judged only after the last piece, so the caller's sink may already hold data that is
 * then reported damaged.
 */
#include "tools/xpand/xpd_data.h"

#include "platform/dos.h"

namespace {

struct Checked {
    XpdSink sink;
    void* context;
    uint32_t expected;
    uint32_t produced;
    uint32_t crc;
    bool overrun;
};

bool checked_sink(void* context, const uint8_t* data, uint32_t size) {
    Checked& c = *static_cast<Checked*>(context);
    // Subtracting cannot wrap, as produced never passes expected: with 10 expected and 8 produced,
    // a piece of 3 exceeds the 2 left and none of it is passed on.
    if (size > c.expected - c.produced) {
        c.overrun = true;
        return false;
    }
    c.produced += size;
    c.crc = xpd_crc32(c.crc, data, size);
    return c.sink(c.context, data, size);
}

}  // namespace

XpdData xpd_entry_data(const XpdZip& zip, XpdInflater& inflater, uint32_t data_start, const XpdEntry& entry,
                       XpdSink sink, void* context, const char*& problem) {
    if (entry.method != 0 && entry.method != 8) {
        problem = "unsupported compression method";
        return XpdData::damaged;
    }
    if (entry.method == 0 && entry.packed_size != entry.size) {
        problem = "stored entry with two sizes";
        return XpdData::damaged;
    }
    if (file_seek(zip.handle, static_cast<int32_t>(data_start), FILE_SEEK_SET) != static_cast<int32_t>(data_start)) {
        problem = "read error";
        return XpdData::damaged;
    }
    Checked c{sink, context, entry.size, 0, 0, false};
    XpdData r =
        xpd_inflate(inflater, zip.handle, entry.method == 8, entry.packed_size, entry.size, checked_sink, &c, problem);
    // Tested before r: checked_sink's refusal can come back as sink_failed, which the extractor
    // would report as a disk error.
    if (c.overrun) {
        problem = "more data than the directory says";
        return XpdData::damaged;
    }
    if (r != XpdData::ok) return r;
    // Only too little data gets here, as checked_sink stops any excess.
    if (c.produced != entry.size) {
        problem = "size differs from the directory";
        return XpdData::damaged;
    }
    if (c.crc != entry.crc) {
        problem = "CRC-32 mismatch";
        return XpdData::damaged;
    }
    return XpdData::ok;
}
