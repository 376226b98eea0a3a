#include "platform/host/frontend/terminal/restore_guard.h"

#include <fcntl.h>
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

constexpr std::array<int, 10> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
                                               SIGSEGV, SIGBUS, SIGFPE, SIGILL,  SIGABRT};

// All state lives in static storage: the signal handlers read it.
struct Guard {
    int tty_fd = -1;
    termios modes{};
    bool restore_modes = false;
    // Two buffers so that a signal never sees one half written: the writer
    // fills the one not current, then flips `current`.
    char bytes[2][kMaxRestoreBytes]{};
    std::size_t length[2]{};
    std::atomic<int> current{0};
    int held_stderr = -1;  // memory file standing in for fd 2
    int real_stderr = -1;  // fd 2 as it was
    std::array<struct sigaction, kFatalSignals.size()> previous{};
    struct sigaction previous_winch {};
    std::atomic<bool> armed{false};
    std::atomic<bool> pending{false};  // armed and not yet restored
    std::atomic<bool> resized{false};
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
    const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real < 0 || ::dup2(mem, STDERR_FILENO) < 0) {
        if (real >= 0) ::close(real);
        ::close(mem);
        return;
    }
    g.held_stderr = mem;
    g.real_stderr = real;
}

void on_fatal_signal(int sig) {
    const int saved_errno = errno;
    restore_run();
    // Hand the signal to whoever had it before (the default action ends the
    // process; a sanitizer's handler reports first).
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] == sig) ::sigaction(sig, &g.previous[i], nullptr);
    }
    errno = saved_errno;
    ::raise(sig);
}

void on_winch(int) { g.resized.store(true); }

void at_exit() { restore_run(); }

}  // namespace

void restore_arm(int tty_fd, const termios* saved_modes) {
    restore_disarm();
    g.tty_fd = tty_fd;
    g.restore_modes = saved_modes != nullptr;
    if (saved_modes) g.modes = *saved_modes;
    g.length[0] = g.length[1] = 0;
    g.current.store(0);
    hold_stderr();
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        ::sigaction(kFatalSignals[i], nullptr, &g.previous[i]);
        // An ignored signal (nohup's SIGHUP, a parent's SIGPIPE) stays ignored.
        if (g.previous[i].sa_handler != SIG_IGN) ::sigaction(kFatalSignals[i], &sa, nullptr);
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    ::sigaction(SIGWINCH, &winch, &g.previous_winch);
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

void restore_run() {
    if (!g.pending.exchange(false)) return;
    const int cur = g.current.load();
    write_fd(g.tty_fd, g.bytes[cur], g.length[cur]);
    if (g.restore_modes) ::tcsetattr(g.tty_fd, TCSAFLUSH, &g.modes);
    give_back_stderr();
}

void restore_disarm() {
    if (!g.armed.exchange(false)) return;
    restore_run();
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &g.previous[i], nullptr);
    ::sigaction(SIGWINCH, &g.previous_winch, nullptr);
    g.tty_fd = -1;
}

bool restore_take_resized() { return g.resized.exchange(false); }

}  // namespace pc::term
