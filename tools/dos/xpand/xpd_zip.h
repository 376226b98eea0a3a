#pragma once
// A ZIP archive read through a DOS handle, by its central directory: the
// end record is found at the end of the file, and each entry's local header
// is checked before its data is handed out. Only what an extractor needs:
// names, kinds, the stored and deflate methods, sizes and CRC-32. Archives
// that span disks or need ZIP64 are refused.
#include <cstdint>

struct XpdZip {
    int16_t handle;
    uint32_t size;       // of the file
    uint32_t cd_offset;  // central directory
    uint32_t cd_size;
    uint16_t entries;
};

struct XpdZipEntry {
    char name[256];
    bool directory;  // a name with a trailing slash, or a directory's mode
    bool regular;    // a plain file (not a link or a device)
    bool encrypted;
    uint16_t method;  // 0 stored, 8 deflate
    uint32_t crc;
    uint32_t packed_size;
    uint32_t size;
    uint32_t local_offset;
};

struct XpdZipCursor {
    uint32_t pos;
    uint16_t index;
};

enum class XpdNext { entry, end, error };

// Finds the central directory. False, with problem set, when the file is
// not a readable single-disk ZIP archive.
bool xpd_zip_open(XpdZip& zip, int16_t handle, const char*& problem);
XpdZipCursor xpd_zip_first(const XpdZip& zip);
XpdNext xpd_zip_next(const XpdZip& zip, XpdZipCursor& cursor, XpdZipEntry& entry, const char*& problem);

// Reads count bytes at pos; false unless all of them came.
bool xpd_read_at(int16_t handle, uint32_t pos, void* buf, uint16_t count);
