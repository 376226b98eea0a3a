// INTTEST.COM: proves the interrupt entries on a real machine. A handler on
// INT 15h answers function 88h itself and passes every other call on to
// the previous vector (the BIOS). One line per check on standard output;
// the exit code is the number of failed checks.
//
//   INTTEST         all checks, the vector put back at the end
//   INTTEST LEAVE   installs the handler and ends without putting it back
//                   (the way out must put it back)
//   INTTEST CHECK   one check: INT 15h 88h is not answered by the handler
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/interrupts.h"

namespace {

constexpr uint8_t INT_BIOS = 0x15;
constexpr uint16_t HOOK_SIZE = 0x1234;  // what the handler answers to 88h
constexpr uint8_t FN_EXT_SIZE = 0x88;
constexpr uint8_t FN_CONFIG = 0xC0;

IntVector previous = {0, 0};
IntFrame seen{};       // the frame of the last 88h call, as the handler saw it
uint16_t seen_ss = 0;  // the stack segment the handler ran on
uint16_t calls = 0;

IntVector hook(IntFrame& regs) {
    ++calls;
    if (regs.ah() != FN_EXT_SIZE) return previous;
    seen = regs;
    asm volatile("movw %%ss, %0" : "=r"(seen_ss));
    regs.ax = HOOK_SIZE;
    regs.bx = static_cast<uint16_t>(regs.bx + 1);
    regs.si = static_cast<uint16_t>(~regs.si);
    regs.flags = static_cast<uint16_t>(regs.flags & ~INT_FLAG_CARRY);
    return INT_IRET;
}

int16_t failures = 0;

void hex(char* out, uint16_t v) {
    const char* digits = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i) {
        out[i] = digits[v & 15];
        v = static_cast<uint16_t>(v >> 4);
    }
    out[4] = '\0';
}

void report(bool ok, const char* what, uint16_t value) {
    char line[100] = "inttest: ";
    std::strcat(line, ok ? "ok   " : "FAIL ");
    std::strcat(line, what);
    std::strcat(line, " (");
    char h[5];
    hex(h, value);
    std::strcat(line, h);
    std::strcat(line, ")");
    out_puts(line);
    if (!ok) ++failures;
}

uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
uint16_t data_segment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

// INT 15h AX=8800h by a real INT instruction, with SS:SP on a stack in
// another segment; the handler must run on a stack of its own. The
// handler changes BX and SI, so every register the compiler keeps is
// saved around the call.
uint16_t ext_size_from_foreign_stack(uint16_t stack_seg) {
    uint32_t ax = 0x8800;
    asm volatile(
        "movw %%ss, %%cx\n\t"
        "movl %%esp, %%edx\n\t"
        "cli\n\t"
        "movw %w1, %%ss\n\t"
        "movl $0x3FE, %%esp\n\t"
        "sti\n\t"
        "pushl %%ecx\n\t"
        "pushl %%edx\n\t"
        "pushl %%ebx\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl %%ebp\n\t"
        "int $0x15\n\t"
        "popl %%ebp\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebx\n\t"
        "popl %%edx\n\t"
        "popl %%ecx\n\t"
        "cli\n\t"
        "movw %%cx, %%ss\n\t"
        "movl %%edx, %%esp\n\t"
        "sti"
        : "+a"(ax)
        : "r"(stack_seg)
        : "ecx", "edx", "memory", "cc");
    return static_cast<uint16_t>(ax);
}

// The descriptor table of INT 15h 87h: source at 10h, destination at 18h.
void put_descriptor(uint8_t* d, uint32_t linear) {
    d[0] = 0xFF;
    d[1] = 0xFF;  // limit
    d[2] = static_cast<uint8_t>(linear);
    d[3] = static_cast<uint8_t>(linear >> 8);
    d[4] = static_cast<uint8_t>(linear >> 16);
    d[5] = 0x93;  // present, writable data
}

void run_all() {
    previous = dos_getvect(INT_BIOS);
    IntVector mine = int_vector_of(hook);
    dos_setvect(INT_BIOS, mine);
    IntVector now = dos_getvect(INT_BIOS);
    report(far_equal(now, mine), "vector set and read back", now.off);
    report(far_equal(int_vector_of(hook), mine), "same handler, same vector", mine.off);

    // 88h through the contract: answered by the handler.
    uint16_t size = bios_ext_size();
    report(size == HOOK_SIZE, "bios_ext_size answered by the handler", size);

    // The frame: every register in, and the changes back out.
    IntFrame r{};
    r.ax = 0x88AA;
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.si = 0x4444;
    r.di = 0x5555;
    r.bp = 0x6666;
    r.ds = data_segment();
    r.es = 0x7777;
    r.flags = INT_FLAG_CARRY;
    int_call(INT_BIOS, r);
    bool frame_in = seen.ax == 0x88AA && seen.bx == 0x1111 && seen.cx == 0x2222 && seen.dx == 0x3333 &&
                    seen.si == 0x4444 && seen.di == 0x5555 && seen.bp == 0x6666 && seen.ds == data_segment() &&
                    seen.es == 0x7777;
    report(frame_in, "handler sees ax bx cx dx si di bp ds es", seen.es);
    bool frame_out = r.ax == HOOK_SIZE && r.bx == 0x1112 && r.cx == 0x2222 && r.si == static_cast<uint16_t>(~0x4444) &&
                     r.di == 0x5555 && r.bp == 0x6666 && r.es == 0x7777 && (r.flags & INT_FLAG_CARRY) == 0;
    report(frame_out, "caller sees the handler's changes", r.bx);

    // A real INT instruction on a stack in another segment.
    uint16_t stack_seg = dos_allocmem(64);
    if (stack_seg == 0) {
        report(false, "DOS memory block for a foreign stack", 0);
    } else {
        seen_ss = 0;
        uint16_t answer = ext_size_from_foreign_stack(stack_seg);
        report(answer == HOOK_SIZE, "INT 15h from a foreign stack answered", answer);
        report(seen_ss == data_segment(), "handler ran on the program's own segment", seen_ss);
        dos_freemem(stack_seg);
    }

    // Chained: C0h (system configuration) is the BIOS's.
    uint16_t before = calls;
    IntFrame c{};
    c.ax = static_cast<uint16_t>(FN_CONFIG << 8);
    c.flags = INT_FLAG_CARRY;
    int_call(INT_BIOS, c);
    bool config_ok = (c.flags & INT_FLAG_CARRY) == 0 && c.ah() == 0 && peek16(c.es, c.bx) >= 8;
    report(calls == before + 1, "C0h passed through the handler", calls);
    report(config_ok, "C0h answered by the BIOS behind it", c.es);

    // Chained: 87h copies words between two physical addresses with ES:SI
    // and CX as the caller set them.
    static char from[16] = "chained move ok";
    static char to[16] = {};
    static uint8_t gdt[48] = {};
    uint32_t base = static_cast<uint32_t>(data_segment()) << 4;
    put_descriptor(gdt + 0x10, base + near_offset(from));
    put_descriptor(gdt + 0x18, base + near_offset(to));
    uint8_t status = bios_ext_move(gdt, 8);
    report(status == 0 && std::memcmp(from, to, 16) == 0, "87h block move by the BIOS behind it", status);

    dos_setvect(INT_BIOS, previous);
    now = dos_getvect(INT_BIOS);
    report(far_equal(now, previous), "vector put back", now.off);
    size = bios_ext_size();
    report(size != HOOK_SIZE, "88h answered by the BIOS again", size);
}

bool has_word(const char* tail, const char* word) { return std::strstr(tail, word) != nullptr; }

}  // namespace

int16_t inttest_main() {
    const char* tail = dos_command_tail();
    if (has_word(tail, "LEAVE") || has_word(tail, "leave")) {
        previous = dos_getvect(INT_BIOS);
        dos_setvect(INT_BIOS, int_vector_of(hook));
        uint16_t size = bios_ext_size();
        report(size == HOOK_SIZE, "handler installed, left for the way out", size);
        return failures;
    }
    if (has_word(tail, "CHECK") || has_word(tail, "check")) {
        uint16_t size = bios_ext_size();
        report(size != HOOK_SIZE, "88h not answered by a handler of an ended program", size);
        return failures;
    }
    run_all();
    return failures;
}
