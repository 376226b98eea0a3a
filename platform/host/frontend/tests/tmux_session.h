#pragma once
// A tmux server of its own for one test: starts a command in a pane of a
// given size, types into it with send-keys and reads the screen with
// capture-pane.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pc::term::testing {

// Whether tmux can be run here.
bool tmux_available();

// Single-quotes s for sh.
std::string shell_quote(const std::string& s);

class TmuxSession {
  public:
    // Runs `command` (a sh command line) in a detached session of
    // columns x rows.
    TmuxSession(const std::string& command, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux send-keys arguments, each a key name ("Enter", "C-c", "F1") or
    // literal text.
    void send(const std::vector<std::string>& keys);
    // The pane's rows, trailing blanks removed; with_history: the rows
    // scrolled off the top first.
    std::vector<std::string> screen(bool with_history = false) const;
    // The screen as one string, rows joined by "\n".
    std::string screen_text(bool with_history = false) const;
    // Polls the screen until pred holds or timeout passes; the last screen.
    bool wait_for(const std::function<bool(const std::string&)>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // tmux display-message -p: a format such as "#{cursor_x},#{cursor_y}".
    std::string display(const std::string& format) const;

  private:
    std::string tmux(const std::string& args) const;  // runs tmux -L <socket> args, gives stdout
    std::string socket_;
};

}  // namespace pc::term::testing
