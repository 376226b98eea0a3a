/*
 * Takes over the INT 2Fh driver check so that the program gets fake_xms_driver as its XMS entry,
 * then forwards driver calls and lets the test edit the answers. Both handlers reach their object
 * through active, so one FakeXms can be installed at a time.
 */
#include "fake_xms.h"

namespace hx_test {

namespace {
FakeXms* active = nullptr;
}

IntVector fake_xms_driver(IntFrame& regs) {
    FakeXms& fake = *active;
    ++fake.calls;
    const uint8_t fn = regs.ah();
    XmsRegs out{0, 0x0080, 0};
    if (fn == 0x08) fake.bx_at_query_free = regs.bx;
    // The bound keeps larger function numbers out of the 16-entry array. A refused function skips
    // its edit too.
    if (fn < 16 && fake.refuses[fn]) {
        regs.ax = 0;
        regs.set_bl(0xA2);
        return INT_IRET;
    }
    if (fake.real_present_) {
        out = xms_call(fake.real_entry_, fn, regs.dx, regs.bx);
    }
    const FakeXms::Edit* edit = nullptr;
    switch (fn) {
    case 0x08:
        edit = &fake.query_free;
        break;
    case 0x0C:
        edit = &fake.lock;
        break;
    default:
        break;
    }
    if (edit != nullptr && *edit) (*edit)(out);
    regs.ax = out.ax;
    regs.bx = out.bx;
    regs.dx = out.dx;
    return INT_IRET;
}

IntVector fake_xms_multiplex(IntFrame& regs) {
    if (regs.ax == 0x4300) {
        regs.set_al(0x80);
        return INT_IRET;
    }
    if (regs.ax == 0x4310) {
        IntVector entry = int_vector_of(fake_xms_driver);
        regs.es = entry.seg;
        regs.bx = entry.off;
        return INT_IRET;
    }
    return active->previous_2f_;
}

void FakeXms::install() {
    // The real entry has to be looked up before the vector changes: afterwards the lookup would
    // find the fake, which would then forward calls to itself.
    real_present_ = xms_detect() != 0;
    if (real_present_) real_entry_ = xms_entry_point();
    previous_2f_ = dos_getvect(0x2F);
    active = this;
    dos_setvect(0x2F, int_vector_of(fake_xms_multiplex));
}

void FakeXms::remove() {
    dos_setvect(0x2F, previous_2f_);
    active = nullptr;
}

FarPtr FakeXms::entry() const { return int_vector_of(fake_xms_driver); }

}  // namespace hx_test
