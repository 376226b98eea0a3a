// interrupts.h on the real machine: handlers enter through the slots of
// int_entry.S, calls go out through dosrt_call.
#include "platform/interrupts.h"

#include "platform/dos/cpu/machine.h"
#include "platform/far.h"

extern "C" {
// The slot table of int_entry.S: one 8-byte entry per handler.
extern const char dosrt_int_slots[];
uint32_t dosrt_int_dispatch(IntFrame* frame, uint32_t slot);
}

namespace {

constexpr uint16_t SLOT_COUNT = 16;
constexpr uint16_t SLOT_SIZE = 8;

IntHandler slot_handlers[SLOT_COUNT];

uint32_t as_target(FarPtr p) { return (static_cast<uint32_t>(p.seg) << 16) | p.off; }

}  // namespace

uint32_t dosrt_int_dispatch(IntFrame* frame, uint32_t slot) {
    IntHandler handler = slot < SLOT_COUNT ? slot_handlers[slot] : nullptr;
    // An empty slot cannot be entered (its vector was never given out),
    // but answering is the harmless course.
    if (handler == nullptr) return 0;
    return as_target(handler(*frame));
}

IntVector int_vector_of(IntHandler handler) {
    uint16_t slot = 0;
    while (slot < SLOT_COUNT && slot_handlers[slot] != nullptr && slot_handlers[slot] != handler) ++slot;
    if (slot == SLOT_COUNT) return INT_IRET;  // more handlers than slots: none has a vector
    slot_handlers[slot] = handler;
    uint16_t offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dosrt_int_slots) + slot * SLOT_SIZE);
    return far_ptr(dosrt::code_segment(), offset);
}

void int_call(uint8_t n, IntFrame& regs) { dosrt::intr(n, regs); }

uint16_t int_disable() {
    uint32_t flags;
    asm volatile("pushfl\n\tcli\n\tpopl %0" : "=r"(flags) : : "memory");
    return static_cast<uint16_t>(flags);
}

void int_restore(uint16_t previous_flags) {
    if ((previous_flags & INT_FLAG_IF) != 0)
        asm volatile("sti" : : : "memory");
    else
        asm volatile("cli" : : : "memory");
}

namespace dosrt {

uint16_t data_segment() {
    uint16_t seg;
    asm("movw %%ds, %0" : "=r"(seg));
    return seg;
}

uint16_t code_segment() {
    uint16_t seg;
    asm("movw %%cs, %0" : "=r"(seg));
    return seg;
}

uint16_t psp_segment() { return dosrt_psp; }

IntFrame regs() {
    IntFrame r{};
    r.ds = r.es = data_segment();
    return r;
}

void intr(uint8_t n, IntFrame& r) {
    FarPtr vector = far_ptr(peek16(0, static_cast<uint16_t>(n * 4u + 2u)), peek16(0, static_cast<uint16_t>(n * 4u)));
    dosrt_call(&r, as_target(vector), 1);
}

void far_call(FarPtr target, IntFrame& r) { dosrt_call(&r, as_target(target), 0); }

}  // namespace dosrt
