// The console port on the host: the cells of display page 0 in the
// machine's memory, the video BIOS through the machine's INT 10h, and the
// frontend told when the screen changed. The console itself is
// platform/common/console/console.cpp.
#include "platform/common/console/console_port.h"

#include "platform/host/bios/video_bios.h"
#include "platform/host/machine/machine.h"
#include "platform/host/console/console_state.h"

port::ConsoleView& port::console_view() { return pc::machine().console().view; }

uint16_t port::read_cell(int16_t column, int16_t row) { return pc::video::read_cell(pc::machine(), column, row); }

void port::write_cell(int16_t column, int16_t row, uint16_t cell) {
    pc::video::write_cell(pc::machine(), column, row, cell);
}

void port::scroll_up(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t attr) {
    pc::video::scroll_up(pc::machine(), left, top, right, bottom, attr);
}

void port::beep() { pc::video::beep(pc::machine()); }

uint8_t port::last_scan_line() { return pc::video::last_scan_line(pc::machine()); }

void port::video_bios(IntFrame& r) { int_call(0x10, r); }

void port::screen_changed() { pc::machine().refresh_frontend(); }
