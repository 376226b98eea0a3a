#pragma once
// CRC-32 (the ZIP polynomial, zlib's crc32) of a file read through the DOS
// handle services.
#include <cstdint>

struct ToolFileSum {
    bool ok = false;  // the file could be opened and read to its end
    uint32_t size = 0;
    uint32_t crc = 0;
};

ToolFileSum tool_file_sum(const char* dos_path);
