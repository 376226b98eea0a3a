#pragma once
// Turns the bytes a terminal sends for keys into the PC's input events: BIOS
// key words, Ctrl-Break (Ctrl-C) and the disk swap of A: (Ctrl-F4). Knows
// the sequences of xterm-compatible terminals, the Linux console, rxvt and
// tmux. A pure function over byte strings.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/host/frontend/headless.h"

namespace pc::term {

struct DecodedKeys {
    std::vector<ScriptEvent> events;
    // Bytes used. The rest is the start of a sequence that more bytes may
    // finish; give it again with the bytes that follow.
    std::size_t consumed = 0;
};

// input_may_continue: more bytes may still come for a sequence begun at the
// end of `bytes` (the short wait that tells Esc from an escape sequence has
// not run out). When false, a lone Esc at the end is the Esc key and an
// unfinished sequence is taken as the keys its bytes type.
DecodedKeys decode_keys(std::string_view bytes, bool input_may_continue);

}  // namespace pc::term
