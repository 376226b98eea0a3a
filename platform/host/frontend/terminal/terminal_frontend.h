#pragma once
// The frontend for people: the PC screen drawn on the controlling terminal,
// keys read from it. Ctrl-C is the PC's Ctrl-Break, Ctrl-F4 puts the next
// disk into A:. The terminal is given back on every way out, with the last
// screen left readable above the prompt.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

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
    void beep() override;
    void detach() override;

  private:
    explicit TerminalFrontend(Tty tty, int rows, RenderOptions options);

    void draw();                      // sends the frame if it changed
    void read_input(int timeout_ms);  // reads and decodes what the terminal sent
    bool read_some(int timeout_ms);   // false when nothing came in time
    void decode(bool input_may_continue);
    void deliver();  // hands decoded events to the machine
    Frame snapshot() const;

    Tty tty_;
    int terminal_rows_;
    RenderOptions options_;
    FrontendPort* port_ = nullptr;
    std::optional<Frame> shown_;  // what the terminal shows; none: unknown
    bool dirty_ = false;          // a refresh was put off
    bool hung_up_ = false;        // the terminal is gone
    std::chrono::steady_clock::time_point last_draw_{};
    std::string input_;               // bytes of an unfinished key sequence
    std::deque<ScriptEvent> events_;  // decoded, not yet taken by the machine
    std::string frame_bytes_;         // reused buffer of one frame
};

}  // namespace pc::term
