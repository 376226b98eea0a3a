#pragma once
// The wait for a key at a prompt the user may leave: Esc leaves it, and so
// does Ctrl-Break, which elsewhere in the installer only sounds the break
// guard's sweep and is otherwise ignored.
#include <cstdint>

// What inst_prompt_key gives when the user leaves.
inline constexpr int16_t INST_PROMPT_LEFT = -1;

// Called by the Ctrl-Break handler at interrupt time: a break was pressed.
void inst_prompt_break();

// Waits for a key: its character as kbd_getch gives it (0, then the scan
// code on the next call, for a key without one), or INST_PROMPT_LEFT for
// Esc or a Ctrl-Break pressed while it waits. A break pressed before the
// wait began does not count.
int16_t inst_prompt_key();
