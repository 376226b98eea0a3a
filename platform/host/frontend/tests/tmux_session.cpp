/*
 * A command runs in a detached tmux session, and the test works it from outside: send() types,
 * screen() and display() read back, and the wait functions poll the screen until it shows what is
 * wanted. They all go through tmux(), which runs the tmux program in a shell and names the
 * session's own server by socket_. Error output is dropped, so a failed call is seen only as empty
 * text.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace pc::term::testing {

bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// A quote inside the text closes the quoting, is added escaped and opens it again: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter the sessions
    // within one program. It has to be set before the first tmux() call, which uses it.
    socket_ = "kaldrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // The empty configuration keeps the user's own tmux settings from changing the outcome.
    tmux("-f /dev/null new-session -d -s probe -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         shell_quote(command));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const {
    // args reaches the shell as it is, so callers quote whatever may hold blanks or special
    // characters.
    const std::string cmd = "tmux -L " + socket_ + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

void TmuxSession::send(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        tmux("send-keys -t probe " + shell_quote(k));
        // One key at a time, as a person types: tmux would otherwise pass a
        // lone Esc and the next key in one read.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

std::string TmuxSession::display(const std::string& format) const {
    std::string out = tmux("display-message -p -t probe " + shell_quote(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::vector<std::string> TmuxSession::screen(bool with_history) const {
    std::vector<std::string> rows;
    // With history, the capture starts at the oldest line kept (-S -) instead of the top of the
    // visible screen.
    std::istringstream in(tmux(with_history ? "capture-pane -p -S - -t probe" : "capture-pane -p -t probe"));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

std::string TmuxSession::screen_text(bool with_history) const {
    std::string s;
    for (const std::string& row : screen(with_history)) s += row + "\n";
    return s;
}

bool TmuxSession::wait_for(const std::function<bool(const std::string&)>& pred,
                           std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The screen is looked at before the clock, so even a zero timeout gets one look.
        if (pred(screen_text())) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
    // Rows are joined by line ends, so text that wraps onto a second row is not found.
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, timeout);
}

}  // namespace pc::term::testing
