// Drives and directories through INT 21h.
#include "platform/dos/cpu/machine.h"
#include "platform/dos.h"

namespace {

// Wraps the INT 21h calls for drives and directories: each call starts from a fresh register set
// and turns the registers DOS hands back into its result. Paths and buffers travel as near
// offsets, which works because dosrt::regs() points DS at the program's data segment.
uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

int16_t path_call(uint8_t fn, const char* path) {
    if (path == nullptr) return -1;
    IntFrame r = dosrt::regs();
    r.set_ah(fn);
    r.dx = near_offset(path);
    dosrt::intr(0x21, r);
    return dosrt::carry(r) ? -1 : 0;
}

}  // namespace

int16_t dos_getdisk() {
    IntFrame r = dosrt::regs();
    dosrt::dos_call(0x19, r);
    return r.al();
}

int16_t dos_setdisk(int16_t drive) {
    IntFrame r = dosrt::regs();
    r.dx = static_cast<uint16_t>(drive & 0xFF);
    dosrt::dos_call(0x0E, r);
    return r.al();
}

void dos_getdfree(uint8_t drive, DiskFree* df) {
    IntFrame r = dosrt::regs();
    r.dx = drive;
    dosrt::dos_call(0x36, r);
    // AX alone reports a bad drive; the other fields then stay as they were, so df_sclus must be
    // tested first.
    if (r.ax == DOS_NO_DRIVE) {
        df->df_sclus = DOS_NO_DRIVE;
        return;
    }
    df->df_sclus = r.ax;
    df->df_avail = r.bx;
    df->df_bsec = r.cx;
    df->df_total = r.dx;
}

int16_t dos_mkdir(const char* path) { return path_call(0x39, path); }

int16_t dos_rmdir(const char* path) { return path_call(0x3A, path); }

int16_t dos_chdir(const char* path) { return path_call(0x3B, path); }

// DOS counts drives from 1 for A here, with 0 for the current one, whereas dos_getdisk gives 0 for
// A.
int16_t dos_getcwd(int16_t drive, char* buf) {
    IntFrame r = dosrt::regs();
    r.dx = static_cast<uint16_t>(drive & 0xFF);
    r.si = near_offset(buf);
    dosrt::dos_call(0x47, r);
    if (dosrt::carry(r)) {
        buf[0] = '\0';
        return -1;
    }
    return 0;
}
