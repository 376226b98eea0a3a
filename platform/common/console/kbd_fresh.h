#pragma once
// Waiting for a key typed after this point: keys typed ahead, before the
// question was on the screen, must not answer it, so they are dropped
// first. Written once over the keyboard calls of platform/console.h.
#include <cstdint>

#include "platform/console.h"

// Drops every key that waits, the scan code kbd_getch still owes included.
inline void kbd_drop_typed_ahead() {
    while (kbd_hit() != 0) kbd_getch();
}

// Drops the keys typed ahead, then waits for a key and takes it: its code
// (platform/keys.h), as kbd_key(KBD_WAIT) gives it.
inline uint16_t kbd_fresh_key() {
    kbd_drop_typed_ahead();
    return static_cast<uint16_t>(kbd_key(KBD_WAIT));
}
