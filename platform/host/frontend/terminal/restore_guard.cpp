#include "platform/host/frontend/terminal/restore_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc::term {
namespace {

// Signals whose default action ends the process, other than the real-time
// ones (SIGRTMIN is not a constant). SIGXFSZ is not here: the runner
// ignores it, so a write past the file-size limit fails as a write.
constexpr int kFixedFatalSignals[] = {
    SIGTERM,   SIGHUP, SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
    SIGPROF,   SIGSYS, SIGTRAP, SIGIO,   SIGPWR,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::size_t kFixedCount = sizeof kFixedFatalSignals / sizeof kFixedFatalSignals[0];
constexpr std::size_t kMaxSignals = kFixedCount + 64;  // room for the real-time signals

// All state lives in static storage: the signal handlers read it.
struct Guard {
    int tty_fd = -1;
    termios modes{};
    termios raw{};
    bool restore_modes = false;
    // The signals handled, filled in once (the real-time range is known
    // only at run time).
    std::array<int, kMaxSignals> signals{};
    std::size_t signal_count = 0;
    // Two buffers so that a signal never sees one half written: the writer
    // fills the one not current, then flips `current`.
    char bytes[2][kMaxRestoreBytes]{};
    std::size_t length[2]{};
    std::atomic<int> current{0};
    int held_stderr = -1;  // memory file standing in for fd 2
    int real_stderr = -1;  // fd 2 as it was
    std::array<struct sigaction, kMaxSignals> previous{};
    struct sigaction previous_winch {};
    struct sigaction previous_tstp {};
    struct sigaction previous_cont {};
    std::atomic<bool> armed{false};
    std::atomic<bool> pending{false};  // armed and not yet restored
    std::atomic<bool> stopped{false};  // given back for a stop, to be taken again
    std::atomic<bool> resized{false};
    std::atomic<bool> resumed{false};
    // The thread (its id) writing a frame to the terminal now; 0: none.
    std::atomic<pid_t> frame_writer{0};
    bool exit_hook_installed = false;
};

Guard g;

void write_fd(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void give_back_stderr() {
    if (g.held_stderr < 0) return;
    ::dup2(g.real_stderr, STDERR_FILENO);
    ::close(g.real_stderr);
    g.real_stderr = -1;
    char buf[4096];
    // fd 2 was a duplicate of this descriptor and shared its file offset, which therefore stands
    // after the last message. Without the rewind the read would find nothing.
    if (::lseek(g.held_stderr, 0, SEEK_SET) == 0) {
        for (;;) {
            const ssize_t n = ::read(g.held_stderr, buf, sizeof buf);
            if (n > 0) {
                write_fd(STDERR_FILENO, buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
    }
    ::close(g.held_stderr);
    g.held_stderr = -1;
}

void hold_stderr() {
    if (!::isatty(STDERR_FILENO)) return;  // redirected: it does not touch the screen
    const int mem = ::memfd_create("held-stderr", MFD_CLOEXEC);
    if (mem < 0) return;
    // The copy gets a number of 3 or above, so it cannot land on a standard descriptor that
    // happens to be closed.
    const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || ::dup2(mem, STDERR_FILENO) < 0) {
        if (real >= 0) ::close(real);
        ::close(mem);
        return;
    }
    // Set only once everything has worked, so a negative held_stderr means that there is nothing
    // to give back.
    g.held_stderr = mem;
    g.real_stderr = real;
}

void list_signals() {
    if (g.signal_count != 0) return;
    for (int sig : kFixedFatalSignals) g.signals[g.signal_count++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && g.signal_count < kMaxSignals; ++sig) g.signals[g.signal_count++] = sig;
}

void on_fatal_signal(int sig) {
    const int saved_errno = errno;
    restore_run();
    // Hand the signal to whoever had it before (the default action ends the
    // process; a sanitizer's handler reports first).
    for (std::size_t i = 0; i < g.signal_count; ++i) {
        if (g.signals[i] == sig) ::sigaction(sig, &g.previous[i], nullptr);
    }
    errno = saved_errno;
    ::raise(sig);
}

// Waits for a frame that another thread is writing to reach the terminal.
// Called once `pending` is false, so no new frame opens meanwhile. A frame
// open on this thread was interrupted by the signal being handled here: it
// cannot end before the handler does.
void wait_for_open_frame() {
    const pid_t self = ::gettid();
    for (;;) {
        const pid_t writer = g.frame_writer.load();
        if (writer == 0 || writer == self) return;
        ::poll(nullptr, 0, 1);
    }
}

// The screen's bytes and the modes of before, without giving standard
// error back: what a stop needs (the process comes back to the screen).
// A frame still on its way is let through first.
void give_terminal_back() {
    wait_for_open_frame();
    const int cur = g.current.load();
    write_fd(g.tty_fd, g.bytes[cur], g.length[cur]);
    if (g.restore_modes) ::tcsetattr(g.tty_fd, TCSAFLUSH, &g.modes);
}

void take_terminal_again() {
    if (!g.stopped.exchange(false)) return;
    if (g.restore_modes) ::tcsetattr(g.tty_fd, TCSAFLUSH, &g.raw);
    g.pending.store(true);
    g.resumed.store(true);
}

void on_stop(int) {
    const int saved_errno = errno;
    if (g.pending.exchange(false)) {
        give_terminal_back();
        g.stopped.store(true);
    }
    // Stop as the default action would; the process carries on here when
    // it is continued.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    ::sigaction(SIGTSTP, &dfl, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigset_t before;
    ::sigprocmask(SIG_UNBLOCK, &unblock, &before);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &mine, nullptr);
    if (g.armed.load()) take_terminal_again();
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    // Stopped from outside (SIGSTOP): the shell may have set its own modes.
    if (g.armed.load()) {
        if (g.pending.load() && g.restore_modes) ::tcsetattr(g.tty_fd, TCSANOW, &g.raw);
        take_terminal_again();
        g.resumed.store(true);
    }
    errno = saved_errno;
}

void on_winch(int) { g.resized.store(true); }

void at_exit() { restore_run(); }

}  // namespace

void restore_arm(int tty_fd, const termios* saved_modes, const termios* raw_modes) {
    restore_disarm();
    list_signals();
    g.tty_fd = tty_fd;
    g.restore_modes = saved_modes != nullptr && raw_modes != nullptr;
    if (g.restore_modes) {
        g.modes = *saved_modes;
        g.raw = *raw_modes;
    }
    g.stopped.store(false);
    g.resumed.store(false);
    g.length[0] = g.length[1] = 0;
    g.current.store(0);
    hold_stderr();
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < g.signal_count; ++i) {
        ::sigaction(g.signals[i], nullptr, &g.previous[i]);
        // An ignored signal (nohup's SIGHUP, a parent's SIGPIPE) stays ignored.
        if (g.previous[i].sa_handler != SIG_IGN) ::sigaction(g.signals[i], &sa, nullptr);
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    ::sigaction(SIGWINCH, &winch, &g.previous_winch);
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, nullptr, &g.previous_tstp);
    // Started with stops ignored (no job control): it stays so.
    if (g.previous_tstp.sa_handler != SIG_IGN) ::sigaction(SIGTSTP, &stop, nullptr);
    struct sigaction cont {};
    cont.sa_handler = on_continue;
    cont.sa_flags = SA_RESTART;
    sigemptyset(&cont.sa_mask);
    ::sigaction(SIGCONT, &cont, &g.previous_cont);
    if (!g.exit_hook_installed) {
        std::atexit(at_exit);
        g.exit_hook_installed = true;
    }
    g.pending.store(true);
    g.armed.store(true);
}

void restore_prepare(std::string_view bytes) {
    const int next = 1 - g.current.load();
    const std::size_t n = bytes.size() < kMaxRestoreBytes ? bytes.size() : kMaxRestoreBytes;
    std::memcpy(g.bytes[next], bytes.data(), n);
    g.length[next] = n;
    g.current.store(next);
}

bool restore_frame_begin() {
    // Marked before `pending` is read, and `pending` is cleared before a
    // restore reads the mark (both sequentially consistent): either the
    // restore sees this frame open and waits, or this sees the restore.
    g.frame_writer.store(::gettid());
    if (g.pending.load()) return true;
    g.frame_writer.store(0);
    return false;
}

void restore_frame_end(std::string_view restore_bytes) {
    restore_prepare(restore_bytes);
    g.frame_writer.store(0);
}

void restore_run() {
    // Stopped: the terminal was given back already, and stays so.
    const bool was_stopped = g.stopped.exchange(false);
    if (!g.pending.exchange(false) && !was_stopped) return;
    if (!was_stopped) give_terminal_back();
    give_back_stderr();
}

void restore_disarm() {
    if (!g.armed.exchange(false)) return;
    restore_run();
    for (std::size_t i = 0; i < g.signal_count; ++i) ::sigaction(g.signals[i], &g.previous[i], nullptr);
    ::sigaction(SIGWINCH, &g.previous_winch, nullptr);
    ::sigaction(SIGTSTP, &g.previous_tstp, nullptr);
    ::sigaction(SIGCONT, &g.previous_cont, nullptr);
    g.tty_fd = -1;
}

bool restore_take_resized() { return g.resized.exchange(false); }

bool restore_take_resumed() { return g.resumed.exchange(false); }

bool restore_screen_up() { return g.pending.load(); }

}  // namespace pc::term
