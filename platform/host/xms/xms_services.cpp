// The extended-memory and XMS calls of dos.h. The BIOS ones go through the
// vector table (INT 15h), so a handler a program installed answers them; the
// XMS driver is reached the way a program reaches it, by a far call to the
// entry that INT 2Fh gave.
#include "platform/host/bios/bios_data_area.h"
#include "platform/host/cpu/handler_registry.h"
#include "platform/host/xms/xms_driver.h"
#include "platform/dos.h"
#include "platform/host/xms/multiplex.h"

namespace pc::multiplex {

IntVector dos_int2f_handler(IntFrame&) { return INT_IRET; }

IntVector xms_int2f_hook(IntFrame& regs) {
    if (regs.ax == 0x4300) {
        regs.set_al(0x80);
        return INT_IRET;
    }
    if (regs.ax == 0x4310) {
        const IntVector entry = XmsDriver::entry();
        regs.es = entry.seg;
        regs.bx = entry.off;
        return INT_IRET;
    }
    return system_vector_of(dos_int2f_handler);
}

}  // namespace pc::multiplex

namespace {

// Where bios_ext_move puts the caller's descriptor table for the BIOS: a
// few bytes of the DOS communication area at 0050:0010 that nothing else of
// the machine uses.
constexpr uint16_t kGdtSegment = 0x0050;
constexpr uint16_t kGdtOffset = 0x0010;
constexpr uint16_t kGdtBytes = 48;

}  // namespace

uint16_t bios_ext_size() {
    IntFrame regs{};
    regs.ax = 0x8800;
    int_call(0x15, regs);
    return regs.ax;
}

uint8_t bios_ext_move(const void* gdt, uint16_t words) {
    far_write(far_ptr(kGdtSegment, kGdtOffset), gdt, kGdtBytes);
    IntFrame regs{};
    regs.ax = 0x8700;
    regs.cx = words;
    regs.es = kGdtSegment;
    regs.si = kGdtOffset;
    int_call(0x15, regs);
    return regs.ah();
}

int16_t xms_detect() {
    IntFrame regs{};
    regs.ax = 0x4300;
    int_call(0x2F, regs);
    return regs.al() == 0x80 ? 1 : 0;
}

FarPtr xms_entry_point() {
    IntFrame regs{};
    regs.ax = 0x4310;
    int_call(0x2F, regs);
    return far_ptr(regs.es, regs.bx);
}

XmsRegs xms_call(FarPtr entry, uint8_t fn, uint16_t dx, uint16_t bx) {
    IntFrame regs{};
    regs.ax = static_cast<uint16_t>(fn << 8);
    regs.bx = bx;
    regs.dx = dx;
    if (!pc::handler_at(entry)) {
        // A far call to where no driver lives: report "not implemented"
        // rather than pretend success.
        return XmsRegs{0, static_cast<uint16_t>((bx & 0xFF00) | 0x80), dx};
    }
    pc::dispatch_far(entry, regs);
    return XmsRegs{regs.ax, regs.bx, regs.dx};
}
