#pragma once
// The PC speaker: on at a frequency or off. It records every change (0 for
// off) and counts the beeps of "\a".
#include <cstdint>
#include <vector>

namespace pc {

class Speaker {
  public:
    void tone(uint16_t hz);
    void off();
    void beep() { ++beeps_; }

    bool on() const { return hz_ != 0; }
    uint16_t hz() const { return hz_; }
    const std::vector<uint16_t>& changes() const { return changes_; }
    int beeps() const { return beeps_; }

  private:
    uint16_t hz_ = 0;
    std::vector<uint16_t> changes_;
    int beeps_ = 0;
};

}  // namespace pc
