#include "backend/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

std::atomic<int> break_signals{0};
std::atomic<bool> redraw_wanted{false};
int signal_wake_fd = -1;
volatile std::sig_atomic_t line_stalled = 0;
volatile std::sig_atomic_t break_while_stalled = 0;

namespace {

int wake_write_fd = -1;

// Every signal whose default action ends the program, but SIGINT (the
// break), SIGKILL (which nothing catches) and SIGXFSZ (ignored), and beside
// them the real-time signals.
constexpr int ending_signals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};
constexpr int signal_limit = NSIG;

HeldLine held{};
struct sigaction previous[signal_limit];
bool installed[signal_limit];

void wake() {
    int saved_errno = errno;
    if (wake_write_fd >= 0) {
        char b = 1;
        ssize_t ignored = write(wake_write_fd, &b, 1);  // a full pipe is awake already
        (void)ignored;
    }
    errno = saved_errno;
}

void on_break(int) {
    if (line_stalled) break_while_stalled = 1;
    break_signals.fetch_add(1);
    wake();
}

void on_redraw(int) {
    redraw_wanted = true;
    wake();
}

// Continued after a stop from outside (SIGSTOP, or our own SIGTSTP).
void on_continue(int) {
    held.take_again();
    on_redraw(0);
}

void on_stop(int) {
    int saved_errno = errno;
    held.give_back();
    // Stop by the default action, then carry on here when continued.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    // Raised on this thread, the stop takes the process before raise
    // returns; sent to the process, it could be taken by another thread and
    // the line taken again below before the stop.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    // The kernel drops the stop of a process group with no shell to continue
    // it (an orphaned one), and then no SIGCONT comes: take the line back
    // here either way.
    on_continue(0);
    errno = saved_errno;
}

// Give the line back, put back the action found at start and raise the
// signal again: it ends the process (a fault faults again) as it would have.
void on_ending(int sig) {
    held.give_back();
    sigaction(sig, &previous[sig], nullptr);
    raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(sig, &act, &previous[sig]);
    installed[sig] = true;
}

}  // namespace

void install_signal_handlers(const HeldLine* holding) {
    if (signal_wake_fd < 0) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            signal_wake_fd = fds[0];
            wake_write_fd = fds[1];
        }
    }
    break_signals = 0;
    redraw_wanted = false;
    // A write past the file-size limit then fails with EFBIG and is reported
    // as any refused write is, where the signal would end the program
    // mid-line without a word. Ignored to the very end: the last text goes
    // out after the handlers are gone.
    signal(SIGXFSZ, SIG_IGN);
    install(SIGINT, on_break);
    if (!holding) return;
    held = *holding;
    install(SIGWINCH, on_redraw);
    install(SIGCONT, on_continue);
    install(SIGTSTP, on_stop);
    for (int sig : ending_signals) install(sig, on_ending);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < signal_limit; ++sig) install(sig, on_ending);
}

void stop_by_request() {
    if (installed[SIGTSTP]) raise(SIGTSTP);
}

void remove_signal_handlers() {
    for (int sig = 1; sig < signal_limit; ++sig)
        if (installed[sig]) {
            sigaction(sig, &previous[sig], nullptr);
            installed[sig] = false;
        }
}

void drain_signal_wake() {
    char buf[64];
    while (signal_wake_fd >= 0 && read(signal_wake_fd, buf, sizeof buf) > 0) {
    }
}
