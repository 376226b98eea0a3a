#pragma once
// Gives the terminal back on every way out while the PC screen is up: the
// normal end, exit() from anywhere, and the signals that end a process
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, and crashes: SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT). Everything the restore needs is prepared ahead, so a
// signal handler can do it with write(2), dup2(2) and tcsetattr(3) alone.
//
// While armed, standard error (when it is the terminal) is held in a
// memory file and shown after the restore, so messages do not scribble
// over the screen.
#include <termios.h>

#include <string_view>

namespace pc::term {

// Arms the guard for one terminal: the modes to put back (null: leave the
// modes alone), the handlers of the signals above (each chains to the
// handler there was before), an exit() hook. One guard per process: arming
// it again first restores and disarms.
void restore_arm(int tty_fd, const termios* saved_modes);

// The bytes to write on the way out, for the screen shown now. At most
// kMaxRestoreBytes; longer is cut.
inline constexpr std::size_t kMaxRestoreBytes = 256;
void restore_prepare(std::string_view bytes);

// Restores now: writes the prepared bytes, puts the modes back, gives
// standard error back and shows what it held. Only the first call after
// restore_arm acts. Safe in a signal handler.
void restore_run();

// restore_run, then the signal handlers of before come back.
void restore_disarm();

// Whether SIGWINCH came since the last call (the terminal was resized).
bool restore_take_resized();

}  // namespace pc::term
