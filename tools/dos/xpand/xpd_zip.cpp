/*
 * Finds the archive's end record, then walks the central directory one header at a time.
 * xpd_zip_open must succeed first, because xpd_zip_first and xpd_zip_next rely on the offset, size
 * and count it stores. All reads go through xpd_read_at, which seeks each time, so no step depends
 * on where the last one left the handle. Failures come back with problem pointing to a fixed
 * message.
 */
#include "xpand/xpd_zip.h"

#include <cstring>

#include "platform/dos.h"

namespace {

constexpr uint32_t SIG_END = 0x06054B50;
constexpr uint32_t SIG_CENTRAL = 0x02014B50;
constexpr uint32_t SIG_LOCAL = 0x04034B50;
constexpr uint16_t END_SIZE = 22;
constexpr uint16_t CENTRAL_SIZE = 46;
constexpr uint16_t TAIL_SEARCH = 512 + END_SIZE;  // archive comments up to 512 bytes

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16); }

// The file's size, by probing reads: DOS lets a seek go past the end, where
// a read gives nothing.
bool byte_at(int16_t handle, uint32_t pos) {
    uint8_t b;
    return xpd_read_at(handle, pos, &b, 1);
}

// Doubles lacks until a read fails, then halves the gap. For 10 bytes the doubling stops at have
// 8, lacks 16; probes at 12, 10 and 9 then leave have 9, lacks 10, so the size is 10.
uint32_t file_size(int16_t handle) {
    if (!byte_at(handle, 0)) return 0;
    uint32_t have = 0;   // a byte exists at have
    uint32_t lacks = 1;  // none at lacks
    while (byte_at(handle, lacks)) {
        have = lacks;
        // Stops the doubling while positions still fit the signed seek offset. The 0 makes
        // xpd_zip_open refuse the file.
        if (lacks >= 0x40000000u) return 0;
        lacks *= 2;
    }
    while (lacks - have > 1) {
        uint32_t mid = have + (lacks - have) / 2;
        if (byte_at(handle, mid))
            have = mid;
        else
            lacks = mid;
    }
    return have + 1;
}

}  // namespace

bool xpd_read_at(int16_t handle, uint32_t pos, void* buf, uint16_t count) {
    if (file_seek(handle, static_cast<int32_t>(pos), FILE_SEEK_SET) != static_cast<int32_t>(pos)) return false;
    return file_read(handle, buf, count) == count;
}

bool xpd_zip_open(XpdZip& zip, int16_t handle, const char*& problem) {
    zip.handle = handle;
    zip.size = file_size(handle);
    if (zip.size < END_SIZE) {
        problem = "too short for a ZIP archive";
        return false;
    }
    // Static keeps these 534 bytes off the stack.
    static uint8_t tail[TAIL_SEARCH];
    uint16_t span = static_cast<uint16_t>(zip.size < TAIL_SEARCH ? zip.size : TAIL_SEARCH);
    uint32_t start = zip.size - span;
    if (!xpd_read_at(handle, start, tail, span)) {
        problem = "read error";
        return false;
    }
    // Searches backwards from the last place a record fits. In a 1000-byte file without a comment,
    // start is 466 and the record is found at 512, which is file position 978.
    for (int32_t at = span - END_SIZE; at >= 0; --at) {
        const uint8_t* e = tail + at;
        // The signature alone could also occur inside a comment, so the record's own comment
        // length must reach exactly to the end of the file.
        if (le32(e) != SIG_END || at + END_SIZE + le16(e + 20) != span) continue;
        if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10)) {
            problem = "archive spans several disks";
            return false;
        }
        zip.entries = le16(e + 10);
        zip.cd_size = le32(e + 12);
        zip.cd_offset = le32(e + 16);
        if (zip.entries == 0xFFFF || zip.cd_offset == 0xFFFFFFFFu) {
            problem = "ZIP64 archives are not supported";
            return false;
        }
        uint32_t end_pos = start + static_cast<uint32_t>(at);
        // Subtracting after the first test keeps the sum of offset and size from wrapping round 32
        // bits.
        if (zip.cd_offset > end_pos || zip.cd_size > end_pos - zip.cd_offset) {
            problem = "central directory outside the file (truncated archive?)";
            return false;
        }
        return true;
    }
    problem = "no end of central directory (truncated or not a ZIP archive)";
    return false;
}

XpdZipCursor xpd_zip_first(const XpdZip& zip) { return XpdZipCursor{zip.cd_offset, 0}; }

XpdNext xpd_zip_next(const XpdZip& zip, XpdZipCursor& cursor, XpdZipEntry& entry, const char*& problem) {
    // The end record's count ends the walk, not the bytes left in the directory.
    if (cursor.index == zip.entries) return XpdNext::end;
    uint8_t h[CENTRAL_SIZE];
    uint32_t cd_end = zip.cd_offset + zip.cd_size;
    if (cursor.pos + CENTRAL_SIZE > cd_end || !xpd_read_at(zip.handle, cursor.pos, h, CENTRAL_SIZE) ||
        le32(h) != SIG_CENTRAL) {
        problem = "damaged central directory";
        return XpdNext::error;
    }
    uint16_t name_len = le16(h + 28);
    uint16_t extra_len = le16(h + 30);
    uint16_t comment_len = le16(h + 32);
    uint32_t next = cursor.pos + CENTRAL_SIZE + name_len + extra_len + comment_len;
    if (next > cd_end) {
        problem = "damaged central directory";
        return XpdNext::error;
    }
    // Leaves room for the terminator: 255 bytes is the longest name accepted.
    if (name_len >= sizeof entry.name) {
        problem = "entry name too long";
        return XpdNext::error;
    }
    if (!xpd_read_at(zip.handle, cursor.pos + CENTRAL_SIZE, entry.name, name_len)) {
        problem = "read error";
        return XpdNext::error;
    }
    entry.name[name_len] = '\0';
    // An embedded NUL would make the C string shorter than the name stored in the archive.
    if (std::memchr(entry.name, '\0', name_len) != nullptr) {
        problem = "entry name with a NUL byte";
        return XpdNext::error;
    }
    uint16_t flags = le16(h + 8);
    entry.method = le16(h + 10);
    entry.crc = le32(h + 16);
    entry.packed_size = le32(h + 20);
    entry.size = le32(h + 24);
    entry.local_offset = le32(h + 42);
    entry.encrypted = (flags & 1) != 0;
    // All ones in a 32-bit field marks a value kept in a ZIP64 extra field.
    if (entry.packed_size == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu || entry.local_offset == 0xFFFFFFFFu) {
        problem = "ZIP64 entries are not supported";
        return XpdNext::error;
    }
    bool trailing_slash = name_len != 0 && entry.name[name_len - 1] == '/';
    uint8_t made_by = h[5];
    uint32_t external = le32(h + 38);
    entry.directory = trailing_slash;
    entry.regular = !trailing_slash;
    if (made_by == 3) {  // Unix: the mode in the high word
        // The top four mode bits give the file type: 0x81A4 yields 0x8000, a plain file, and
        // 0x41ED yields 0x4000, a directory. A link (0xA000) ends up neither directory nor
        // regular. Type 0 leaves the decision to the trailing slash.
        uint16_t type = static_cast<uint16_t>((external >> 16) & 0xF000);
        if (type == 0x4000) {
            entry.directory = true;
            entry.regular = false;
        } else if (type != 0 && type != 0x8000) {
            entry.directory = false;
            entry.regular = false;
        }
    } else if ((external & 0x10) != 0) {  // the DOS directory attribute
        entry.directory = true;
        entry.regular = false;
    }
    // The cursor moves only after every check has passed, so an error leaves it on the same entry.
    cursor.pos = next;
    ++cursor.index;
    return XpdNext::entry;
}
