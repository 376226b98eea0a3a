/*
 * Keeps waiting keys in a ring inside the BIOS data area and serves INT 16h from it. push moves
 * only the tail and pop only the head; both step through advance, which reads the ring bounds from
 * the same memory. reset must run first, as it writes those bounds.
 */
#include "platform/host/bios/keyboard_bios.h"

#include "platform/host/bios/bios_data_area.h"
#include "platform/host/machine/machine.h"

namespace pc::keyboard {

namespace {

// With the bounds set by reset, 3Ch + 2 reaches the end 3Eh and wraps to 1Eh. The end itself is
// never a slot.
uint16_t advance(const Machine& m, uint16_t offset) {
    const uint16_t start = m.bda16(bda::kKbdRingStart);
    const uint16_t end = m.bda16(bda::kKbdRingEnd);
    const uint16_t next = static_cast<uint16_t>(offset + 2);
    return next >= end ? start : next;
}

uint16_t word_at(const Machine& m, uint16_t offset) { return m.bda16(offset); }

}  // namespace

void reset(Machine& m) {
    m.set_bda16(bda::kKbdRingStart, bda::kKbdBuffer);
    m.set_bda16(bda::kKbdRingEnd, bda::kKbdBufferEnd);
    m.set_bda16(bda::kKbdHead, bda::kKbdBuffer);
    m.set_bda16(bda::kKbdTail, bda::kKbdBuffer);
}

bool push(Machine& m, uint16_t word) {
    const uint16_t tail = m.bda16(bda::kKbdTail);
    const uint16_t next = advance(m, tail);
    // A tail that caught up with the head would look like an empty ring, so the last free slot is
    // refused and the waiting keys are kept.
    if (next == m.bda16(bda::kKbdHead)) return false;
    m.set_bda16(tail, word);
    m.set_bda16(bda::kKbdTail, next);
    return true;
}

bool peek(const Machine& m, uint16_t& word) {
    const uint16_t head = m.bda16(bda::kKbdHead);
    if (head == m.bda16(bda::kKbdTail)) return false;
    word = word_at(m, head);
    return true;
}

bool pop(Machine& m, uint16_t& word) {
    if (!peek(m, word)) return false;
    m.set_bda16(bda::kKbdHead, advance(m, m.bda16(bda::kKbdHead)));
    return true;
}

IntVector int16_handler(IntFrame& regs) {
    Machine& m = machine();
    const uint8_t fn = regs.ah();
    switch (fn) {
    case 0x00:
    case 0x10: {
        // The wait ends only when a key word is in the ring, so poll_frontend has to give keys a
        // chance to arrive.
        uint16_t word = 0;
        while (!pop(m, word)) m.poll_frontend(true);
        // Extended keys lose their E0h character here: 48E0h becomes 4800h. A word with scan code
        // 0, 00E0h, is the character E0h itself and stays. Function 10h returns both unchanged.
        if (fn == 0x00 && (word & 0xFF) == 0xE0 && (word >> 8) != 0) word &= 0xFF00;
        regs.ax = word;
        break;
    }
    case 0x01:
    case 0x11: {
        uint16_t word = 0;
        // Only peeks, so the key stays for a later 00h or 10h. When none is waiting, AX is left
        // alone and the zero flag alone tells the caller.
        if (peek(m, word)) {
            if (fn == 0x01 && (word & 0xFF) == 0xE0 && (word >> 8) != 0) word &= 0xFF00;
            regs.ax = word;
            regs.flags = static_cast<uint16_t>(regs.flags & ~kZeroFlag);
        } else {
            regs.flags = static_cast<uint16_t>(regs.flags | kZeroFlag);
        }
        break;
    }
    case 0x02:
        regs.set_al(0);
        break;
    default:
        break;
    }
    return INT_IRET;
}

}  // namespace pc::keyboard
