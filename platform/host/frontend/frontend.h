#pragma once
// A frontend shows the emulated PC's text screen and feeds its keyboard: the
// headless one for tests and scripted runs, the terminal one for people.
//
// The machine calls the frontend; the frontend acts on the machine only
// through the FrontendPort it was attached to.
#include <cstdint>

namespace pc {

// What a frontend sees of and may do to the machine.
class FrontendPort {
  public:
    virtual ~FrontendPort() = default;
    // The 2000 cells of display page 0 (character low byte, attribute high).
    virtual const uint16_t* video_cells() const = 0;
    virtual bool mono() const = 0;
    // Hardware cursor: 0-based column and row, scan lines, visibility.
    virtual int cursor_column() const = 0;
    virtual int cursor_row() const = 0;
    virtual uint8_t cursor_start() const = 0;
    virtual uint8_t cursor_end() const = 0;
    virtual bool cursor_visible() const = 0;
    // Puts a BIOS key word into the keyboard ring; false when the ring is full.
    virtual bool push_key(uint16_t word) = 0;
    // The keyboard's Ctrl-Break: raises INT 1Bh on the machine.
    virtual void ctrl_break() = 0;
    // Puts the next disk of a floppy drive's list into the drive.
    virtual void swap_disk(char drive) = 0;
};

class Frontend {
  public:
    virtual ~Frontend() = default;
    virtual void attach(FrontendPort& port) = 0;
    // Called whenever the program reads or polls the keyboard, and now and
    // then while it runs. waiting: the program waits for a key and the ring is
    // empty; the frontend may then block up to timeout_ms for input.
    virtual void poll(bool waiting, int timeout_ms) = 0;
    // The program wrote to the screen (console output, cursor or mode set):
    // show it.
    virtual void refresh() = 0;
    // The program makes a BIOS or DOS call; the screen may have changed
    // underneath (video memory written directly). A frontend that shows the
    // screen looks, and shows it when it changed.
    virtual void service() {}
    // A beep ("\a") or a speaker change, for frontends that make it heard.
    virtual void beep() {}
    // Restores whatever the frontend changed on the host (terminal modes).
    virtual void detach() = 0;
};

}  // namespace pc
