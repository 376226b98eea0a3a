/*
 * Finds a record by its fixed-size tail at the end of a buffer, checks the body before it against
 * its checksum, then parses that body into pointer tables without copying any text. Callers run
 * inst_record_at_end first and hand its body and length to the parser for that kind. Failures come
 * back as sentence ends, success as null.
 */
#include "install/inst_manifest.h"

namespace {

constexpr const char* DAMAGED = INST_DAMAGED_MANIFEST;

uint32_t long_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The n texts from at on into out, which must end exactly at end. The
// body's last byte is a NUL (checked first), so no text runs past it.
bool take_texts(const char* at, const char* end, const char** out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Fewer than n texts: a text may start only before end, though it may be empty.
        if (at >= end) return false;
        out[i] = at;
        while (*at != '\0') ++at;
        ++at;
    }
    return at == end;
}

}  // namespace

uint32_t inst_crc32(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const char* inst_record_at_end(const char* bytes, size_t size, uint8_t kind, const char*& body, uint16_t& length) {
    if (size < INST_RECORD_TAIL) return "holds no package manifest.";
    const auto* tail = reinterpret_cast<const uint8_t*>(bytes + size - INST_RECORD_TAIL);
    for (size_t i = 0; i < INST_RECORD_MARK_LENGTH; ++i)
        if (tail[INST_RECORD_MARK_AT + i] != static_cast<uint8_t>(INST_RECORD_MARK[i]))
            return "holds no package manifest.";
    if (tail[INST_RECORD_VERSION_AT] != INST_RECORD_VERSION)
        return "holds a manifest of another version than this program reads.";
    if (tail[INST_RECORD_KIND_AT] != kind) return "holds another program's manifest.";
    // Low byte first: 0x34, 0x12 gives 0x1234.
    const uint16_t n = static_cast<uint16_t>(tail[INST_RECORD_LENGTH_AT] | tail[INST_RECORD_LENGTH_AT + 1] << 8);
    // The subtraction cannot wrap, as size was checked against the tail above.
    if (n > size - INST_RECORD_TAIL) return "holds a manifest longer than this program reads.";
    const char* start = bytes + size - INST_RECORD_TAIL - n;
    if (inst_crc32(start, n) != long_at(tail + INST_RECORD_CRC_AT))
        return "holds a damaged manifest: its checksum does not match.";
    body = start;
    length = n;
    return nullptr;
}

const char* inst_parse_manifest(const char* body, uint16_t length, InstManifestTables& tables, InstManifest& manifest) {
    // The head: free KB, the counts of directories, files and disks, each
    // disk's count of archives.
    const auto* head = reinterpret_cast<const uint8_t*>(body);
    // The length test comes first, so that an empty body is not indexed at length - 1.
    if (length <= INST_MANIFEST_HEAD || body[length - 1] != '\0') return DAMAGED;
    const uint16_t dirs = head[2], files = head[3], disks = head[4];
    if (disks == 0 || disks > INST_MAX_DISKS || INST_MANIFEST_HEAD + disks >= length) return DAMAGED;
    size_t archives = 0;
    for (uint16_t d = 0; d < disks; ++d) archives += head[INST_MANIFEST_HEAD + d];
    const size_t texts = inst_manifest_texts(dirs, files, disks, archives);
    const char** t = tables.texts;
    // The bound on texts must come before take_texts, which writes that many pointers into the
    // table.
    if (texts > INST_MAX_TEXTS || !take_texts(body + INST_MANIFEST_HEAD + disks, body + length, t, texts))
        return DAMAGED;

    // The directories end with the target itself.
    const char* const* rows = t + INST_MANIFEST_HEAD_TEXTS;
    if (dirs == 0 || rows[dirs - 1][0] != '\0') return DAMAGED;
    const char* const* file = rows + dirs;
    // Filled only once every check has passed. The last value starts steps at the file count; the
    // loop below adds each disk's archives.
    manifest = {t[0], t[1], t[2],          t[3],         t[4],  t[5], static_cast<uint16_t>(head[0] | head[1] << 8),
                rows, dirs, {file, files}, tables.disks, disks, files};
    // With 2 directories and 3 files, file is rows + 2 and next is rows + 8.
    const char* const* next = file + 2 * files;
    for (uint16_t d = 0; d < disks; ++d) {
        InstDisk& disk = tables.disks[d];
        disk.archives = next;
        disk.count = head[INST_MANIFEST_HEAD + d];
        manifest.steps = static_cast<uint16_t>(manifest.steps + disk.count);
        next += 2 * disk.count;
        // Each later disk has two more texts after its archive rows, so with 2 archives next moves
        // on by 6, for disk 1 by 4.
        disk.probe = d == 0 ? nullptr : *next++;
        disk.prompt = d == 0 ? nullptr : *next++;
    }
    return nullptr;
}

const char* inst_parse_check_manifest(const char* body, uint16_t length, InstCheckManifest& manifest) {
    const char* t[3];
    // Exactly three texts must fill the body; a fourth makes it damaged.
    if (length == 0 || body[length - 1] != '\0' || !take_texts(body, body + length, t, 3)) return DAMAGED;
    manifest = {t[0], t[1], t[2]};
    return nullptr;
}
