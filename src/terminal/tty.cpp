#include "terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

int tty_fd = -1;

namespace {

termios saved_termios;
int saved_flags = -1;  // the file status flags found at the start
bool tty_owned = false;  // opened here (not a standard stream) and closed here

// Two buffers, so that a signal handler never reads one half written.
struct RestoreBytes {
    char bytes[128];
    std::size_t len;
};
RestoreBytes restore_buffers[2];
volatile std::sig_atomic_t restore_current = 0;

// A break that finds the terminal taking nothing ends the program once the
// terminal has gone on taking nothing for this long.
constexpr int stall_break_ms = 1000;
constexpr int poll_slice_ms = 100;
// How many slices a restore waits for a terminal that takes nothing.
constexpr int restore_waits = 2;

// A terminal is written without blocking, so that waiting for it happens in
// poll(), which every signal interrupts; the file status flags are put back
// afterwards, since the terminal may be shared with the shell.
struct NonBlocking {
    int fd, flags;
    explicit NonBlocking(int file) : fd(file), flags(fcntl(file, F_GETFL)) {
        if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    ~NonBlocking() {
        if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
    }
};

bool write_terminal(int fd, const char* p, std::size_t n) {
    NonBlocking nonblocking(fd);
    int stalled_ms = 0;  // since the break came, with nothing taken
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            line_stalled = 0;
            break_while_stalled = 0;
            stalled_ms = 0;
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (w < 0 && errno == EINTR) continue;
        line_stalled = 1;
        if (break_while_stalled && stalled_ms >= stall_break_ms) {
            // Nothing can be shown any more, the break exit included: the
            // program ends by the break signal itself, as it would without a
            // handler, with the terminal's settings given back.
            line_stalled = 0;
            restore_tty();
            signal(SIGINT, SIG_DFL);
            raise(SIGINT);
        }
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, poll_slice_ms);
        if (break_while_stalled) stalled_ms += poll_slice_ms;
    }
    line_stalled = 0;
    return true;
}

}  // namespace

bool write_all(int fd, const char* p, std::size_t n) {
    if (isatty(fd)) return write_terminal(fd, p, n);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            poll(&pfd, 1, 1000);
        } else if (w < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool open_tty() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    tty_owned = fd >= 0;
    if (fd < 0) fd = isatty(0) ? 0 : isatty(1) ? 1 : -1;
    if (fd >= 0 && tcgetattr(fd, &saved_termios) != 0) {
        if (tty_owned) close(fd);
        fd = -1;
        tty_owned = false;
    }
    tty_fd = fd;
    saved_flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    restore_buffers[0].len = restore_buffers[1].len = 0;
    return fd >= 0;
}

void enter_raw_mode() {
    if (tty_fd < 0) return;
    termios raw = saved_termios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_iflag |= PARMRK;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_fd, TCSANOW, &raw);
}

void tty_size(int* rows, int* cols) {
    winsize ws{};
    if (tty_fd >= 0 && ioctl(tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        *rows = ws.ws_row;
        *cols = ws.ws_col;
    } else {
        *rows = 25;
        *cols = 80;
    }
}

void set_restore_bytes(const Bytes& bytes) {
    int next = 1 - restore_current;
    std::size_t len = bytes.size() < sizeof restore_buffers[next].bytes ? bytes.size() : 0;
    std::memcpy(restore_buffers[next].bytes, bytes.data(), len);
    restore_buffers[next].len = len;
    restore_current = next;
}

void restore_tty() {
    if (tty_fd < 0) return;
    int saved_errno = errno;
    // Only the terminal's foreground writes to it or sets its modes: out of
    // it, the shell has the screen, and the terminal was given back at the
    // stop. Once given back, the bytes are spent until a frame sets new ones.
    bool foreground = tty_in_foreground();
    RestoreBytes& r = restore_buffers[restore_current];
    // Written only as far as the terminal takes it at once: one that has
    // stopped reading would hold the program here for ever, in a signal
    // handler as anywhere else. What it does not take is given up.
    if (r.len && foreground) {
        if (saved_flags >= 0) fcntl(tty_fd, F_SETFL, saved_flags | O_NONBLOCK);
        int waits = 0;
        for (std::size_t at = 0; at < r.len;) {
            ssize_t w = write(tty_fd, r.bytes + at, r.len - at);
            if (w > 0) {
                at += static_cast<std::size_t>(w);
            } else if (w < 0 && errno == EAGAIN && waits++ < restore_waits) {
                pollfd pfd{tty_fd, POLLOUT, 0};
                poll(&pfd, 1, poll_slice_ms);
            } else if (!(w < 0 && errno == EINTR)) {
                break;
            }
        }
    }
    r.len = 0;
    // As found at the start, whatever a write interrupted here had set: the
    // flags are the shell's too, in the background as in the foreground.
    if (saved_flags >= 0) fcntl(tty_fd, F_SETFL, saved_flags);
    if (foreground) tcsetattr(tty_fd, TCSANOW, &saved_termios);
    errno = saved_errno;
}

bool tty_in_foreground() { return tty_fd >= 0 && tcgetpgrp(tty_fd) == getpgrp(); }

void close_tty() {
    if (tty_fd >= 0 && tty_owned) close(tty_fd);
    tty_fd = -1;
    tty_owned = false;
}

namespace {

// Raw mode again, unless the shell has put the program in the background.
void take_terminal_again() {
    if (tty_in_foreground()) enter_raw_mode();
}

}  // namespace

const HeldLine local_terminal{restore_tty, take_terminal_again};
