#include "door/door_line.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/program_end.h"
#include "door/door_clock.h"
#include "door/telnet.h"
#include "backend/key_feed.h"
#include "backend/signals.h"

namespace {

// What may wait for a slow caller. Frames are held back long before this
// fills (the renderer's diffs catch up later); plain text beyond it waits
// for the line to take some, for no longer than the stall limit.
constexpr std::size_t out_limit = 1 << 20;

int in_fd = -1, out_fd = -1;
bool telnet_on = false;
bool gone = false;
CallerLoss loss = CallerLoss::none;
// The line as found (the flags of both descriptors read before either is
// changed: standard input and output are often one open file, and its flags
// are shared) and as the door has it.
int in_flags = -1, out_flags = -1;
bool raw_in = false;
termios in_termios{}, raw_termios{};
TelnetState telnet_state;
Bytes out;                 // waiting for the caller, escaped
long stalled_since = -1;   // out has waited since then without a byte taken

constexpr int caught[] = {SIGHUP, SIGTERM, SIGPIPE};
struct sigaction previous[3];
volatile sig_atomic_t hung_up = 0;
int wake_read = -1, wake_write = -1;

void on_hang_up(int sig) {
    if (sig != SIGPIPE) hung_up = 1;
    int saved = errno;
    char b = 1;
    if (wake_write >= 0) {
        ssize_t ignored = write(wake_write, &b, 1);
        (void)ignored;
    }
    errno = saved;
}

[[noreturn]] void lose_caller(CallerLoss why = CallerLoss::hang_up) {
    if (!gone) loss = why;
    gone = true;
    out.clear();
    throw ProgramEnd{EndKind::output_closed};
}

// The line as found; in a signal handler too, and more than once.
void give_back_line() {
    if (in_fd < 0) return;
    if (raw_in) tcsetattr(in_fd, TCSANOW, &in_termios);
    if (in_flags >= 0) fcntl(in_fd, F_SETFL, in_flags);
    if (out_fd != in_fd && out_flags >= 0) fcntl(out_fd, F_SETFL, out_flags);
}

// The line as the door has it: nonblocking, raw where it is a terminal.
void take_line() {
    if (in_fd < 0) return;
    if (raw_in) tcsetattr(in_fd, TCSANOW, &raw_termios);
    if (in_flags >= 0) fcntl(in_fd, F_SETFL, in_flags | O_NONBLOCK);
    if (out_fd != in_fd && out_flags >= 0) fcntl(out_fd, F_SETFL, out_flags | O_NONBLOCK);
}

// Given back before the program dies by a signal and while it is stopped.
constexpr HeldLine door_line_held{give_back_line, take_line};

// Sends what the line takes now; an error that is not "later" is the caller gone.
void push(long now_ms) {
    while (!out.empty()) {
        ssize_t n = write(out_fd, out.data(), out.size());
        if (n > 0) {
            out.erase(0, static_cast<std::size_t>(n));
            stalled_since = out.empty() ? -1 : now_ms;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A reset or a closed connection is the caller hanging up.
        lose_caller(n < 0 && (errno == EPIPE || errno == ECONNRESET) ? CallerLoss::hang_up : CallerLoss::refused_write);
    }
    if (!out.empty() && stalled_since < 0) stalled_since = now_ms;
    if (!out.empty() && now_ms - stalled_since >= door_stall_ms()) lose_caller(CallerLoss::refused_write);
}

void drain_wake() {
    char buf[64];
    while (read(wake_read, buf, sizeof buf) > 0) {
    }
}

}  // namespace

TelnetHandle telnet_handle(int fd) {
    if (fd == -1) return TelnetHandle::standard_io;
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) return TelnetHandle::not_open;
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) return TelnetHandle::standard_io;
    if (type != SOCK_STREAM) return TelnetHandle::not_stream;
    // A listening socket has no peer either: asked first.
    int listening = 0;
    len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening) return TelnetHandle::listening;
    sockaddr_storage peer{};
    socklen_t peer_len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) return TelnetHandle::hung_up;
    return TelnetHandle::connection;
}

void open_door_line(int in, int out_descriptor, bool telnet, TelnetAsks asks) {
    in_fd = in;
    out_fd = out_descriptor;
    telnet_on = telnet;
    gone = false;
    loss = CallerLoss::none;
    hung_up = 0;
    out.clear();
    stalled_since = -1;
    telnet_state = TelnetState{};
    int fds[2];
    if (wake_read < 0 && pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) wake_read = fds[0], wake_write = fds[1];
    // A terminal the board bridged the caller to: keys as they come, no
    // echo, no line discipline, as the local terminal has it.
    raw_in = tcgetattr(in_fd, &in_termios) == 0;
    raw_termios = in_termios;
    cfmakeraw(&raw_termios);
    in_flags = fcntl(in_fd, F_GETFL);
    out_flags = out_fd != in_fd ? fcntl(out_fd, F_GETFL) : -1;
    // SIGINT is the break; the other signals that end the program give the
    // line back first, and a stop gives it back until the continue. The
    // board's hang-up signals end the door quietly.
    install_signal_handlers(&door_line_held);
    for (int i = 0; i < 3; ++i) {
        struct sigaction act {};
        act.sa_handler = on_hang_up;
        sigemptyset(&act.sa_mask);
        sigaction(caught[i], &act, &previous[i]);
    }
    take_line();
    if (telnet_on) {
        Bytes greeting;
        telnet_start(telnet_state, greeting, asks);
        out += greeting;
        push(monotonic_ms());
    }
}

void close_door_line() {
    if (in_fd < 0) return;
    try {
        while (!gone && !out.empty()) wait_on_caller(false, -1, monotonic_ms());
    } catch (const ProgramEnd&) {
    }
    give_back_line();
    for (int i = 0; i < 3; ++i) sigaction(caught[i], &previous[i], nullptr);
    remove_signal_handlers();
    in_fd = out_fd = -1;
    in_flags = out_flags = -1;
    raw_in = false;
    out.clear();
}

bool caller_gone() { return gone; }

const TelnetState& caller_telnet() { return telnet_state; }

bool standard_error_on_line() {
    struct stat err {};
    if (fstat(2, &err) != 0) return false;
    bool line_taken = in_fd >= 0;
    if (!line_taken && !S_ISSOCK(err.st_mode) && !isatty(2)) return false;
    for (int fd : {line_taken ? in_fd : 0, line_taken ? out_fd : 1}) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_dev == err.st_dev && st.st_ino == err.st_ino) return true;
    }
    return false;
}

CallerLoss caller_loss() { return loss; }

void send_to_caller(const Bytes& bytes) {
    if (gone || in_fd < 0) return;
    // Nothing is dropped: a caller this far behind is waited for, and one
    // who takes nothing for half a minute has gone.
    while (!out.empty() && out.size() + bytes.size() * 2 > out_limit) wait_on_caller(false, -1, monotonic_ms());
    if (telnet_on) telnet_escape(bytes, out);
    else out += bytes;
    push(monotonic_ms());
}

std::size_t bytes_waiting_for_caller() { return out.size(); }

void read_from_caller(Bytes& data, std::size_t limit) {
    if (gone || in_fd < 0) return;
    if (hung_up) lose_caller();
    // Where the output is a line of its own, its reader may go while the
    // input stays open: looked at here too, so that a long search sees it.
    if (out_fd != in_fd) {
        pollfd output{out_fd, 0, 0};
        if (poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP | POLLNVAL))) lose_caller();
    }
    std::uint8_t buf[4096];
    std::size_t taken = 0;
    while (taken < limit) {
        std::size_t want = std::min(sizeof buf, limit - taken);
        ssize_t n = read(in_fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) lose_caller();  // the end of the input, a reset connection
        taken += static_cast<std::size_t>(n);
        if (!telnet_on) {
            data.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
            continue;
        }
        Bytes replies;
        telnet_receive(telnet_state, buf, static_cast<std::size_t>(n), data, replies);
        // Answers are few (a handful per option), so they never crowd the line.
        out += replies;
    }
    push(monotonic_ms());
}

int caller_breaks() {
    int n = telnet_state.breaks;
    telnet_state.breaks = 0;
    return n;
}

void wait_on_caller(bool want_input, int timeout_ms, long now_ms) {
    if (gone || in_fd < 0) return;
    if (hung_up) lose_caller();
    if (!out.empty()) {
        long left = stalled_since + door_stall_ms() - now_ms;
        if (left < 0) left = 0;
        if (timeout_ms < 0 || left < timeout_ms) timeout_ms = static_cast<int>(left);
    }
    // The output is watched even with nothing to send: a reader that has
    // gone shows there at once (POLLERR on a pipe, POLLHUP on a pty or a
    // socket), whatever the wait is for.
    pollfd fds[4] = {{wake_read, POLLIN, 0},
                     {want_input ? in_fd : -1, POLLIN, 0},
                     {out_fd, static_cast<short>(out.empty() ? 0 : POLLOUT), 0},
                     {signal_wake_fd, POLLIN, 0}};
    poll(fds, 4, timeout_ms);
    drain_wake();
    drain_signal_wake();
    if (hung_up) lose_caller();
    // A hang-up with nothing to read shows as POLLHUP or POLLERR alone.
    if (fds[1].fd >= 0 && (fds[1].revents & (POLLERR | POLLNVAL))) lose_caller();
    if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) lose_caller();
    push(monotonic_ms());
}
