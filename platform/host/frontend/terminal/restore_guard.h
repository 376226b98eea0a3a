#pragma once
// Gives the terminal back on every way out while the PC screen is up: the
// normal end, exit() from anywhere, and every signal whose default action
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1,
// SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGIO,
// SIGPWR, SIGSTKFLT, the real-time signals, and crashes: SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT): the terminal is put back, then the signal ends
// the process as it would have. Everything the restore needs is prepared
// ahead, so a signal handler can do it with write(2), dup2(2) and
// tcsetattr(3) alone (and poll(2) to wait for a frame on its way).
//
// SIGTSTP (a stop from the shell) gives the terminal back and stops; when
// the process is continued the terminal is taken again (raw modes) and
// restore_take_resumed() tells the frontend to paint the whole screen.
//
// While armed, standard error (when it is the terminal) is held in a
// memory file and shown after the restore, so messages do not scribble
// over the screen.
#include <termios.h>

#include <string_view>

namespace pc::term {

// Arms the guard for one terminal: the modes to put back (null: leave the
// modes alone) and the raw modes to take again after a stop, the handlers
// of the signals above (each chains to the handler there was before), an
// exit() hook. One guard per process: arming it again first restores and
// disarms.
void restore_arm(int tty_fd, const termios* saved_modes, const termios* raw_modes);

// The bytes to write on the way out, for the screen shown now. At most
// kMaxRestoreBytes; longer is cut.
inline constexpr std::size_t kMaxRestoreBytes = 256;
void restore_prepare(std::string_view bytes);

// Brackets the write of one frame to the terminal. restore_frame_begin
// says whether the screen is up; when it is, the frame is open until
// restore_frame_end, which also takes the restore bytes for the screen just
// sent (as restore_prepare). A restore (a signal on its way out, a stop) on
// another thread waits for an open frame to end before it writes, and no
// frame opens after it: nothing drawn lands below the given-back screen,
// where what follows (standard error held, a crash report, the prompt)
// would then be written over the screen. Between the two calls the writer
// is to do nothing but write(2): no allocation, no lock.
bool restore_frame_begin();
void restore_frame_end(std::string_view restore_bytes);

// Restores now: writes the prepared bytes, puts the modes back, gives
// standard error back and shows what it held. Only the first call after
// restore_arm acts. Safe in a signal handler.
void restore_run();

// restore_run, then the signal handlers of before come back.
void restore_disarm();

// Whether SIGWINCH came since the last call (the terminal was resized).
bool restore_take_resized();

// Whether the process was continued after a stop since the last call (the
// terminal may show anything: the screen is to be painted afresh).
bool restore_take_resumed();

// Whether the terminal shows the PC screen: armed, and neither given back
// for a stop nor restored on the way out. Nothing is to be drawn otherwise.
bool restore_screen_up();

}  // namespace pc::term
