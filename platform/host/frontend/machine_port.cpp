#include "platform/host/frontend/machine_port.h"

#include "platform/host/bios/bios_data_area.h"
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/bios/video_bios.h"
#include "platform/host/machine/machine.h"
#include "platform/host/dos/dos_machine.h"
#include "platform/host/memory/physical_memory.h"

namespace pc {

const uint16_t* MachinePort::video_cells() const {
    // Page 0 is one run of cells from the start of the video segment. The
    // frontends look at every BIOS and DOS call, so this is a plain copy.
    const uint8_t* p = machine_.memory().low() + (uint32_t{machine_.video_segment()} << 4);
    for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return cells_.data();
}

bool MachinePort::mono() const { return machine_.mono(); }
int MachinePort::cursor_column() const { return video::cursor_column(machine_); }
int MachinePort::cursor_row() const { return video::cursor_row(machine_); }
uint8_t MachinePort::cursor_start() const { return machine_.bda8(bda::kCursorStart); }
uint8_t MachinePort::cursor_end() const { return machine_.bda8(bda::kCursorEnd); }
bool MachinePort::cursor_visible() const { return video::cursor_visible(machine_); }
bool MachinePort::push_key(uint16_t word) { return keyboard::push(machine_, word); }
void MachinePort::ctrl_break() { machine_.ctrl_break(); }
void MachinePort::swap_disk(char drive) { machine_.dos().swap_disk(drive); }

}  // namespace pc
