// The console port on a real PC: the cells of display page 0 in video
// memory and the video BIOS (INT 10h). The console itself is
// platform/common/console/console.cpp.
#include "platform/common/console/console_port.h"
#include "platform/dos/console/video.h"
#include "platform/dos/cpu/machine.h"

namespace {
port::ConsoleView view;
}  // namespace

port::ConsoleView& port::console_view() { return view; }

uint16_t port::read_cell(int16_t column, int16_t row) { return dosrt::video::read_cell(column, row); }

void port::write_cell(int16_t column, int16_t row, uint16_t cell) { dosrt::video::write_cell(column, row, cell); }

void port::scroll_up(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t attr) {
    dosrt::video::scroll_up(left, top, right, bottom, attr);
}

void port::beep() { dosrt::video::beep(); }

uint8_t port::last_scan_line() { return dosrt::video::last_scan_line(); }

void port::video_bios(IntFrame& r) {
    const IntFrame segments = dosrt::regs();
    r.ds = segments.ds;
    r.es = segments.es;
    dosrt::intr(0x10, r);
}

void port::screen_changed() {}
