/*
 * Adapts one Machine to the FrontendPort interface: const queries for the screen and cursor,
 * non-const calls for input.
 */
#pragma once
// The machine as its frontend sees it (FrontendPort).
#include <array>
#include <cstdint>

#include "platform/host/frontend/frontend.h"

namespace pc {

class Machine;

class MachinePort : public FrontendPort {
  public:
    explicit MachinePort(Machine& machine) : machine_(machine) {}

    const uint16_t* video_cells() const override;
    bool mono() const override;
    int cursor_column() const override;
    int cursor_row() const override;
    uint8_t cursor_start() const override;
    uint8_t cursor_end() const override;
    bool cursor_visible() const override;
    bool push_key(uint16_t word) override;
    void ctrl_break() override;
    void swap_disk(char drive) override;

  private:
    // A reference, not owned: the Machine must outlive this port.
    Machine& machine_;
    // Mutable so that const members can write it; 2000 is 80 columns by 25 rows.
    mutable std::array<uint16_t, 2000> cells_{};
};

}  // namespace pc
