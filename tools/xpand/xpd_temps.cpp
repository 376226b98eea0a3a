#include "tools/xpand/xpd_temps.h"

#include <cstring>

#include "platform/common/dos/dos_dirs.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "tools/xpand/xpd_names.h"
#include "tools/xpand/xpd_output.h"

namespace {

// The record: this signature, the count of numbers (16 bits, low byte
// first) and the numbers, two bytes each.
constexpr char SIGNATURE[8] = {'X', 'P', 'D', 'T', 'E', 'M', 'P', 0x1A};
constexpr uint16_t HEAD_SIZE = 10;
constexpr uint16_t PIECE_PARAGRAPHS = 0x800;  // 32 KB of the numbers per write

// Both machines keep a 16-bit number low byte first, as the record does.
bool write_record_bytes(int16_t handle, uint16_t segment, uint16_t count) {
    if (file_write(handle, SIGNATURE, sizeof SIGNATURE) != sizeof SIGNATURE || file_write(handle, &count, 2) != 2)
        return false;
    for (uint32_t left = static_cast<uint32_t>(count) * 2; left != 0; segment += PIECE_PARAGRAPHS) {
        uint16_t n = static_cast<uint16_t>(left < PIECE_PARAGRAPHS * 16u ? left : PIECE_PARAGRAPHS * 16u);
        if (file_write_far(handle, far_ptr(segment, 0), n) != n) return false;
        left -= n;
    }
    return true;
}

// The record open in handle read, and the temporaries it names in dir
// deleted (a read-only file is none of them: a temporary is made
// writable). False when it is no whole record.
bool delete_named(int16_t handle, const char* dir, ToolPath& temp) {
    struct {
        char signature[sizeof SIGNATURE];
        uint16_t count;
    } head;
    static_assert(sizeof head == HEAD_SIZE);
    if (file_read(handle, &head, HEAD_SIZE) != HEAD_SIZE ||
        std::memcmp(head.signature, SIGNATURE, sizeof SIGNATURE) != 0)
        return false;
    for (uint16_t k = 0; k < head.count; ++k) {
        uint16_t number;
        if (file_read(handle, &number, 2) != 2) return false;
        if (number == XPD_NO_TEMP) continue;
        char name[13];
        xpd_temp_name(number, name);
        tool_path_join(temp, dir, name);
        if (xpd_found_at(temp.text) == XpdFound::file) file_unlink(temp.text);
    }
    return true;
}

// What a run cut short left in dir.
void remove_in(const char* dir, ToolPath& record, ToolPath& temp) {
    tool_path_join(record, dir, XPD_RECORD_NAME);
    if (record.overflow) return;
    XpdFound found = xpd_found_at(record.text);
    if (found != XpdFound::file && found != XpdFound::read_only) return;
    int16_t handle = file_open(record.text, FILE_READ_EXISTING);
    if (handle < 0) return;
    bool sound = delete_named(handle, dir, temp);
    file_close(handle);
    // A record cut short while it was written still has its mark, and no
    // temporary was made yet; a file of that name without the mark and the
    // record's form is someone else's.
    if (sound || found == XpdFound::read_only) xpd_delete_record(record.text);
}

}  // namespace

void xpd_temp_dir(const char* dest, ToolPath& out, ToolPath& record, ToolPath& temp) {
    tool_path_set(out, "");
    bool root = false;
    size_t n = dos_next_level(dest, 0, root);
    if (!root) remove_in("", record, temp);  // a relative dest starts in the current directory
    for (ToolPath level; n != 0; n = dos_next_level(dest, n, root)) {
        tool_path_set_n(level, dest, n);
        if (level.overflow || (!root && file_access(level.text, 0) != 0)) return;
        remove_in(level.text, record, temp);
        out = level;
    }
}

void xpd_temp_name(uint16_t n, char (&name)[13]) {
    const char pattern[13] = "XPD00000.TMP";
    for (int i = 0; i < 13; ++i) name[i] = pattern[i];
    for (int i = 7; i >= 3; --i, n = static_cast<uint16_t>(n / 10)) name[i] = static_cast<char>('0' + n % 10);
}

bool xpd_write_record(const char* path, uint16_t segment, uint16_t count) {
    int16_t handle = file_open(path, FILE_WRITE_CREATE, XPD_RECORD_MODE);
    if (handle < 0) return false;
    bool written = write_record_bytes(handle, segment, count);
    if (file_close(handle) == 0 && written) return true;
    xpd_delete_record(path);
    return false;
}

bool xpd_delete_record(const char* path) { return file_chmod(path, FILE_MODE_RW) == 0 && file_unlink(path) == 0; }
