/*
 * A test plays both ends of a door session here: DoorBoard listens, forks the door and hands it
 * the connection or a bridged line, while DoorCaller is the telnet client and SysopLog collects
 * the program's log datagrams. The caller connects first, then the board accepts, then starts the
 * door. No thread runs behind the test: bytes move when a wait calls pump or pump_bridge, so a
 * bridged door makes progress while the test waits on the caller (with its bridge set) or on the
 * board. Exit results become known once running() has reaped the child.
 */
#include "support/door_board.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

#include "support/child_process.h"
#include "support/pty_run.h"
#include "backend/cp437.h"
#include "backend/utf8.h"

namespace {

// Writes everything even to a non-blocking descriptor: when it is full, poll waits up to 100 ms
// and the write is tried again, with no limit on the number of rounds. On another error the rest
// of the bytes is dropped without a report.
void write_fully(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n > 0) at += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else
            return;
    }
}

}  // namespace

std::string DropFileLines::text(int descriptor) const {
    std::string h = handle.empty() ? std::to_string(descriptor) : handle;
    std::string lines[] = {comm_type, h,     baud,         bbs_id,    user_record, real_name,
                           alias,     security, minutes_left, emulation, node};
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
}

DoorBoard::DoorBoard(const std::string& network_dir) : dir_(network_dir) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the kernel picks a free one and getsockname reads it back.
    // Test processes running side by side thus do not compete for a fixed number.
    bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listen_, 4);
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

void DoorBoard::send_signal(int sig) {
    if (pid_ > 0 && !ended_) kill(pid_, sig);
}

DoorBoard::~DoorBoard() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // On one line both members hold the same descriptor; one is forgotten so that the loop does
    // not close it twice.
    if (from_door_ == to_door_) from_door_ = -1;
    for (int fd : {listen_, conn_, to_door_, from_door_, line_, handed_pipe_})
        if (fd >= 0) close(fd);
}

bool DoorBoard::accept_caller(int timeout_ms) {
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    conn_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return conn_ >= 0;
}

void DoorBoard::start(const DoorStart& how) {
    // The door inherits the connection under a number of its own, as a
    // board's would: not one of the standard three.
    int handed = conn_;
    if (how.handed == DoorStart::Handed::listener) handed = listen_;
    if (how.handed == DoorStart::Handed::datagram) handed = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int handed_pipe[2] = {-1, -1};
    if (how.handed == DoorStart::Handed::pipe && pipe2(handed_pipe, O_CLOEXEC) == 0) {
        handed = handed_pipe[0];
        handed_pipe_ = handed_pipe[1];
    }
    if (how.handed == DoorStart::Handed::file) {
        files_.write("handed", "");
        handed = open(files_.file("handed").c_str(), O_RDWR | O_CLOEXEC);
    }
    // F_DUPFD takes the lowest free number from 10 up and leaves close-on-exec off, so this copy
    // survives execve while the descriptors made with CLOEXEC do not.
    int inherited = fcntl(handed, F_DUPFD, 10);
    // A socket, pipe end or file made just for this start is no longer needed once duplicated; the
    // connection and the listening socket stay the board's.
    if (handed != conn_ && handed != listen_) close(handed);
    files_.write("door32.sys", how.drop_text.empty() ? how.drop.text(how.inetd ? 0 : inherited) : how.drop_text);
    if (how.task_limit) {
        // The door's user reads the network, its drop file and its binary.
        chmod(dir_.c_str(), 0755);
        chmod(files_.path.c_str(), 0755);
    }
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    bool one_line = how.bridged && how.bridge != Bridge::pipes;
    if (how.bridged && !one_line) {
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
    }
    if (one_line) {
        int far = -1;
        line_is_pty_ = how.bridge == Bridge::pty;
        winsize ws{25, 80, 0, 0};
        int pair[2];
        if (line_is_pty_ && openpty(&far, &line_, nullptr, nullptr, &ws) != 0) return;
        if (!line_is_pty_) {
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
            far = pair[0], line_ = pair[1];
        }
        // openpty sets no close-on-exec flag. Without it the door would inherit the board's far
        // end too; the copies that dup2 makes for the door do not carry the flag.
        fcntl(far, F_SETFD, FD_CLOEXEC);
        fcntl(line_, F_SETFD, FD_CLOEXEC);
        if (line_is_pty_) tcgetattr(line_, &line_modes_);
        to_door_ = from_door_ = far;
    }
    // The state line_difference compares with later, taken before the door can touch it. The
    // inherited duplicate shares its file status flags with conn_, so a change the door makes
    // there shows on the board's copy.
    line_flags_ = fcntl(line(), F_GETFL);
    std::vector<std::string> args = {KESTREL_BINARY, "--door", how.relative_drop ? "door32.sys" : drop_file_path()};
    if (how.telnet) args = {KESTREL_BINARY, "--telnet", "--directory", dir_};
    std::string cwd = how.relative_drop ? files_.path : how.telnet ? "/" : dir_;
    bool on_standard = how.inetd || how.telnet;
    args.insert(args.end(), how.args.begin(), how.args.end());
    std::vector<std::string> env = child_environment(how.env);
    if (how.task_limit) {
        without_leak_check(env);
        // The copy is made before the fork, so it belongs to the test process and is removed when
        // that ends. The child leaves by execve or _exit, and neither runs static destructors.
        args[0] = program_for_another_user(args[0]);
    }
    std::string out_file = files_.file("stdout"), err_file = files_.file("stderr");
    pid_ = fork();
    if (pid_ == 0) {
        // A process group of its own under the test, as a board starts a
        // door: a group whose parent is outside it is never orphaned, so a
        // stop reaches the door even where the whole test run is a group
        // without a shell (setsid, a CI runner), which the kernel keeps
        // job-control stops from.
        setpgid(0, 0);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        rlimit no_core{0, 0};  // signal deaths in tests leave no core files
        setrlimit(RLIMIT_CORE, &no_core);
        int null_fd = open("/dev/null", O_RDWR);
        int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The first case that holds wins: one line, then pipes, then the inherited connection,
        // then /dev/null. A plain door therefore finds the caller under the number in its drop
        // file, not on standard input.
        dup2(one_line ? line_ : how.bridged ? in_pipe[0] : on_standard ? inherited : null_fd, 0);
        dup2(one_line ? line_ : how.bridged ? out_pipe[1] : on_standard ? inherited : out, 1);
        dup2(how.inetd ? inherited : err, 2);
        // With the connection already on 0 and 1 the high number is a spare. A plain door keeps
        // it, because its drop file names it.
        if (on_standard) close(inherited);
        // This comes after the output files are opened, since the new user may have no right to
        // create them. The limit of 1 is used up by the door process itself.
        if (how.task_limit && !limit_tasks_in_child(1)) _exit(125);
        std::vector<char*> argp, envp;
        for (std::string& a : args) argp.push_back(a.data());
        argp.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    close(inherited);
    if (how.bridged) {
        if (!one_line) {
            // The board must not keep the door's ends: while it held the write end of the output
            // pipe, its own read would never see end of file after the door exits.
            close(in_pipe[0]);
            close(out_pipe[1]);
            to_door_ = in_pipe[1];
            from_door_ = out_pipe[0];
        }
        // pump_bridge reads until nothing is left, so both sources must be non-blocking or its
        // loops would hang on a quiet line.
        fcntl(from_door_, F_SETFL, O_NONBLOCK);
        fcntl(conn_, F_SETFL, O_NONBLOCK);
    }
}

// Copies what is waiting in both directions and returns. A read that gives -1, as when nothing is
// there, leaves the ends open; a read of 0 closes the matching side. On one line that closes both
// directions, as they share a descriptor.
void DoorBoard::pump_bridge() {
    if (conn_ < 0) return;
    char buf[65536];
    if (from_door_ >= 0) {
        ssize_t n;
        while ((n = read(from_door_, buf, sizeof buf)) > 0) write_fully(conn_, std::string(buf, n));
        if (n == 0) {
            if (to_door_ == from_door_) to_door_ = -1;
            close(from_door_);
            from_door_ = -1;
        }
    }
    if (to_door_ >= 0) {
        ssize_t n;
        while ((n = read(conn_, buf, sizeof buf)) > 0) write_fully(to_door_, std::string(buf, n));
        // The caller hung up: the board closes the door's input (one
        // line's far end, the output's too).
        if (n == 0) {
            if (to_door_ == from_door_) from_door_ = -1;
            close(to_door_);
            to_door_ = -1;
        }
    }
}

void DoorBoard::stop_reading_door() {
    if (from_door_ < 0 || from_door_ == to_door_) return;  // pipes only: one line is both ways
    close(from_door_);
    from_door_ = -1;
}

void DoorBoard::let_go() {
    if (conn_ >= 0) close(conn_);
    conn_ = -1;
}

std::string DoorBoard::line_difference() const {
    std::string difference;
    // A door that left its line non-blocking gives, for example, "flags 02 -> 04002".
    int flags = fcntl(line(), F_GETFL);
    if (flags != line_flags_) {
        char text[64];
        std::snprintf(text, sizeof text, "flags %#o -> %#o\n", line_flags_, flags);
        difference = text;
    }
    termios modes{};
    if (line_is_pty_ && tcgetattr(line_, &modes) == 0) difference += termios_difference(line_modes_, modes);
    return difference;
}

bool DoorBoard::running() {
    if (ended_ || pid_ <= 0) return false;
    int st;
    // A child can be reaped once, so the status is kept and ended_ stops further waits and signals
    // to a pid that may be reused.
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        ended_ = true;
        status_ = st;
    }
    return !ended_;
}

bool DoorBoard::wait_for_exit(int timeout_ms) {
    long until = now_ms() + timeout_ms;
    while (running()) {
        if (now_ms() > until) return false;
        // Pumping while waiting keeps a bridged door from blocking on a full pipe and so never
        // exiting.
        pump_bridge();
        usleep(5000);
    }
    // Output the door wrote just before it ended may still sit in the pipe; this last round passes
    // it to the caller.
    pump_bridge();
    return true;
}

// -1 also stands for a door that is still running, was killed by a signal or has not been reaped
// yet.
int DoorBoard::exit_code() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
int DoorBoard::exit_signal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

DoorCaller::DoorCaller(int port, int receive_buffer, CallerClient client)
    : client_(std::move(client)),
      screen_(client_.rows > 0 ? client_.rows : 25, client_.cols > 0 ? client_.cols : 80, true) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The size is set before connect because the TCP window scale is settled in the handshake.
    if (receive_buffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // This blocks but needs no accept yet: the kernel completes the connection into the listen
    // queue, so one thread can build the caller and then call accept_caller.
    connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fcntl(fd_, F_SETFL, O_NONBLOCK);
}

DoorCaller::~DoorCaller() {
    if (fd_ >= 0) close(fd_);
}

int DoorCaller::local_port() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    return ntohs(addr.sin_port);
}

void DoorCaller::send(const std::string& bytes) {
    if (fd_ >= 0) write_fully(fd_, bytes);
}

std::size_t DoorCaller::offer(const std::string& bytes) {
    if (fd_ < 0) return 0;
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void DoorCaller::reset() {
    if (fd_ < 0) return;
    // Lingering for zero seconds makes close discard unsent data and send a reset.
    linger abrupt{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    hang_up();
}

void DoorCaller::hang_up() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// One round: serve the bridge, then take at most one read from the line, sort it into commands and
// data, and feed the emulator. True means bytes arrived; false covers a timeout as well as a
// closed line.
bool DoorCaller::pump(int wait_ms) {
    if (bridge) bridge->pump_bridge();
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    // With a bridge the wait is cut to 5 ms, since the bytes awaited may first have to be moved by
    // the next pump_bridge.
    if (poll(&p, 1, bridge ? std::min(wait_ms, 5) : wait_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closed_ = true;
        return false;
    }
    if (n < 0) return false;
    std::string chunk(buf, static_cast<std::size_t>(n));
    raw_ += chunk;
    std::string shown;
    for (char ch : chunk) {
        auto b = static_cast<std::uint8_t>(ch);
        // The state lives in at_ between calls, so a command split over two reads is still parsed
        // whole. The bytes 'a' 255 255 'b' give the data 'a' 255 'b', and the 255 put into
        // commands_ for the first one is taken back.
        switch (at_) {
        case 0:
            if (b == 255) at_ = 1, commands_ += ch;
            else data_ += ch, shown += ch;
            break;
        case 1:
            if (b == 255) {
                commands_.pop_back();
                data_ += ch, shown += ch, at_ = 0;
            } else {
                commands_ += ch;
                // 251 to 254 are followed by one option byte, 250 opens a subnegotiation that runs
                // to 255 240, and any other command is complete here.
                at_ = b >= 251 ? 2 : b == 250 ? 3 : 0;
            }
            break;
        case 2: commands_ += ch, at_ = 0, answer_command(); break;
        case 3: commands_ += ch, at_ = b == 255 ? 4 : 3; break;
        case 4:
            commands_ += ch, at_ = b == 240 ? 0 : 3;
            if (b == 240) answer_command();
            break;
        }
    }
    // A code page 437 terminal takes each byte beyond ASCII as its glyph.
    std::string utf8;
    for (char ch : shown) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x80 || client_.utf8) utf8 += ch;
        else append_utf8(utf8, cp437_unicode[b]);
    }
    screen_.feed(utf8);
    std::string replies = screen_.take_replies();
    if (client_.reports && !replies.empty()) send(replies);
    return true;
}

// The client's answer to the command that has just come whole, where it has one.
void DoorCaller::answer_command() {
    if (!client_.answers) return;
    const std::string& c = commands_;
    // commands_ holds the whole session, so the command just finished is recognised at its tail.
    auto ends_with = [&](const std::string& tail) {
        return c.size() >= tail.size() && c.compare(c.size() - tail.size(), tail.size(), tail) == 0;
    };
    const std::string do_ttype("\xff\xfd\x18"), do_naws("\xff\xfd\x1f"), send_name("\xff\xfa\x18\x01\xff\xf0", 6);
    if (ends_with(do_ttype)) {
        send(client_.names.empty() ? "\xff\xfc\x18" : "\xff\xfb\x18");
    } else if (ends_with(do_naws)) {
        if (client_.cols <= 0) return send("\xff\xfc\x1f");
        std::string report = "\xff\xfb\x1f\xff\xfa\x1f";
        // Width and height go as two bytes each, high byte first, and a 255 is doubled so that it
        // is not read as a command. 80 x 25 gives 0 80 0 25; a width of 255 gives 0 255 255.
        for (int v : {client_.cols >> 8, client_.cols & 255, client_.rows >> 8, client_.rows & 255}) {
            report += static_cast<char>(v);
            if (v == 255) report += static_cast<char>(v);
        }
        send(report + "\xff\xf0");
    } else if (ends_with(send_name) && !client_.names.empty()) {
        // With two names the requests get the first, the second, then the second again.
        const std::string& name = client_.names[std::min(names_sent_++, client_.names.size() - 1)];
        // The zero byte is added as a string of length one because a literal passed as const char*
        // would end there.
        send("\xff\xfa\x18" + std::string(1, '\0') + name + "\xff\xf0");
    }
}

bool DoorCaller::wait_until(const std::function<bool()>& done, int timeout_ms) {
    long until = now_ms() + timeout_ms;
    for (;;) {
        if (done()) return true;
        if (now_ms() > until) return false;
        // Once the line is closed nothing more can arrive, so done() is asked a last time instead
        // of waiting out the timeout. With a bridge the loop goes on, as the door may still need
        // pumping.
        if (!pump(20) && closed_ && !bridge) return done();
    }
}

bool DoorCaller::wait_for_text(const std::string& utf8, int timeout_ms) {
    return wait_until([&] { return screen_.shows(utf8); }, timeout_ms);
}

bool DoorCaller::wait_for_close(int timeout_ms) {
    return wait_until([&] { return closed_; }, timeout_ms);
}

long DoorBoard::resident_kb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
    return -1;
}

void DoorCaller::pump_for(int ms) {
    long until = now_ms() + ms;
    while (now_ms() < until) pump(static_cast<int>(until - now_ms()));
}

SysopLog::SysopLog() {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most one byte less than the field is copied, so the zeroed addr keeps its terminator.
    dir_.file("log").copy(addr.sun_path, sizeof addr.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
}

SysopLog::~SysopLog() {
    if (fd_ >= 0) close(fd_);
}

std::string SysopLog::env() const { return "KESTREL_TEST_LOG_SOCKET=" + dir_.file("log"); }

const std::vector<LogLine>& SysopLog::lines(std::size_t count, int timeout_ms) {
    long until = now_ms() + timeout_ms;
    for (;;) {
        char buf[4096];
        ssize_t n;
        // The socket is non-blocking and each recv takes one datagram, so this drains what has
        // arrived, one log line a round.
        while ((n = recv(fd_, buf, sizeof buf, 0)) > 0) {
            // "<30>Jan  4 15:56:08 kestrel[2496]: text", as syslog(3) sends it.
            std::string raw(buf, static_cast<std::size_t>(n));
            LogLine line;
            std::size_t close_angle = raw.find('>'), colon = raw.find("]: ");
            if (raw[0] == '<' && close_angle != std::string::npos) line.priority = std::atoi(raw.c_str() + 1);
            // 17 is the '>' itself, a 15-character time and a space. In the sample '>' is at 3,
            // the name starts at 20 and '[' is at 27, so the ident is the 7 characters "kestrel".
            // Anything of another shape is kept whole as text.
            if (colon != std::string::npos && close_angle != std::string::npos && close_angle + 17 < colon) {
                std::size_t bracket = raw.rfind('[', colon);
                line.ident = raw.substr(close_angle + 17, bracket - close_angle - 17);
                line.text = raw.substr(colon + 3);
            } else {
                line.text = raw;
            }
            lines_.push_back(line);
        }
        // Checked after draining, so a count of 0 returns at once with what is there. lines_ is
        // not cleared between calls: count means the total since the start.
        if (lines_.size() >= count || now_ms() > until) return lines_;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, 20);
    }
}

// Shows what earlier calls of lines() collected and reads nothing from the socket itself; the
// sample line comes out as "<30> kestrel: text".
std::string SysopLog::text() const {
    std::string t;
    for (const LogLine& l : lines_) {
        t += '<';
        t += std::to_string(l.priority);
        t += "> ";
        t += l.ident;
        t += ": ";
        t += l.text;
        t += '\n';
    }
    return t;
}
