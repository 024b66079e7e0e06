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
bool tty_owned = false;  // opened here (not a standard stream) and closed here

// Two buffers, so that a signal handler never reads one half written.
struct RestoreBytes {
    char bytes[128];
    std::size_t len;
};
RestoreBytes restore_buffers[2];
volatile std::sig_atomic_t restore_current = 0;

}  // namespace

bool write_all(int fd, const char* p, std::size_t n) {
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
    const RestoreBytes& r = restore_buffers[restore_current];
    if (r.len) write_all(tty_fd, r.bytes, r.len);
    if (tty_in_foreground()) tcsetattr(tty_fd, TCSANOW, &saved_termios);
    errno = saved_errno;
}

bool tty_in_foreground() { return tty_fd >= 0 && tcgetpgrp(tty_fd) == getpgrp(); }

void close_tty() {
    if (tty_fd >= 0 && tty_owned) close(tty_fd);
    tty_fd = -1;
    tty_owned = false;
}
