#pragma once
// Signals while KESTREL holds a line (the terminal, or a caller's line). The
// handlers only give the line back or take it again (write(), fcntl() and
// tcsetattr()), count or flag, and wake the main loop through a pipe; the
// main loop does the rest.
#include <atomic>
#include <csignal>

// SIGINT is Ctrl+Break: with the signal characters off it can only come from
// outside (kill -INT). Counted here, typed into the type-ahead by the loop.
extern std::atomic<int> break_signals;

// SIGWINCH, or SIGCONT after a stop: the loop draws everything again.
extern std::atomic<bool> redraw_wanted;

// Readable when a signal came; the loop polls it beside the input.
extern int signal_wake_fd;

// The line the program holds: give_back leaves it as it was found (before an
// end or a stop), take_again takes it after a continue. Both are called in a
// signal handler, and give_back may come more than once.
struct HeldLine {
    void (*give_back)();
    void (*take_again)();
};

// Set by a back end while a write to its line waits on a line that takes
// nothing; a break signal that comes meanwhile sets break_while_stalled, for
// the writer to end on when the line stays stuck.
extern volatile std::sig_atomic_t line_stalled;
extern volatile std::sig_atomic_t break_while_stalled;

// held: also give the line back on every signal whose default action ends
// the program (then die by the signal as it would have), and on SIGTSTP
// (then stop; on the continue the line is taken again and the screen
// redrawn). SIGXFSZ is ignored, so that a write past the file-size limit
// fails as EFBIG. Signals that were ignored at start stay ignored.
void install_signal_handlers(const HeldLine* held);
void remove_signal_handlers();

// Ctrl+Z: stops the program as SIGTSTP from outside does (the terminal given
// back as it was found, then a redraw on return), where the program holds the
// terminal and SIGTSTP was not ignored at start (a shell without job control
// would never continue it). Nothing otherwise.
void stop_by_request();

// Takes what woke the pipe.
void drain_signal_wake();
