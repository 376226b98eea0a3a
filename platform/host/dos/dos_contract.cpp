// The file, text stream, drive and directory functions of platform/dos.h:
// each acts on the machine's active Dos, and fails when there is none.
#include <cstdint>
#include <vector>

#include "platform/host/machine/machine.h"
#include "platform/host/memory/physical_memory.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/dos/dos_machine.h"

namespace {

// Every call starts here: DOS's break check, and the frontend's look at
// the screen (a frame drawn before a long copy shows while it runs).
pc::Dos* dos() {
    if (pc::Machine* m = pc::Machine::current()) m->dos_call();
    return pc::Dos::active();
}

// The machine's bytes behind a far buffer that wraps neither at the end of
// its segment nor at 1 MB, so the host file is read into or written from
// them directly; null for any other buffer (or without a machine), which
// goes through far_read / far_write and their wrap-arounds instead.
uint8_t* contiguous_far(FarPtr p, uint16_t count) {
    pc::Machine* m = pc::Machine::current();
    if (m == nullptr || uint32_t{p.off} + count > 0x10000) return nullptr;
    const uint32_t linear = (uint32_t{p.seg} << 4) + p.off;
    if (linear + count > pc::PhysicalMemory::kOneMegabyte) return nullptr;
    return m->memory().low() + linear;
}

}  // namespace

int16_t file_open(const char* path, uint16_t flags, uint16_t mode) {
    return dos() ? dos()->file_open(path, flags, mode) : -1;
}
int16_t file_creat(const char* path, uint16_t attrib) { return dos() ? dos()->file_creat(path, attrib) : -1; }
uint16_t file_read(int16_t handle, void* buf, uint16_t count) {
    return dos() ? dos()->file_read(handle, buf, count) : FILE_IO_ERROR;
}
uint16_t file_write(int16_t handle, const void* buf, uint16_t count) {
    return dos() ? dos()->file_write(handle, buf, count) : FILE_IO_ERROR;
}

uint16_t file_read_far(int16_t handle, FarPtr buf, uint16_t count) {
    if (!dos()) return FILE_IO_ERROR;
    if (uint8_t* direct = contiguous_far(buf, count)) return dos()->file_read(handle, direct, count);
    std::vector<uint8_t> bytes(count);
    const uint16_t got = dos()->file_read(handle, bytes.data(), count);
    if (got != FILE_IO_ERROR && got > 0) far_write(buf, bytes.data(), got);
    return got;
}

uint16_t file_write_far(int16_t handle, FarPtr buf, uint16_t count) {
    if (!dos()) return FILE_IO_ERROR;
    if (const uint8_t* direct = contiguous_far(buf, count)) return dos()->file_write(handle, direct, count);
    std::vector<uint8_t> bytes(count);
    if (count > 0) far_read(bytes.data(), buf, count);
    return dos()->file_write(handle, bytes.data(), count);
}

int16_t file_close(int16_t handle) { return dos() ? dos()->file_close(handle) : -1; }
int32_t file_seek(int16_t handle, int32_t pos, int16_t whence) {
    return dos() ? dos()->file_seek(handle, pos, whence) : -1;
}
int16_t file_access(const char* path, int16_t mode) { return dos() ? dos()->file_access(path, mode) : -1; }
int16_t file_unlink(const char* path) { return dos() ? dos()->file_unlink(path) : -1; }
int16_t file_rename(const char* old_path, const char* new_path) {
    return dos() ? dos()->file_rename(old_path, new_path) : -1;
}
int16_t file_chmod(const char* path, uint16_t mode) { return dos() ? dos()->file_chmod(path, mode) : -1; }
int16_t dos_dup(int16_t handle) { return dos() ? dos()->dup(handle) : -1; }
int16_t dos_dup2(int16_t handle, int16_t target) { return dos() ? dos()->dup2(handle, target) : -1; }

TextStream* text_open(const char* path, const char* mode) { return dos() ? dos()->text_open(path, mode) : nullptr; }
char* text_gets(char* buf, int16_t n, TextStream* stream) { return dos() ? dos()->text_gets(buf, n, stream) : nullptr; }
int16_t text_eof(TextStream* stream) { return dos() ? dos()->text_eof(stream) : 0; }
int16_t text_puts(const char* str, TextStream* stream) { return dos() ? dos()->text_puts(str, stream) : -1; }
int16_t text_close(TextStream* stream) { return dos() ? dos()->text_close(stream) : -1; }

int16_t dos_getdisk() { return dos() ? dos()->getdisk() : 0; }
int16_t dos_setdisk(int16_t drive) { return dos() ? dos()->setdisk(drive) : 0; }
void dos_getdfree(uint8_t drive, DiskFree* df) {
    if (dos()) {
        dos()->getdfree(drive, df);
    } else if (df) {
        *df = DiskFree{0, 0, 0, 0xFFFF};
    }
}
int16_t dos_mkdir(const char* path) { return dos() ? dos()->mkdir(path) : -1; }
int16_t dos_rmdir(const char* path) { return dos() ? dos()->rmdir(path) : -1; }
int16_t dos_chdir(const char* path) { return dos() ? dos()->chdir(path) : -1; }
int16_t dos_getcwd(int16_t drive, char* buf) { return dos() ? dos()->getcwd(drive, buf) : -1; }
