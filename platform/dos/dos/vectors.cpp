// Interrupt vectors through DOS (INT 21h 25h/35h), with the record of the
// vectors the program changed, so that no way out leaves one installed.
#include "platform/dos/cpu/machine.h"
#include "platform/dos/dos/exit_cleanup.h"
#include "platform/dos.h"

namespace {

struct Changed {
    uint8_t number;
    bool in_use;
    IntVector original;
};

constexpr int RECORD_SIZE = 16;
Changed changed[RECORD_SIZE];

Changed* record_of(uint8_t n) {
    for (Changed& c : changed)
        if (c.in_use && c.number == n) return &c;
    return nullptr;
}

void set_raw(uint8_t n, IntVector v) {
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>(0x2500 | n);
    r.ds = v.seg;
    r.dx = v.off;
    dosrt::intr(0x21, r);
}

}  // namespace

IntVector dos_getvect(uint8_t n) {
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>(0x3500 | n);
    dosrt::intr(0x21, r);
    return far_ptr(r.es, r.bx);
}

void dos_setvect(uint8_t n, IntVector handler) {
    Changed* c = record_of(n);
    if (c == nullptr) {
        for (Changed& slot : changed) {
            if (!slot.in_use) {
                slot = Changed{n, true, dos_getvect(n)};
                c = &slot;
                break;
            }
        }
    }
    set_raw(n, handler);
    // Back to the vector it had at first: nothing left to undo.
    if (c != nullptr && far_equal(c->original, handler)) c->in_use = false;
}

namespace dosrt {

void restore_vectors() {
    for (Changed& c : changed) {
        if (!c.in_use) continue;
        set_raw(c.number, c.original);
        c.in_use = false;
    }
}

}  // namespace dosrt
