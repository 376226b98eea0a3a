#pragma once
// The PC speaker: on at a frequency or off. It keeps the last kLogSize
// changes (0 for off) in order, counts all of them and the beeps of "\a".
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class Speaker {
  public:
    // Changes kept; older ones are dropped (a held-down key's sweeps would
    // otherwise grow the log without end).
    static constexpr std::size_t kLogSize = 8192;

    // true when this starts a sound (the speaker was off).
    bool tone(uint16_t hz);
    void off();
    void beep() { ++beeps_; }

    bool on() const { return hz_ != 0; }
    uint16_t hz() const { return hz_; }
    // The kept changes, oldest first.
    std::vector<uint16_t> changes() const;
    uint64_t change_count() const { return count_; }
    int beeps() const { return beeps_; }

  private:
    void record(uint16_t hz);

    uint16_t hz_ = 0;
    std::vector<uint16_t> log_;  // a ring once it holds kLogSize
    uint64_t count_ = 0;
    int beeps_ = 0;
};

}  // namespace pc
