/*
 * Splits the command tail at spaces and carries out each word as an action, stopping at the first
 * one that gives a nonzero status. The INT 15h hook and the function it falls back on share one
 * saved vector, so that vector has to be stored before the hook is set.
 */
#include "platform/host/programs/pctest/pctest.h"

#include <cstdlib>
#include <cstring>

#include "platform/common/names/dos_names.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr int16_t kUnknownAction = 99;
IntVector g_previous_int15 = INT_IRET;

IntVector report_no_extended_memory(IntFrame& regs) {
    // Only function 88h is answered here; other calls are handed to the vector that hook15 saved.
    if (regs.ah() == 0x88) {
        regs.ax = 0;
        return INT_IRET;
    }
    return g_previous_int15;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

int16_t act(const char* action) {
    if (starts_with(action, "cd:")) {
        const char* path = action + 3;
        // dos_chdir alone is not relied on to change the current drive, so a path such as D:\GAMES
        // selects D: first.
        if (path[0] != '\0' && path[1] == ':') dos_setdisk(static_cast<int16_t>(dos_upper(path[0]) - 'A'));
        return dos_chdir(path) == 0 ? 0 : kUnknownAction;
    }
    if (std::strcmp(action, "hook15") == 0) {
        g_previous_int15 = dos_getvect(0x15);
        dos_setvect(0x15, int_vector_of(report_no_extended_memory));
        return 0;
    }
    if (starts_with(action, "say:")) {
        out_puts(action + 4);
        return 0;
    }
    if (starts_with(action, "spawn:")) {
        const char* const no_args[] = {nullptr};
        const int16_t status = dos_spawn(action + 6, no_args);
        char line[16];
        std::strcpy(line, "status ");
        char digits[8];
        int n = status < 0 ? -status : status, i = 0;
        // Digits come out lowest first, so 254 is stored as 4, 5, 2 and written backwards below.
        // The do loop makes a status of 0 give one digit.
        do {
            digits[i++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        char* p = line + std::strlen(line);
        if (status < 0) *p++ = '-';
        while (i > 0) *p++ = digits[--i];
        *p = '\0';
        out_puts(line);
        return 0;
    }
    if (std::strcmp(action, "key") == 0) {
        const char typed[2] = {static_cast<char>(kbd_getch()), '\0'};
        out_puts(typed);
        return 0;
    }
    // dos_exit leaves by an exception, so the return below is reached only by words that match no
    // action.
    if (starts_with(action, "exit:")) dos_exit(static_cast<int16_t>(std::atoi(action + 5)));
    return kUnknownAction;
}

}  // namespace

int16_t pctest_main() {
    const char* tail = dos_command_tail();
    char action[128];
    while (*tail) {
        while (*tail == ' ') ++tail;
        std::size_t n = 0;
        while (tail[n] && tail[n] != ' ' && n < sizeof action - 1) ++n;
        // Only trailing spaces were left.
        if (n == 0) break;
        std::memcpy(action, tail, n);
        action[n] = '\0';
        tail += n;
        if (const int16_t status = act(action); status != 0) return status;
    }
    return 0;
}
