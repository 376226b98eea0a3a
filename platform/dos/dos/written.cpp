// The record of the handles written through since they were opened or last
// committed, and the commits and closes of the ways out.
#include "platform/dos/dos/written.h"

#include "platform/dos/cpu/machine.h"
#include "platform/dos.h"
#include "platform/dos_limits.h"

namespace {

// One flag per handle: DOS gives a program the handles of its PSP's own
// table, and no program of ours asks for more.
constexpr uint16_t HANDLES = DOS_PROGRAM_HANDLES;
bool written[HANDLES];

bool* flag_of(int16_t handle) { return static_cast<uint16_t>(handle) < HANDLES ? &written[handle] : nullptr; }

void set_flag(int16_t handle, bool on) {
    if (bool* f = flag_of(handle)) *f = on;
}

bool is_written(int16_t handle) {
    const bool* f = flag_of(handle);
    return f != nullptr && *f;
}

// The classic commit: a copy of the handle made and closed, which writes
// the file's directory entry as a close does and leaves the handle open.
// With no handle free for the copy, DOS 3.3's commit call (68h).
void commit(int16_t handle) {
    const int16_t copy = dos_dup(handle);
    if (copy >= 0) {
        file_close(copy);
    } else {
        IntFrame r = dosrt::regs();
        r.bx = static_cast<uint16_t>(handle);
        dosrt::dos_call(0x68, r);
    }
    set_flag(handle, false);
}

void close_written() {
    for (int16_t h = 0; h < static_cast<int16_t>(HANDLES); ++h)
        if (written[h]) file_close(h);
}

}  // namespace

namespace dosrt {

void note_written(int16_t handle) { set_flag(handle, true); }

void note_fresh(int16_t handle) { set_flag(handle, false); }

void note_copy(int16_t from, int16_t to) { set_flag(to, is_written(from)); }

void commit_written() {
    for (int16_t h = 0; h < static_cast<int16_t>(HANDLES); ++h)
        if (written[h]) commit(h);
}

void settle_before_exit() {
    commit(FILE_STDOUT);
    commit(FILE_STDERR);
    close_written();
}

void close_before_restart() {
    file_close(FILE_STDOUT);
    file_close(FILE_STDERR);
    close_written();
    // Disk reset: every buffer DOS still holds goes to its disk.
    IntFrame r = regs();
    dos_call(0x0D, r);
}

}  // namespace dosrt
