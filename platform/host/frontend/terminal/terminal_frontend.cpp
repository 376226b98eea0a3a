#include "platform/host/frontend/terminal/terminal_frontend.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/host/frontend/terminal/key_decoder.h"
#include "platform/host/frontend/terminal/restore_guard.h"
#include "platform/keys.h"

namespace pc::term {
namespace {

// How long the bytes after an Esc may take to be part of one sequence.
constexpr int kEscapeWaitMs = 40;
// Changes closer together than this are gathered into one frame.
constexpr auto kFrameInterval = std::chrono::milliseconds(10);
// How often the drawing thread looks for a resize or a return from a stop
// when the screen does not change.
constexpr auto kIdleCheck = std::chrono::milliseconds(20);

bool same_frame(const Frame& a, const Frame& b) {
    return a.cells == b.cells && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
           a.cursor == b.cursor;
}

CursorControl cursor_control_from_env() {
    const char* term = std::getenv("TERM");
    return term && std::strcmp(term, "linux") == 0 ? CursorControl::linux_console : CursorControl::xterm;
}

}  // namespace

TerminalFrontend::Opened TerminalFrontend::open() {
    Opened result;
    auto tty = Tty::open();
    if (!tty) {
        result.problem = Problem::no_terminal;
        result.message = "no terminal to show the PC screen on";
        return result;
    }
    const auto size = tty->size();
    // A terminal that does not tell its size is taken as large enough.
    if (size && (size->columns < kColumns || size->rows < kRows)) {
        result.problem = Problem::too_small;
        result.message = "the terminal is " + std::to_string(size->columns) + "x" + std::to_string(size->rows) +
                         " but the PC screen needs 80x25: make it larger and start again";
        return result;
    }
    RenderOptions options;
    options.cursor_control = cursor_control_from_env();
    result.frontend.reset(new TerminalFrontend(std::move(*tty), size ? size->rows : kRows, options));
    return result;
}

TerminalFrontend::TerminalFrontend(Tty tty, int rows, RenderOptions options)
    : tty_(std::move(tty)), terminal_rows_(rows), options_(options) {}

TerminalFrontend::~TerminalFrontend() { detach(); }

void TerminalFrontend::attach(FrontendPort& port) {
    detach();
    port_ = &port;
    options_.mono = port.mono();
    initial_ = snapshot();
    latest_ = initial_;
}

void TerminalFrontend::take() {
    taken_ = true;
    const bool raw = tty_.enter_raw();
    restore_arm(tty_.fd(), raw ? &tty_.saved_modes() : nullptr, raw ? &tty_.raw_modes() : nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_.reset();
        changed_ = false;
        stopping_ = false;
        tty_.write_all(setup_sequence(terminal_rows_));
    }
    // Signals are taken by the program's thread: the drawing thread blocks
    // them all (it inherits the mask it is started with).
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    drawer_ = std::thread([this] { draw_loop(); });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Frame TerminalFrontend::snapshot() const {
    Frame f;
    const uint16_t* cells = port_->video_cells();
    std::copy(cells, cells + f.cells.size(), f.cells.begin());
    f.cursor_column = port_->cursor_column();
    f.cursor_row = port_->cursor_row();
    f.cursor = cursor_shape_of(port_->cursor_visible(), port_->cursor_start(), port_->cursor_end());
    return f;
}

void TerminalFrontend::publish(bool shows) {
    if (!port_) return;
    const Frame now = snapshot();
    const bool first = !taken_;
    if (first) {
        if (!shows && same_frame(now, initial_)) return;
        take();
    } else if (same_frame(now, latest_)) {
        return;
    }
    latest_ = now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = now;
        changed_ = true;
    }
    wake_.notify_one();
}

void TerminalFrontend::draw() {
    publish(true);
    std::lock_guard<std::mutex> lock(mutex_);
    changed_ = false;
    draw_locked(wanted_);
}

void TerminalFrontend::draw_locked(const Frame& f) {
    // Given back (a stop, or a signal on its way out): nothing more goes to
    // the terminal until it is taken again.
    if (!restore_screen_up()) return;
    frame_bytes_.clear();
    const bool resumed = restore_take_resumed();
    const bool resized = restore_take_resized();
    if (resumed) {
        // Back from a stop: the terminal shows the shell's lines; raw
        // modes are set again, the screen goes up afresh.
        frame_bytes_ += setup_sequence(terminal_rows_);
        shown_.reset();
    } else if (resized) {
        // A resized terminal may have moved or dropped what it showed.
        frame_bytes_ += "\x1b[0m\x1b[H\x1b[2J";
        shown_.reset();
    }
    render_frame(shown_ ? &*shown_ : nullptr, f, options_, frame_bytes_);
    if (frame_bytes_.empty()) return;
    // Everything is built before the frame opens: a restore may be waiting
    // for it in a signal handler that interrupted anything, an allocation
    // included.
    const std::string restore_bytes = restore_sequence(f, options_);
    // The screen may have been given back since the check above.
    if (!restore_frame_begin()) return;
    tty_.write_all(frame_bytes_);
    restore_frame_end(restore_bytes);
    last_draw_ = std::chrono::steady_clock::now();
    shown_ = f;
}

void TerminalFrontend::draw_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kIdleCheck, [this] { return stopping_ || changed_; });
        if (stopping_) break;
        if (changed_) {
            // Frames closer together than the interval are gathered into one.
            const auto due = last_draw_ + kFrameInterval;
            if (std::chrono::steady_clock::now() < due && wake_.wait_until(lock, due, [this] { return stopping_; }))
                break;
            changed_ = false;
        }
        // With nothing new this still repaints after a resize or a stop.
        draw_locked(wanted_);
    }
}

void TerminalFrontend::stop_drawing() {
    if (!drawer_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    drawer_.join();
}

void TerminalFrontend::refresh() { publish(true); }

void TerminalFrontend::service() { publish(false); }

void TerminalFrontend::beep() {
    if (!port_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    tty_.write_all("\a");
}

bool TerminalFrontend::read_some(int timeout_ms) {
    pollfd p{tty_.fd(), POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r < 0) {
        if (errno == EINTR) draw();  // a resize shows at once
        return false;
    }
    if (r == 0) return false;
    if (p.revents & POLLIN) {
        char buf[256];
        const ssize_t n = ::read(tty_.fd(), buf, sizeof buf);
        if (n > 0) {
            input_.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    }
    // The terminal hung up: end as its SIGHUP would, terminal state put back.
    // Where SIGHUP is ignored (nohup) no key can come any more.
    hung_up_ = true;
    ::raise(SIGHUP);
    return false;
}

void TerminalFrontend::decode(bool input_may_continue) {
    DecodedKeys keys = decode_keys(input_, input_may_continue);
    for (const ScriptEvent& e : keys.events) events_.push_back(e);
    input_.erase(0, keys.consumed);
}

void TerminalFrontend::read_input(int timeout_ms) {
    if (!read_some(timeout_ms)) return;
    decode(true);
    // Part of a sequence came: wait a moment for the rest, then take what
    // there is (a lone Esc is the Esc key).
    while (!input_.empty()) {
        if (!read_some(kEscapeWaitMs)) {
            decode(false);
            return;
        }
        decode(true);
    }
}

void TerminalFrontend::deliver() {
    while (!events_.empty() && port_) {
        const ScriptEvent e = events_.front();
        if (e.kind == ScriptEvent::Kind::key && e.word == KEY_CTRL_Z) {
            // The terminal's suspend key stays the terminal's, as Ctrl-C is
            // the PC's Ctrl-Break: the job stops (the guard gives the
            // terminal back first) where the shell has job control.
            events_.pop_front();
            ::raise(SIGTSTP);
        } else if (e.kind == ScriptEvent::Kind::key) {
            if (!port_->push_key(e.word)) return;  // ring full: keep it for later
            events_.pop_front();
        } else {
            events_.pop_front();
            if (e.kind == ScriptEvent::Kind::ctrl_break)
                port_->ctrl_break();
            else
                port_->swap_disk(e.drive);
        }
    }
}

void TerminalFrontend::poll(bool waiting, int timeout_ms) {
    if (!port_) return;
    // A wait for a key takes the terminal: the keys come from it.
    if (waiting)
        draw();
    else
        publish(false);
    if (!taken_) return;
    deliver();
    if (hung_up_) {
        // Nothing can answer the wait: end the run as a script that ran out.
        if (waiting && events_.empty()) throw KeysRanOut{};
        return;
    }
    read_input(waiting && events_.empty() ? timeout_ms : 0);
    deliver();
}

void TerminalFrontend::detach() {
    if (!port_) return;
    if (taken_) {
        stop_drawing();
        publish(false);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            draw_locked(wanted_);
        }
        restore_disarm();
    }
    taken_ = false;
    port_ = nullptr;
}

}  // namespace pc::term
