/*
 * Walks a ZIP archive's central directory and ties each entry to its data. xpd_zip_open finds the
 * end record, checks the directory's bounds and rewinds; xpd_zip_next then yields one entry per
 * call until the count and the directory's end agree. Both read through the single window in
 * XpdZip, so a pointer into it lasts only until the next window_at. xpd_zip_local takes an entry
 * from that walk and reads its local header separately.
 */
#include "tools/xpand/xpd_zip.h"

#include <cstring>

#include "platform/dos.h"

namespace {

constexpr uint32_t SIG_END = 0x06054B50;
constexpr uint32_t SIG_CENTRAL = 0x02014B50;
constexpr uint32_t SIG_LOCAL = 0x04034B50;
constexpr uint16_t END_SIZE = 22;
constexpr uint16_t CENTRAL_SIZE = 46;
constexpr uint16_t LOCAL_SIZE = 30;
constexpr uint32_t END_SEARCH = END_SIZE + 0xFFFFu;  // the end record and the longest comment
constexpr uint16_t FLAG_DESCRIPTOR = 0x0008;         // CRC-32 and sizes follow the data

// Assembled byte by byte, since fields in the window may lie at odd addresses.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16); }

bool read_at(int16_t handle, uint32_t pos, void* buf, uint16_t count) {
    if (file_seek(handle, static_cast<int32_t>(pos), FILE_SEEK_SET) != static_cast<int32_t>(pos)) return false;
    return file_read(handle, buf, count) == count;
}

// count bytes at pos (count <= XPD_WINDOW, within the file) from the
// window, read in when they are not all in it. Null on a read error.
const uint8_t* window_at(XpdZip& zip, uint32_t pos, uint16_t count) {
    // Written as a distance from window_at, so that the comparison cannot wrap.
    if (pos >= zip.window_at && pos - zip.window_at + count <= zip.window_len)
        return zip.window + (pos - zip.window_at);
    uint32_t left = zip.size - pos;
    uint16_t n = static_cast<uint16_t>(left < XPD_WINDOW ? left : XPD_WINDOW);
    // Emptied before the read: a failed read may have overwritten part of the buffer, and the old
    // range must not be matched again.
    zip.window_len = 0;
    if (n < count || !read_at(zip.handle, pos, zip.window, n)) return nullptr;
    zip.window_at = pos;
    zip.window_len = n;
    return zip.window;
}

// The end record, searched from the end of the file backwards through the
// window; its comment must reach exactly to the end.
bool find_end(XpdZip& zip, uint32_t& end_pos) {
    // No end record can start before floor, as its comment length is a 16-bit field.
    uint32_t floor = zip.size > END_SEARCH ? zip.size - END_SEARCH : 0;
    uint32_t top = zip.size;  // candidates start below top - END_SIZE + 1
    while (top >= floor + END_SIZE) {
        uint32_t span = top - floor < XPD_WINDOW ? top - floor : XPD_WINDOW;
        uint32_t start = top - span;
        const uint8_t* w = window_at(zip, start, static_cast<uint16_t>(span));
        if (w == nullptr) return false;
        for (int32_t at = static_cast<int32_t>(span) - END_SIZE; at >= 0; --at) {
            const uint8_t* e = w + at;
            uint32_t pos = start + static_cast<uint32_t>(at);
            // The signature may also occur by chance inside data or a comment, so the length must
            // fit too: in a 100-byte file without a comment only position 78 passes, as 78 + 22 +
            // 0 = 100.
            if (le32(e) == SIG_END && pos + END_SIZE + le16(e + 20) == zip.size) {
                end_pos = pos;
                return true;
            }
        }
        if (start == floor) break;
        // With a 5000-byte file the first window starts at 3976; top becomes 3997, so the next one
        // covers 2973 to 3996 and its last candidate is 3975, just below those already tried.
        top = start + END_SIZE - 1;  // records that straddle the window's start
    }
    return false;
}

}  // namespace

bool xpd_zip_open(XpdZip& zip, int16_t handle, const char*& problem) {
    zip.handle = handle;
    zip.window_at = 0;
    zip.window_len = 0;
    int32_t size = file_seek(handle, 0, FILE_SEEK_END);
    if (size < 0) {
        problem = "cannot find its size (larger than 2 GB?)";
        return false;
    }
    zip.size = static_cast<uint32_t>(size);
    uint32_t end_pos = 0;
    if (zip.size < END_SIZE || !find_end(zip, end_pos)) {
        problem = "no end of central directory (truncated or not a ZIP archive)";
        return false;
    }
    const uint8_t* e = window_at(zip, end_pos, END_SIZE);
    if (e == nullptr) {
        problem = "read error";
        return false;
    }
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10)) {
        problem = "archive spans several disks";
        return false;
    }
    zip.entries = le16(e + 10);
    zip.cd_size = le32(e + 12);
    zip.cd_offset = le32(e + 16);
    if (zip.entries == 0xFFFF || zip.cd_offset == 0xFFFFFFFFu || zip.cd_size == 0xFFFFFFFFu) {
        problem = "ZIP64 archives are not supported";
        return false;
    }
    // The directory must end exactly where the end record begins. Testing the offset first keeps
    // the subtraction from wrapping, and later reads up to cd_offset + cd_size are then known to
    // lie within the file.
    if (zip.cd_offset > end_pos || zip.cd_size != end_pos - zip.cd_offset) {
        problem = "central directory outside its place (truncated archive?)";
        return false;
    }
    xpd_zip_rewind(zip);
    return true;
}

void xpd_zip_rewind(XpdZip& zip) {
    zip.pos = zip.cd_offset;
    zip.index = 0;
}

// The position and index move only on success, so a call after an error looks at the same entry
// again. The entry may be partly filled by then and counts only when XpdNext::entry is returned.
XpdNext xpd_zip_next(XpdZip& zip, XpdEntry& entry, const char*& problem) {
    uint32_t cd_end = zip.cd_offset + zip.cd_size;
    if (zip.index == zip.entries) {
        if (zip.pos == cd_end) return XpdNext::end;
        problem = "central directory longer than its entries";
        return XpdNext::error;
    }
    // pos never passes cd_end, because a larger next is refused below, so this difference cannot
    // wrap.
    const uint8_t* h = cd_end - zip.pos >= CENTRAL_SIZE ? window_at(zip, zip.pos, CENTRAL_SIZE) : nullptr;
    if (h == nullptr || le32(h) != SIG_CENTRAL) {
        problem = "damaged central directory";
        return XpdNext::error;
    }
    // Everything needed from the header is copied out before the name is fetched, since that fetch
    // may refill the window under h.
    uint16_t flags = le16(h + 8);
    uint16_t name_len = le16(h + 28);
    uint32_t next = zip.pos + CENTRAL_SIZE + le16(h + 28) + le16(h + 30) + le16(h + 32);
    uint8_t made_by = h[5];
    uint32_t external = le32(h + 38);
    entry.flags = flags;
    entry.method = le16(h + 10);
    entry.crc = le32(h + 16);
    entry.packed_size = le32(h + 20);
    entry.size = le32(h + 24);
    entry.local_offset = le32(h + 42);
    entry.encrypted = (flags & 1) != 0;
    // Checked before the name is read, so that the name lies inside the directory, as window_at
    // requires.
    if (next > cd_end) {
        problem = "damaged central directory";
        return XpdNext::error;
    }
    // This bound also keeps the name within one window and leaves room for the NUL in entry.name.
    if (name_len > XPD_NAME_MAX) {
        problem = "entry name too long";
        return XpdNext::error;
    }
    const uint8_t* name = window_at(zip, zip.pos + CENTRAL_SIZE, name_len);
    if (name == nullptr) {
        problem = "read error";
        return XpdNext::error;
    }
    std::memcpy(entry.name, name, name_len);
    entry.name[name_len] = '\0';
    entry.name_len = name_len;
    // An inner NUL would make the name look shorter to string functions than name_len says.
    if (std::memchr(entry.name, '\0', name_len) != nullptr) {
        problem = "entry name with a NUL byte";
        return XpdNext::error;
    }
    if (entry.packed_size == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu || entry.local_offset == 0xFFFFFFFFu) {
        problem = "ZIP64 entries are not supported";
        return XpdNext::error;
    }
    bool trailing_slash = name_len != 0 && (entry.name[name_len - 1] == '/' || entry.name[name_len - 1] == '\\');
    entry.directory = trailing_slash;
    entry.regular = !trailing_slash;
    if (made_by == 3) {  // Unix: the mode in the high word
        // The top four bits of the mode give the file type: 0x41ED gives 0x4000, a directory,
        // while a symbolic link's 0xA1FF gives 0xA000 and is neither kind. Types 0 and 0x8000
        // leave the decision to the trailing slash.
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
    zip.pos = next;
    ++zip.index;
    return XpdNext::entry;
}

// Texts are put in problem ahead of the tests they belong to, so it is set even on success and
// means something only after false. data_start is written only on success.
bool xpd_zip_local(XpdZip& zip, const XpdEntry& entry, uint32_t& data_start, const char*& problem) {
    // The header and its name, read past the directory's window.
    uint8_t h[LOCAL_SIZE + XPD_NAME_MAX];
    problem = "its local header overlaps the central directory";
    if (entry.local_offset > zip.cd_offset ||
        zip.cd_offset - entry.local_offset < static_cast<uint32_t>(LOCAL_SIZE + entry.name_len))
        return false;
    problem = "local header disagrees with the central directory";
    // Goes round the window, so the directory bytes held there stay valid for the next
    // xpd_zip_next.
    if (!read_at(zip.handle, entry.local_offset, h, static_cast<uint16_t>(LOCAL_SIZE + entry.name_len))) return false;
    if (le32(h) != SIG_LOCAL || le16(h + 8) != entry.method || le16(h + 26) != entry.name_len ||
        std::memcmp(h + LOCAL_SIZE, entry.name, entry.name_len) != 0)
        return false;
    uint16_t flags = le16(h + 6);
    if ((flags & 0x0009) != (entry.flags & 0x0009)) return false;  // encryption, data descriptor
    uint32_t crc = le32(h + 14);
    uint32_t packed = le32(h + 18);
    uint32_t size = le32(h + 22);
    bool deferred = (flags & FLAG_DESCRIPTOR) != 0;
    // A zero is accepted in place of the directory's value only when the descriptor flag is set;
    // any other difference is refused.
    if (!(crc == entry.crc || (deferred && crc == 0)) || !(packed == entry.packed_size || (deferred && packed == 0)) ||
        !(size == entry.size || (deferred && size == 0)))
        return false;
    // The extra field's length comes from the local header, as it may differ from the directory's
    // copy. At offset 0, with an 8-byte name and no extra field, the data starts at 38.
    uint32_t start = entry.local_offset + LOCAL_SIZE + entry.name_len + le16(h + 28);
    // Comparing the packed size with the room left avoids a sum that could wrap for a huge size.
    if (start > zip.cd_offset || entry.packed_size > zip.cd_offset - start) {
        problem = "its data overlaps the central directory";
        return false;
    }
    data_start = start;
    return true;
}
