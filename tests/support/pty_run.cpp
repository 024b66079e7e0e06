#include "support/pty_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

void redirect(const std::string& file, int fd, int flags) {
    if (file.empty()) return;
    int f = open(file.c_str(), flags, 0644);
    if (f < 0) _exit(126);
    dup2(f, fd);
    close(f);
}

// In the child that leads the session: forks the program into a process group
// of its own, not the terminal's foreground one, and ends as the program
// ended. Returns in the program's process.
void run_as_background_job() {
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        return;
    }
    setpgid(job, job);
    // The shell ignores the job-control signals that a background job's
    // terminal use would otherwise send to it.
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(sig, SIG_IGN);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// In the child that leads the session, as an interactive shell with job
// control: forks the program into a process group of its own, gives it the
// terminal's foreground and tells its pid on report_fd. When it stops, the
// terminal's foreground comes back here until a SIGUSR1 (the test's `fg`)
// gives it back and continues the program, or a SIGUSR2 (its `bg`) continues
// the program in the background. Ends as the program ended.
void run_under_job_control(int report_fd) {
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    sigset_t resume_signals;
    sigemptyset(&resume_signals);
    sigaddset(&resume_signals, SIGUSR1);
    sigaddset(&resume_signals, SIGUSR2);
    sigaddset(&resume_signals, SIGCHLD);
    sigprocmask(SIG_BLOCK, &resume_signals, nullptr);
    pid_t job = fork();
    if (job == 0) {
        // Both sides set the group and the foreground, as shells do, so that
        // the program never runs before it has them.
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(tty, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        close(report_fd);
        sigprocmask(SIG_UNBLOCK, &resume_signals, nullptr);
        return;
    }
    setpgid(job, job);
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(sig, SIG_IGN);
    tcsetpgrp(tty, job);
    ssize_t ignored = write(report_fd, &job, sizeof job);
    (void)ignored;
    close(report_fd);
    int status = 0;
    sigset_t child_changed;
    sigemptyset(&child_changed);
    sigaddset(&child_changed, SIGCHLD);
    for (;;) {
        pid_t r = waitpid(job, &status, WUNTRACED | WCONTINUED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) _exit(126);
        if (WIFCONTINUED(status)) continue;
        if (!WIFSTOPPED(status)) break;
        tcsetpgrp(tty, getpgrp());
        // The stop's own SIGCHLD is taken; another means the job ended or
        // was continued from outside (a kill's SIGCONT) while stopped here.
        timespec at_once{};
        sigtimedwait(&child_changed, nullptr, &at_once);
        int sig = 0;
        sigwait(&resume_signals, &sig);
        if (sig == SIGCHLD) continue;
        if (sig == SIGUSR1) tcsetpgrp(tty, job);
        kill(-job, SIGCONT);
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &resume_signals, nullptr);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

PtyRun::PtyRun(const PtyOptions& options)
    : screen_(options.rows, options.cols, options.utf8_terminal), answers_(options.answers_queries) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // A long send pumps the program's output while it waits for room, so
    // that neither side blocks on the other.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);

    std::vector<std::string> args = {options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env = child_environment(options.env);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int report[2] = {-1, -1};
    if (options.job_control && pipe2(report, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
        redirect(options.stdin_file, 0, O_RDONLY);
        redirect(options.stdout_file, 1, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(options.stderr_file, 2, O_WRONLY | O_CREAT | O_TRUNC);
        for (int fd : options.closed) close(fd);
        rlimit no_core{0, 0};  // signal deaths in tests leave no core files
        setrlimit(RLIMIT_CORE, &no_core);
        // Signals as a shell would leave them for a new program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP, SIGTERM})
            signal(sig, SIG_DFL);
        if (chdir(options.cwd.c_str()) != 0) _exit(125);
        if (options.background_job) run_as_background_job();
        if (options.job_control) run_under_job_control(report[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (options.job_control) {
        close(report[1]);
        job_pipe_ = report[0];
        job_pid();
    }
}

pid_t PtyRun::job_pid() {
    if (job_ < 0 && job_pipe_ >= 0) {
        pollfd pfd{job_pipe_, POLLIN, 0};
        pid_t job = -1;
        if (poll(&pfd, 1, pty_default_timeout_ms) > 0 && read(job_pipe_, &job, sizeof job) == sizeof job) job_ = job;
        close(job_pipe_);
        job_pipe_ = -1;
    }
    return job_;
}

bool PtyRun::job_stopped() {
    pid_t job = job_pid();
    return job > 0 && process_stopped(job);
}

void PtyRun::resume_job() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGUSR1);
}

void PtyRun::resume_job_in_background() {
    if (pid_ > 0 && !ended_) kill(pid_, SIGUSR2);
}

PtyRun::~PtyRun() {
    if (pid_ > 0 && !ended_) {
        // The job only while it is still the shell's child: once the shell
        // has reaped it, its pid may be another process's.
        if (job_ > 0 && parent_of(job_) == pid_) kill(job_, SIGKILL);
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (job_pipe_ >= 0) close(job_pipe_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtyRun::send(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
        if (n > 0) at += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        else pump(5);
    }
}

void PtyRun::send_signal(int sig) {
    if (pid_ <= 0 || ended_) return;
    pid_t job = job_pid();
    if (job <= 0) kill(pid_, sig);
    else if (parent_of(job) == pid_) kill(job, sig);
}

void PtyRun::resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    screen_.resize(rows, cols);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

// Reads what is there (waiting up to wait_ms for the first byte). False when
// nothing came.
bool PtyRun::pump(int wait_ms) {
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, wait_ms) <= 0 || !(pfd.revents & POLLIN)) return false;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    std::string bytes(buf, static_cast<std::size_t>(n));
    output_ += bytes;
    screen_.feed(bytes);
    // The emulator answers a cursor position request with where its cursor
    // really stands, after the bytes before it.
    std::string replies = screen_.take_replies();
    if (!replies.empty() && answers_) send(replies);
    return true;
}

void PtyRun::reap(bool block) {
    if (pid_ <= 0 || ended_) return;
    int status;
    pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
        ended_ = true;
        status_ = status;
    }
}

bool PtyRun::running() {
    reap(false);
    return pid_ > 0 && !ended_;
}

bool PtyRun::wait_until(const std::function<bool()>& done, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    for (;;) {
        while (pump(0)) {
        }
        if (done()) return true;
        long left = deadline - now_ms();
        if (left <= 0) return false;
        pump(static_cast<int>(left < 20 ? left : 20));
    }
}

bool PtyRun::wait_for_text(const std::string& utf8, int timeout_ms) {
    return wait_until([&] { return screen_.shows(utf8); }, timeout_ms);
}

bool PtyRun::wait_for_exit(int timeout_ms) {
    bool ok = wait_until([&] { return !running(); }, timeout_ms);
    while (pump(0)) {
    }
    return ok;
}

void PtyRun::pump_for(int ms) {
    wait_until([] { return false; }, ms);
}

int PtyRun::exit_code() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
int PtyRun::exit_signal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

termios PtyRun::current_termios() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

std::string termios_difference(const termios& before, const termios& now) {
    std::ostringstream out;
    auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
        if (a != b) out << name << " " << std::hex << a << " -> " << b << std::dec << "\n";
    };
    flags("c_iflag", before.c_iflag, now.c_iflag);
    flags("c_oflag", before.c_oflag, now.c_oflag);
    flags("c_cflag", before.c_cflag, now.c_cflag);
    flags("c_lflag", before.c_lflag, now.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != now.c_cc[i])
            out << "c_cc[" << i << "] " << int{before.c_cc[i]} << " -> " << int{now.c_cc[i]} << "\n";
    return out.str();
}

std::string PtyRun::termios_difference() const { return ::termios_difference(before_, current_termios()); }

bool PtyRun::answer_final_prompt(int timeout_ms) {
    long next = 0;
    bool ended = wait_until(
        [&] {
            if (!running()) return true;
            if (now_ms() >= next) {
                send("z");
                next = now_ms() + 250;
            }
            return false;
        },
        timeout_ms);
    return ended && wait_for_exit();
}
