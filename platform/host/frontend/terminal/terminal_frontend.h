#pragma once
// The frontend for people: the PC screen drawn on the controlling terminal,
// keys read from it. Ctrl-C is the PC's Ctrl-Break, Ctrl-F4 puts the next
// disk into A:. The terminal is given back on every way out, with the last
// screen left readable above the prompt.
//
// The terminal is taken (raw modes, the screen painted) only when the
// program first shows something: console output, a cursor or mode change,
// video memory that differs from the screen at the start, or a wait for a
// key. A program that shows nothing leaves the terminal as it was.
//
// Frames: the program's thread takes a copy of the screen at each console,
// BIOS and DOS call where it changed; a drawing thread sends it within one
// frame interval, so what the program drew shows while it copies files or
// runs tools. The drawing thread touches only those copies and the
// terminal, never the machine's memory.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/frontend/frontend.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/terminal/render.h"
#include "platform/host/frontend/terminal/tty.h"

namespace pc::term {

class TerminalFrontend : public Frontend {
  public:
    enum class Problem { none, no_terminal, too_small };
    struct Opened {
        std::unique_ptr<TerminalFrontend> frontend;  // set when problem is none
        Problem problem = Problem::none;
        std::string message;  // one line saying what is wrong
    };
    // Opens the controlling terminal and checks that it holds 80x25.
    // Touches nothing on the terminal yet.
    static Opened open();

    ~TerminalFrontend() override;

    void attach(FrontendPort& port) override;
    void poll(bool waiting, int timeout_ms) override;
    void refresh() override;
    void service() override;
    void beep() override;
    void detach() override;

  private:
    explicit TerminalFrontend(Tty tty, int rows, RenderOptions options);

    void take();                       // raw modes, setup bytes, drawing thread
    void publish(bool shows);          // hands a changed screen to the drawing thread
    void draw();                       // publishes and sends the frame at once
    void draw_locked(const Frame& f);  // sends f if it differs from what is shown (mutex_ held)
    void draw_loop();                  // the drawing thread
    void stop_drawing();
    void read_input(int timeout_ms);  // reads and decodes what the terminal sent
    bool read_some(int timeout_ms);   // false when nothing came in time
    void decode(bool input_may_continue);
    void deliver();  // hands decoded events to the machine
    Frame snapshot() const;

    Tty tty_;
    int terminal_rows_;
    RenderOptions options_;
    FrontendPort* port_ = nullptr;
    bool taken_ = false;              // the terminal shows the PC screen
    bool hung_up_ = false;            // the terminal is gone
    Frame initial_;                   // the screen when the frontend was attached
    Frame latest_;                    // the last screen handed to the drawing thread
    std::string input_;               // bytes of an unfinished key sequence
    std::deque<ScriptEvent> events_;  // decoded, not yet taken by the machine

    // Shared with the drawing thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    Frame wanted_;          // the screen to show
    bool changed_ = false;  // wanted_ is newer than the last frame sent
    bool stopping_ = false;
    std::optional<Frame> shown_;  // what the terminal shows; none: unknown
    std::chrono::steady_clock::time_point last_draw_{};
    std::string frame_bytes_;  // reused buffer of one frame
    std::thread drawer_;
};

}  // namespace pc::term
