#pragma once
// A stand-in XMS driver: announced on INT 2Fh in front of the machine's own
// driver, it passes every call on to that driver, and lets a test change
// the answer of any function afterwards.
#include <cstdint>
#include <functional>

#include "platform/dos.h"

namespace hx_test {

class FakeXms {
  public:
    using Edit = std::function<void(XmsRegs&)>;
    // Each runs on the real driver's answer (AX 0, BL 80h without a driver).
    Edit query_free, lock;
    // Functions (08h to 0Fh) answered with a refusal, not passed on.
    bool refuses[16] = {};
    uint16_t bx_at_query_free = 0;
    int calls = 0;

    void install();  // takes over INT 2Fh functions 4300h and 4310h
    void remove();
    FarPtr entry() const;

  private:
    friend IntVector fake_xms_driver(IntFrame& regs);
    friend IntVector fake_xms_multiplex(IntFrame& regs);
    FarPtr real_entry_{0, 0};
    bool real_present_ = false;
    IntVector previous_2f_{0, 0};
};

}  // namespace hx_test
