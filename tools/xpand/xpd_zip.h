#pragma once
// A ZIP archive read through a DOS handle, by its central directory, which
// is authoritative for names, sizes and CRC-32s: the end record is found at
// the end of the file, the directory is read in order through a bounded
// window, and an entry's local header must agree with the directory before
// its data is read. Only what an extractor needs: names, kinds, the stored
// and deflate methods, sizes and CRC-32. Archives that span disks or need
// ZIP64 are refused.
#include <cstdint>

inline constexpr uint16_t XPD_NAME_MAX = 255;
inline constexpr uint16_t XPD_WINDOW = 1024;

struct XpdEntry {
    char name[XPD_NAME_MAX + 1];  // as stored, NUL added
    uint16_t name_len;
    bool directory;  // a name with a trailing slash, or a directory's mode
    bool regular;    // a plain file (not a link or a device)
    bool encrypted;
    uint16_t flags;
    uint16_t method;  // 0 stored, 8 deflate
    uint32_t crc;
    uint32_t packed_size;
    uint32_t size;
    uint32_t local_offset;
};

struct XpdZip {
    int16_t handle;
    uint32_t size;       // of the file
    uint32_t cd_offset;  // central directory
    uint32_t cd_size;
    uint16_t entries;
    // The walk through the directory.
    uint32_t pos;
    uint16_t index;
    // The window: bytes [window_at, window_at + window_len) of the file.
    uint32_t window_at;
    uint16_t window_len;
    uint8_t window[XPD_WINDOW];
};

enum class XpdNext { entry, end, error };

// Finds the central directory. False, with problem set, when the file is
// not a readable single-disk ZIP archive.
bool xpd_zip_open(XpdZip& zip, int16_t handle, const char*& problem);
// Back to the directory's first entry.
void xpd_zip_rewind(XpdZip& zip);
XpdNext xpd_zip_next(XpdZip& zip, XpdEntry& entry, const char*& problem);
// Reads the entry's local header and checks it against the directory
// (signature, name, method, flags, CRC-32 and sizes unless a data
// descriptor carries them) and that the header and the data lie before
// the directory.
// data_start: where the entry's data begins.
bool xpd_zip_local(XpdZip& zip, const XpdEntry& entry, uint32_t& data_start, const char*& problem);
