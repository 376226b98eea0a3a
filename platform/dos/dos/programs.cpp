// Programs: EXEC (INT 21h 4B00h, the program's own block having been
// shrunk at start-up), the command tail in the PSP, exit, restart, DOS
// memory blocks.
#include <cstring>

#include "platform/dos/cpu/machine.h"
#include "platform/dos/dos/exit_cleanup.h"
#include "platform/dos/dos/written.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t TAIL_MAX = 126;

struct [[gnu::packed]] ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    FarPtr tail;
    FarPtr fcb1;
    FarPtr fcb2;
};

// An unopened FCB with a blank name: what the child finds at PSP:5Ch/6Ch.
const uint8_t BLANK_FCB[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0};

}  // namespace

int16_t dos_spawn(const char* path, const char* const* args) {
    // Length byte, up to 126 characters, CR.
    static char tail[1 + TAIL_MAX + 1];
    uint16_t length = 0;
    for (const char* const* a = args; a != nullptr && *a != nullptr; ++a) {
        size_t n = std::strlen(*a);
        if (length + 1u + n > TAIL_MAX) return -1;
        tail[1 + length++] = ' ';
        std::memcpy(tail + 1 + length, *a, n);
        length = static_cast<uint16_t>(length + n);
    }
    tail[0] = static_cast<char>(length);
    tail[1 + length] = '\r';

    uint16_t ds = dosrt::data_segment();
    static ExecBlock block;
    block.environment = 0;
    block.tail = far_ptr(ds, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(tail)));
    block.fcb1 = far_ptr(ds, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(BLANK_FCB)));
    block.fcb2 = block.fcb1;
    // The child inherits our handles, and its end closes its copies: what
    // we wrote is committed now, in an ordinary call.
    dosrt::commit_written();
    if (dosrt_exec(path, &block) != 0) return -1;

    IntFrame r = dosrt::regs();
    dosrt::dos_call(0x4D, r);  // the child's exit code in AL
    return static_cast<int16_t>(r.al());
}

const char* dos_command_tail() {
    static char tail[128];
    uint16_t psp = dosrt::psp_segment();
    uint8_t length = peek8(psp, 0x80);
    if (length > 127) length = 127;
    far_read(tail, far_ptr(psp, 0x81), length);
    tail[length] = '\0';
    return tail;
}

const char* dos_program_path() {
    static char path[128];
    path[0] = '\0';
    const uint16_t env = peek16(dosrt::psp_segment(), 0x2C);
    if (env == 0) return path;
    // The variables, each NUL-terminated, end with an empty one; then comes
    // a word (the count of strings that follow, 1) and the program's name.
    constexpr uint16_t ENV_MAX = 0x8000;
    uint16_t off = 0;
    while (off < ENV_MAX && peek8(env, off) != 0) {
        while (off < ENV_MAX && peek8(env, off) != 0) ++off;
        ++off;
    }
    off = static_cast<uint16_t>(off + 1);
    if (off >= ENV_MAX || peek16(env, off) == 0) return path;
    off = static_cast<uint16_t>(off + 2);
    uint16_t n = 0;
    for (; n + 1u < sizeof path && off < ENV_MAX; ++n, ++off) {
        const char c = static_cast<char>(peek8(env, off));
        if (c == '\0') break;
        path[n] = c;
    }
    path[n] = '\0';
    return path;
}

void dos_exit(int16_t code) {
    dosrt::close_streams();
    dosrt::settle_before_exit();
    dosrt::restore_vectors();
    IntFrame r = dosrt::regs();
    r.ax = static_cast<uint16_t>(0x4C00 | static_cast<uint8_t>(code));
    dosrt::intr(0x21, r);
    for (;;) {}
}

void sys_reboot() {
    // Nothing is closed after this: what the program wrote goes to the
    // disk now, or is lost with the restart.
    dosrt::close_streams();
    dosrt::close_before_restart();
    asm volatile("ljmp $0xFFFF, $0x0000");
    __builtin_unreachable();
}

uint16_t dos_allocmem(uint16_t paragraphs) {
    IntFrame r = dosrt::regs();
    r.bx = paragraphs;
    dosrt::dos_call(0x48, r);
    return dosrt::carry(r) ? 0 : r.ax;
}

int16_t dos_freemem(uint16_t segment) {
    IntFrame r = dosrt::regs();
    r.es = segment;
    dosrt::dos_call(0x49, r);
    return dosrt::carry(r) ? -1 : 0;
}
