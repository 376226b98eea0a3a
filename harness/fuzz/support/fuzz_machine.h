#pragma once
// The one emulated PC of a fuzz process. Building a machine per input would
// cost more than most inputs take to run, so every input runs on the same
// machine, and each target puts back what its inputs change.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/host/testing/pc_harness.h"

namespace fuzz {

// The machine, built on the first call with options; later calls ignore
// options and give the same machine.
pc::test::Pc& machine(const pc::test::Options& options = {});

// Removes everything inside a host folder, the folder itself stays.
void empty_folder(const std::filesystem::path& folder);

// Stops the process with a message when an invariant does not hold;
// libFuzzer saves the input that did it. require takes a plain string so
// that a check that holds costs nothing.
[[noreturn]] void fail(const std::string& what);
inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// The input read front to back, as small numbers and byte runs; past its
// end every read gives 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - at_; }
    uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    uint16_t word() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    // A number in [lo, hi].
    int range(int lo, int hi) { return lo + static_cast<int>(word() % static_cast<unsigned>(hi - lo + 1)); }
    // Up to n bytes.
    std::string take(std::size_t n) {
        const std::size_t k = n < left() ? n : left();
        std::string out(reinterpret_cast<const char*>(data_ + at_), k);
        at_ += k;
        return out;
    }
    std::string rest() { return take(left()); }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
