/*
 * Computes a file's size and CRC-32 in one pass over 32 KB blocks, carrying the running CRC from
 * block to block.
 */
#include "common/tool_crc.h"

#include <zlib.h>

#include <vector>

#include "platform/dos.h"

ToolFileSum tool_file_sum(const char* dos_path) {
    ToolFileSum sum;
    int16_t h = file_open(dos_path, FILE_READ_EXISTING);
    if (h < 0) return sum;
    std::vector<unsigned char> buf(32768);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        uint16_t n = file_read(h, buf.data(), static_cast<uint16_t>(buf.size()));
        if (n == FILE_IO_ERROR) {
            // ok stays false and crc 0 here, but size already counts the earlier blocks.
            file_close(h);
            return sum;
        }
        if (n == 0) break;
        crc = crc32(crc, buf.data(), n);
        sum.size += n;
    }
    file_close(h);
    sum.ok = true;
    sum.crc = static_cast<uint32_t>(crc);
    return sum;
}
