#pragma once
// Signals while KESTREL holds the terminal. The handlers only restore the
// terminal (write() and tcsetattr()), count or flag, and wake the main loop
// through a pipe; the main loop does the rest.
#include <atomic>

// SIGINT is Ctrl+Break: with the signal characters off it can only come from
// outside (kill -INT). Counted here, typed into the type-ahead by the loop.
extern std::atomic<int> break_signals;

// SIGWINCH, or SIGCONT after a stop: the loop draws everything again.
extern std::atomic<bool> redraw_wanted;

// Readable when a signal came; the loop polls it beside the input.
extern int signal_wake_fd;

// holding_terminal: also restore the terminal on SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE and the crash signals (then die by the signal as usual), and on
// SIGTSTP (then stop; on return raw mode again and a redraw). SIGXFSZ is
// ignored, so that a write past the file-size limit fails as EFBIG. Signals that
// were ignored at start stay ignored.
void install_signal_handlers(bool holding_terminal);
void remove_signal_handlers();

// Ctrl+Z: stops the program as SIGTSTP from outside does (the terminal given
// back as it was found, then a redraw on return), where the program holds the
// terminal and SIGTSTP was not ignored at start (a shell without job control
// would never continue it). Nothing otherwise.
void stop_by_request();

// Takes what woke the pipe.
void drain_signal_wake();
