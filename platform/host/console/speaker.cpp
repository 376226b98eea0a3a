// The speaker calls of console.h.
#include "platform/host/console/speaker.h"

#include "platform/host/machine/machine.h"
#include "platform/host/frontend/frontend.h"
#include "platform/console.h"

namespace pc {

void Speaker::record(uint16_t hz) {
    if (log_.size() < kLogSize)
        log_.push_back(hz);
    else
        log_[count_ % kLogSize] = hz;
    ++count_;
}

bool Speaker::tone(uint16_t hz) {
    const bool starts = hz_ == 0;
    hz_ = hz;
    record(hz);
    return starts;
}

void Speaker::off() {
    hz_ = 0;
    record(0);
}

std::vector<uint16_t> Speaker::changes() const {
    if (log_.size() < kLogSize) return log_;
    const auto oldest = static_cast<std::ptrdiff_t>(count_ % kLogSize);
    std::vector<uint16_t> ordered(log_.begin() + oldest, log_.end());
    ordered.insert(ordered.end(), log_.begin(), log_.begin() + oldest);
    return ordered;
}

}  // namespace pc

void snd_tone(uint16_t hz) {
    // The timer cannot divide its 1.19 MHz clock down to 18 Hz or less.
    if (hz <= 18) return;
    pc::Machine& m = pc::machine();
    // One sound is heard as one bell on a terminal, however many tone steps
    // it sweeps through before the speaker goes off.
    if (m.speaker().tone(hz)) {
        if (pc::Frontend* f = m.frontend()) f->beep();
    }
}

void snd_off() { pc::machine().speaker().off(); }
