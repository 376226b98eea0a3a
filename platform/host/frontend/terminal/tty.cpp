/*
 * Owns one descriptor on /dev/tty from open to destruction. enter_raw fills both mode sets that
 * the frontend passes to restore_arm; the destructor only closes the descriptor, so putting the
 * old modes back is left to the guard.
 */
#include "platform/host/frontend/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace pc::term {

std::optional<Tty> Tty::open() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (!::isatty(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return Tty(fd);
}

// The source gives up its descriptor, or its destructor would close the one this object now uses.
Tty::Tty(Tty&& other) noexcept : fd_(other.fd_), saved_(other.saved_), raw_(other.raw_) { other.fd_ = -1; }

Tty::~Tty() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<TtySize> Tty::size() const {
    winsize ws{};
    // A zero column or row count is reported as unknown, so TerminalFrontend::open does not refuse
    // the terminal as too small.
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
    return TtySize{ws.ws_col, ws.ws_row};
}

bool Tty::enter_raw() {
    if (::tcgetattr(fd_, &saved_) != 0) return false;
    termios& raw = raw_;
    raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // read returns as soon as one byte is there; waiting with a time limit is done by poll in
    // read_some.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return ::tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
}

void Tty::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone: nothing left to show it on
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace pc::term
