// The speaker calls of console.h.
#include "console/speaker.h"

#include "machine/machine.h"
#include "platform/console.h"

namespace pc {

void Speaker::tone(uint16_t hz) {
    hz_ = hz;
    changes_.push_back(hz);
}

void Speaker::off() {
    hz_ = 0;
    changes_.push_back(0);
}

}  // namespace pc

void snd_tone(uint16_t hz) {
    // The timer cannot divide its 1.19 MHz clock down to 18 Hz or less.
    if (hz <= 18) return;
    pc::Machine& m = pc::machine();
    m.speaker().tone(hz);
    if (pc::Frontend* f = m.frontend()) f->beep();
}

void snd_off() { pc::machine().speaker().off(); }
