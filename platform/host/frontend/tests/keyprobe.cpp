// keyprobe: a small program of the emulated machine for the end-to-end tests
// of the terminal frontend. It draws a framed screen in the PC's own
// characters and shows the BIOS key word of every key it reads:
//   Esc       ends it (exit status 0)
//   d         shows which disk is in A: (the disk holding DISK2.TAG is disk 2)
//   e         writes a line to the host's standard error (before its word
//             shows)
//   w         writes "WORKING" straight into video memory (as the window
//             kit draws), makes one DOS call and then works for 2 s without
//             any (a long copy), then shows "DONE"
//   !         crashes it (abort)
//   #         crashes it (SIGSEGV)
// Ctrl-Break shows as key word 0000 and ends it at its next DOS call (it
// asks DOS for the current drive after every key), as DOS ends a program
// that installs no handler of its own.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"
#include "platform/host/runner/host_runner.h"
#include "platform/keys.h"

namespace {

void put_at(int16_t x, int16_t y, const char* s) {
    con_gotoxy(x, y);
    con_puts(s);
}

// Row 22 (1-based), column 1 of the colour text page.
void poke_text(const char* s) {
    for (uint16_t i = 0; s[i]; ++i) poke16(0xB800, static_cast<uint16_t>((21 * 80 + i) * 2), 0x0700 | uint8_t(s[i]));
}

void long_step() {
    poke_text("WORKING");
    file_access("A:\\DISK2.TAG", 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    put_at(1, 23, "DONE");
}

int16_t keyprobe_main() {
    con_textattr(0x1F);
    con_clrscr();
    // A frame of double lines (code page 437 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC).
    char top[41] = {}, middle[41] = {}, bottom[41] = {};
    std::memset(top, '\xCD', 40);
    std::memset(middle, ' ', 40);
    std::memset(bottom, '\xCD', 40);
    top[0] = '\xC9';
    top[39] = '\xBB';
    middle[0] = middle[39] = '\xBA';
    bottom[0] = '\xC8';
    bottom[39] = '\xBC';
    top[40] = middle[40] = bottom[40] = '\0';
    put_at(1, 1, top);
    put_at(1, 2, middle);
    put_at(1, 3, bottom);
    put_at(3, 2, "KEYPROBE \xB0\xB1\xB2 Esc ends");
    con_textattr(0x07);
    int16_t x = 1, y = 5;
    for (;;) {
        con_gotoxy(x, y);
        const int16_t key = kbd_key(KBD_WAIT);
        const auto word = static_cast<uint16_t>(key);
        if (word == KEY_ESC) break;
        const char ch = static_cast<char>(word & 0xFF);
        // Before the key's word shows: a test that sees the word knows the
        // line is written.
        if (ch == 'e') std::fprintf(stderr, "keyprobe: a note on standard error\n");
        char text[8];
        std::snprintf(text, sizeof text, "%04X ", word);
        put_at(x, y, text);
        x = static_cast<int16_t>(x + 5);
        if (x > 76) {
            x = 1;
            y = static_cast<int16_t>(y + 1);
        }
        dos_getdisk();
        if (ch == 'd') put_at(1, 20, file_access("A:\\DISK2.TAG", 0) == 0 ? "A: disk 2" : "A: disk 1");
        if (ch == 'w') long_step();
        if (ch == '!') std::abort();
        if (ch == '#') std::raise(SIGSEGV);
    }
    out_puts("keyprobe done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* pid_file = std::getenv("KEYPROBE_PID_FILE")) {
        if (FILE* f = std::fopen(pid_file, "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
            std::fclose(f);
        }
    }
    return pc::host_program_main("keyprobe", &keyprobe_main, argc, argv);
}
