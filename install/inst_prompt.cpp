#include "install/inst_prompt.h"

#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr int16_t ESC_CHAR = key_char(KEY_ESC);

// Set at interrupt time by the break handler, which has no way to hand
// anything to the waiting code but memory: one byte, cleared and read by
// the wait alone.
volatile uint8_t g_break_pressed = 0;

}  // namespace

void inst_prompt_break() { g_break_pressed = 1; }

int16_t inst_prompt_key() {
    g_break_pressed = 0;
    // The keyboard is polled rather than waited on: a break guard that
    // empties the key ring leaves a blocked wait waiting.
    for (;;) {
        if (g_break_pressed != 0) return INST_PROMPT_LEFT;
        if (kbd_hit() == 0) continue;
        const int16_t key = kbd_getch();
        if (g_break_pressed != 0 || key == ESC_CHAR) return INST_PROMPT_LEFT;
        return key;
    }
}
