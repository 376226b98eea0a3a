#pragma once
// Keys for a program under test, typed at the moment it asks: a handler on
// INT 16h puts the next key into the BIOS ring when the program peeks at
// (or waits on) an empty ring, after calling a check of the state the last
// key left. When the keys run out, a peek becomes a wait with nothing to
// come, which ends the program's run (keys_ran_out), and a wait gets the
// closing key, if one is given.
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/interrupts.h"

namespace fuzz {

struct KeyFeed {
    std::deque<uint16_t> keys;
    bool on_peek = true;          // feed on INT 16h function 01h, else on 00h
    uint16_t closing_key = 0;     // given to a wait once keys are out; 0: none
    std::function<void()> check;  // runs before each key is fed
};

// Installs the handler for feed (the program's vector record puts INT 16h
// back when it ends).
void install_key_feed(KeyFeed& feed);

}  // namespace fuzz
