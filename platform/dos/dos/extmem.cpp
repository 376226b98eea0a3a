// Extended memory through the BIOS (INT 15h 87h/88h) and the XMS driver
// (INT 2Fh 4300h/4310h, then far calls to its entry).
#include "platform/dos/cpu/machine.h"
#include "platform/dos.h"

uint16_t bios_ext_size() {
    IntFrame r = dosrt::regs();
    r.ax = 0x8800;
    dosrt::intr(0x15, r);
    return dosrt::carry(r) ? 0 : r.ax;
}

uint8_t bios_ext_move(const void* gdt, uint16_t words) {
    IntFrame r = dosrt::regs();
    r.ax = 0x8700;
    r.cx = words;
    r.si = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(gdt));
    dosrt::intr(0x15, r);
    // A BIOS without the call sets carry and may leave AH alone.
    if (dosrt::carry(r) && r.ah() == 0) return 0x86;
    return r.ah();
}

int16_t xms_detect() {
    IntFrame r = dosrt::regs();
    r.ax = 0x4300;
    dosrt::intr(0x2F, r);
    return r.al() == 0x80 ? 1 : 0;
}

FarPtr xms_entry_point() {
    IntFrame r = dosrt::regs();
    r.ax = 0x4310;
    dosrt::intr(0x2F, r);
    return far_ptr(r.es, r.bx);
}

XmsRegs xms_call(FarPtr entry, uint8_t fn, uint16_t dx, uint16_t bx) {
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>(fn << 8);
    r.dx = dx;
    r.bx = bx;
    dosrt::far_call(entry, r);
    return XmsRegs{r.ax, r.bx, r.dx};
}
