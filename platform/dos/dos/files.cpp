// Handle files through INT 21h: open/create, read/write (near and far
// buffers), close, seek, attributes, delete, rename, handle duplication.
// Writes, closes and copies are noted for the commits of the ways out
// (written.h).
#include "platform/dos/cpu/machine.h"
#include "platform/dos/dos/written.h"
#include "platform/dos.h"

namespace {

// Turns file operations into INT 21h calls and keeps the record of written handles in step with
// them. Opening and creating clear a handle's flag, a successful write sets it in transfer,
// closing clears it, and duplicating passes it on to the copy. The commits before a child program
// starts and at the program's end go by these flags, so a new operation that writes or changes
// handles has to note it as well.
uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// Runs fn with DS:DX = path; the handle or 0 in AX, -1 on carry.
int16_t path_call(uint8_t fn, uint8_t al, const char* path, uint16_t cx, IntFrame* out = nullptr) {
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>((fn << 8) | al);
    r.dx = near_offset(path);
    r.cx = cx;
    dosrt::intr(0x21, r);
    // Copied before the carry test, so the registers reach the caller on failure too; the
    // attribute calls take CX from here.
    if (out != nullptr) *out = r;
    return dosrt::carry(r) ? int16_t{-1} : static_cast<int16_t>(r.ax);
}

constexpr uint16_t ATTR_READ_ONLY = 0x01;

// Shared by near and far buffers: DS:DX comes from buf, in place of the data segment that regs()
// put in DS. The result can be less than count, as at the end of a file or on a full disk.
uint16_t transfer(uint8_t fn, int16_t handle, FarPtr buf, uint16_t count) {
    IntFrame r = dosrt::regs();
    r.set_ah(fn);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.ds = buf.seg;
    r.dx = buf.off;
    dosrt::intr(0x21, r);
    if (dosrt::carry(r)) return FILE_IO_ERROR;
    // A write of zero bytes counts too: DOS then sets the file's size to the current position.
    if (fn == 0x40) dosrt::note_written(handle);
    return r.ax;
}

// A handle that open or create gave: a new file behind its number.
int16_t opened(int16_t handle) {
    if (handle >= 0) dosrt::note_fresh(handle);
    return handle;
}

FarPtr near_far(const void* p) { return far_ptr(dosrt::data_segment(), near_offset(p)); }

}  // namespace

int16_t file_open(const char* path, uint16_t flags, uint16_t mode) {
    if (path == nullptr) return -1;
    // The value is matched whole, not bit by bit, so any other combination is refused. Only the
    // create case looks at mode.
    switch (flags) {
    case FILE_READ_EXISTING:
        return opened(path_call(0x3D, 0x00, path, 0));
    case FILE_RDWR_EXISTING:
        return opened(path_call(0x3D, 0x02, path, 0));
    case FILE_WRITE_CREATE: {
        // Create truncates an existing file; a file made without the write
        // permission is made read-only.
        uint16_t attrib = (mode & 0x80) != 0 ? 0 : ATTR_READ_ONLY;
        return opened(path_call(0x3C, 0x00, path, attrib));
    }
    default:
        return -1;
    }
}

int16_t file_creat(const char* path, uint16_t attrib) {
    if (path == nullptr) return -1;
    return opened(path_call(0x3C, 0x00, path, attrib));
}

uint16_t file_read(int16_t handle, void* buf, uint16_t count) { return transfer(0x3F, handle, near_far(buf), count); }

uint16_t file_write(int16_t handle, const void* buf, uint16_t count) {
    return transfer(0x40, handle, near_far(buf), count);
}

uint16_t file_read_far(int16_t handle, FarPtr buf, uint16_t count) { return transfer(0x3F, handle, buf, count); }

uint16_t file_write_far(int16_t handle, FarPtr buf, uint16_t count) { return transfer(0x40, handle, buf, count); }

int16_t file_close(int16_t handle) {
    IntFrame r = dosrt::regs();
    r.bx = static_cast<uint16_t>(handle);
    dosrt::dos_call(0x3E, r);
    // The flag goes even when the close fails, so close_written does not try this handle again.
    dosrt::note_fresh(handle);
    return dosrt::carry(r) ? -1 : 0;
}

int32_t file_seek(int16_t handle, int32_t pos, int16_t whence) {
    // A negative pos is accepted only from the end, where it reaches back into the file.
    if ((whence != FILE_SEEK_SET && whence != FILE_SEEK_END) || (whence == FILE_SEEK_SET && pos < 0)) return -1;
    IntFrame r = dosrt::regs();
    r.ax = whence == FILE_SEEK_END ? 0x4202 : 0x4200;
    r.bx = static_cast<uint16_t>(handle);
    // The offset is split over CX:DX, so 12345h gives CX = 1 and DX = 2345h; the new position
    // comes back the same way in DX:AX.
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(pos) >> 16);
    r.dx = static_cast<uint16_t>(pos);
    dosrt::intr(0x21, r);
    if (dosrt::carry(r)) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(r.dx) << 16) | r.ax);
}

// Reading the attributes doubles as the test that path exists. Bit 10h marks a directory, whose
// read-only bit does not refuse write access.
int16_t file_access(const char* path, int16_t mode) {
    if (path == nullptr) return -1;
    IntFrame r;
    if (path_call(0x43, 0x00, path, 0, &r) < 0) return -1;
    // Asked for write access: a read-only file does not give it.
    if ((mode & 2) != 0 && (r.cx & ATTR_READ_ONLY) != 0 && (r.cx & 0x10) == 0) return -1;
    return 0;
}

int16_t file_unlink(const char* path) {
    if (path == nullptr) return -1;
    return path_call(0x41, 0x00, path, 0) < 0 ? -1 : 0;
}

int16_t file_rename(const char* old_path, const char* new_path) {
    if (old_path == nullptr || new_path == nullptr) return -1;
    IntFrame r = dosrt::regs();
    r.set_ah(0x56);
    r.dx = near_offset(old_path);
    r.di = near_offset(new_path);
    dosrt::intr(0x21, r);
    return dosrt::carry(r) ? -1 : 0;
}

int16_t file_chmod(const char* path, uint16_t mode) {
    if (path == nullptr) return -1;
    IntFrame r;
    if (path_call(0x43, 0x00, path, 0, &r) < 0) return -1;
    // The mask drops the directory and volume label bits, which cannot be set through this call:
    // 31h becomes 21h. The other attributes survive, and only the read-only bit follows mode.
    uint16_t attrib = r.cx & 0x27;  // read-only, hidden, system, archive
    if ((mode & 0x80) != 0)
        attrib = static_cast<uint16_t>(attrib & ~ATTR_READ_ONLY);
    else
        attrib = static_cast<uint16_t>(attrib | ATTR_READ_ONLY);
    return path_call(0x43, 0x01, path, attrib) < 0 ? -1 : 0;
}

int16_t dos_dup(int16_t handle) {
    IntFrame r = dosrt::regs();
    r.bx = static_cast<uint16_t>(handle);
    dosrt::dos_call(0x45, r);
    if (dosrt::carry(r)) return -1;
    const int16_t copy = static_cast<int16_t>(r.ax);
    // Both handles now share one open file, so unwritten directory data is pending on the copy
    // too.
    dosrt::note_copy(handle, copy);
    return copy;
}

int16_t dos_dup2(int16_t handle, int16_t target) {
    IntFrame r = dosrt::regs();
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(target);
    dosrt::dos_call(0x46, r);
    if (dosrt::carry(r)) return -1;
    // DOS closes target first if it was open, so its old flag is replaced by that of handle.
    dosrt::note_copy(handle, target);
    return 0;
}
