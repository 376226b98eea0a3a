#pragma once
// The controlling terminal (/dev/tty): opened for reading keys and drawing
// the screen whatever standard input and output are.
#include <termios.h>

#include <optional>
#include <string_view>

namespace pc::term {

struct TtySize {
    int columns = 0;
    int rows = 0;
};

class Tty {
  public:
    // The controlling terminal, or nullopt when the process has none.
    static std::optional<Tty> open();

    Tty(Tty&& other) noexcept;
    Tty& operator=(Tty&&) = delete;
    Tty(const Tty&) = delete;
    ~Tty();

    int fd() const { return fd_; }
    // nullopt when the terminal does not tell its size.
    std::optional<TtySize> size() const;
    // Raw mode: bytes as typed, no echo, no signals from Ctrl-C or Ctrl-Z.
    // The modes of before are kept in saved_modes().
    bool enter_raw();
    const termios& saved_modes() const { return saved_; }
    const termios& raw_modes() const { return raw_; }
    // Writes all of bytes (one write unless the terminal takes less).
    void write_all(std::string_view bytes) const;

  private:
    explicit Tty(int fd) : fd_(fd) {}
    int fd_ = -1;
    termios saved_{};
    termios raw_{};
};

}  // namespace pc::term
