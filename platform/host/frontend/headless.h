#pragma once
// The headless frontend: no display, keys from a script. Tests and scripted
// runs use it. Each event of the script is delivered only when the program
// waits for a key with the keyboard ring empty, one event per wait; a wait
// after the last event ends the run by throwing KeysRanOut out of poll().
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/host/frontend/frontend.h"

namespace pc {

// One scripted input event.
struct ScriptEvent {
    enum class Kind { key, ctrl_break, swap_disk } kind = Kind::key;
    uint16_t word = 0;  // BIOS key word (scan code * 256 + character) for Kind::key
    char drive = 'A';   // drive letter for Kind::swap_disk
};

// Thrown by HeadlessFrontend::poll when the program waits for a key and the
// script has nothing left: whoever runs the program catches it and ends the
// run (the harness reports keys_ran_out, the host runner exits 124).
struct KeysRanOut {};

class HeadlessFrontend : public Frontend {
  public:
    explicit HeadlessFrontend(std::vector<ScriptEvent> events = {});

    void attach(FrontendPort& port) override;
    void poll(bool waiting, int timeout_ms) override;
    void refresh() override {}
    void beep() override { ++beeps_; }
    void detach() override { port_ = nullptr; }

    // Appends events to what is left of the script.
    void add_events(const std::vector<ScriptEvent>& events);
    std::size_t events_left() const { return events_.size(); }
    int beeps() const { return beeps_; }

  private:
    FrontendPort* port_ = nullptr;
    std::deque<ScriptEvent> events_;
    int beeps_ = 0;
};

}  // namespace pc
